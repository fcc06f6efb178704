// The HUD frame's scale and layout, and the needs, bottom and centre pieces as the overlay records
// them: quads, arcs and texts with their colours and alphas.
#include "tests/game/hud_fixture.h"

namespace {
using namespace hudtest;

TEST_F(Hud, ScaleMarginAndStackLayoutByWindow) {
    struct Case {
        int w, h;
        float hud, scale;
        int margin;
    } const cases[] = {{1920, 1080, 1.0f, 1.0f, 27},
                       {1280, 720, 1.0f, 0.6667f, 18},
                       {1024, 768, 1.3f, 0.6024f, 19},
                       {800, 1000, 1.05f, 0.4706f, 25}};
    for (const Case& c : cases) {
        window(c.w, c.h, c.hud);
        EXPECT_NEAR(ui_scale, c.scale, 0.0001f) << c.w << "x" << c.h;
        EXPECT_EQ(hud_top_margin(), c.margin) << c.w << "x" << c.h;
    }

    window(1920, 1080, 1.0f);
    EXPECT_EQ(hud_right_column_y(), 161);
    EXPECT_EQ(hud_top_margin() + ui_px(108), 135);
    // The stack is laid out upward from the bottom margin. The chips row is 34 high and ends at
    // that margin, 1080 - 27 - 34 = 1019. The returned 799 is the top of the whole stack. The
    // hud_row_ values are set by this call, so they must be read after it and before the next
    // layout.
    EXPECT_EQ(hud_stack_layout(3, 1, 2), 799);
    EXPECT_EQ(hud_row_chips, 1019);
    EXPECT_EQ(hud_row_rest, 985);
    EXPECT_EQ(hud_row_effects, 939);
    EXPECT_EQ(hud_row_gauges, 825);
    // Eight effects take two rows of 44.
    EXPECT_EQ(hud_stack_layout(8, 1, 2), 799 - 44);

    // Size 1.3 asks for 720 / 1080 * 1.3 = 0.867, but the width allows only 1280 / 1700 = 0.753.
    // The margin stays at 720 / 40 = 18, because it is taken from the window and not from the
    // scale.
    window(1280, 720, 1.3f);
    EXPECT_EQ(hud_top_margin(), 18);
    EXPECT_EQ(hud_stack_layout(8, 1, 5), 481);

    // Every window at every size keeps the 1700-pixel layout and the fullest stack inside the margins.
    const int windows[5][2] = {{1920, 1080}, {1440, 1080}, {1280, 720}, {1024, 768}, {800, 1000}};
    for (const auto& wh : windows)
        for (float hud : {0.8f, 1.05f, 1.3f}) {
            window(wh[0], wh[1], hud);
            const int m = hud_top_margin();
            EXPECT_LE(1700 * ui_px(1), wh[0] + 1);
            const int top = hud_stack_layout(8, 1, 5);
            EXPECT_GE(top, m) << wh[0] << "x" << wh[1] << " at " << hud;
            // The extra pixel here and in the width check is slack for rounding, since the margin
            // and the scaled sizes are rounded separately.
            EXPECT_LE(hud_row_chips + ui_px(34), wh[1] - m + 1);
            // Two rows of effects must end above the rest row. The 6 taken off allows for the gap
            // after the second row, which may overlap.
            EXPECT_GE(hud_row_rest, hud_row_effects + 2 * ui_px(44) - ui_px(6));
        }
}

TEST_F(Hud, WorldToScreenKeepsTheLastPointWhenItRefuses) {
    window(1920, 1080, 1.0f);
    Mat4& vp = camera_matrices.vp;
    for (int i = 0; i < 16; ++i) vp.m[i] = i % 5 == 0 ? 1.0f : 0.0f;  // clip = the point, w 1
    // Clip x runs from -1 to 1 over 1920 pixels, so one pixel is 2 / 1920. Starting at -1, the
    // left edge, and going 150 pixels further left must give screen x -150.
    const float per_px = 2.0f / 1920.0f;
    ASSERT_TRUE(world_to_screen(-1.0f - 150.0f * per_px, 0.0f, 0.0f));
    EXPECT_NEAR(hud_projected.x, -150.0f, 0.01f);
    EXPECT_NEAR(hud_projected.y, 540.0f, 0.01f);
    // A point somewhat off the screen is still accepted, so things half outside the edge can be
    // drawn. 150 pixels out passes and 201 is refused.
    EXPECT_FALSE(world_to_screen(-1.0f - 201.0f * per_px, 0.0f, 0.0f));
    EXPECT_NEAR(hud_projected.x, -201.0f, 0.01f);  // stored, though refused
    // w = -z: a point behind the camera leaves the last projection as it was.
    vp.m[11] = -1.0f;
    // Both cells must change: with m[15] left at 1, w would be 1 - z. Now z = 1 gives w = -1, and
    // a refusal on w stores nothing, unlike the refusal for being too far off the side.
    vp.m[15] = 0.0f;
    EXPECT_FALSE(world_to_screen(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(hud_projected.x, -201.0f, 0.01f);
    EXPECT_FALSE(world_to_screen(0.0f, 0.0f, -60.0f / 65536.0f));  // w below 66 / 65536
    // Here w = 1 and x = 0, so the point lands in the middle, 960. This also shows that the
    // earlier refusals were due to w and not to the changed matrix.
    EXPECT_TRUE(world_to_screen(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(hud_projected.x, 960.0f, 0.01f);
}

TEST_F(Hud, GaugesEaseSnapPulseAndSkipATinyFill) {
    // From 0 to 100 at 60 fps: exactly 100 at frame 54, when the gap falls under 0.35.
    hud_gauge_smooth(0, 0.0f, 1.0f / 60.0f);
    // The expected 54 fits a gap that shrinks by a tenth each frame: 100 * 0.9^53 is 0.376, still
    // above 0.35, while 100 * 0.9^54 is 0.338 and snaps. The limit of 1000 ends the loop if the
    // snap is lost.
    int frame = 0;
    float v = 0.0f;
    while (v != 100.0f && frame < 1000) v = hud_gauge_smooth(0, 100.0f, 1.0f / 60.0f), ++frame;
    EXPECT_EQ(frame, 54);
    for (int fps : {120, 180, 240}) {
        // Dropping the stored values makes the next call start a gauge afresh, so every frame rate
        // begins from the same 0.
        hud_gauge_values = nullptr;
        hud_gauge_smooth(1, 0.0f, 0.0f);
        int n = 0;
        while (hud_gauge_smooth(1, 100.0f, 1.0f / (float)fps) != 100.0f) ++n;
        // n counts the calls that had not arrived yet, so the one that returned 100 is added. The
        // gauge must arrive within three seconds at each rate.
        EXPECT_LE(n + 1, 3 * fps) << fps;
    }

    hud_gauge_values = nullptr;
    clear();
    hud_need_gauge(100, 100, 0, -1, 21.5f, 9, 1.0f / 60.0f);
    auto arcs = of_kind(OVERLAY_REC_ARC);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_FLOAT_EQ(arcs[0].width, 4.5f);  // the track, unscaled, black
    EXPECT_EQ(arcs[0].r + arcs[0].g + arcs[0].b, 0.0f);
    EXPECT_TRUE(is_pal(arcs[1], 7));  // a low need pulses red
    EXPECT_LE(arcs[1].a, 1.0f);
    EXPECT_GE(arcs[1].a, 0.6f);
    // One call after the reset already shows the full 21.5 percent, so a fresh gauge takes its
    // value at once and does not ease up from 0. The label cuts the fraction off and reads 21%.
    EXPECT_NEAR(arcs[1].sweep, 0.215f * 6.2831853f, 0.001f);
    EXPECT_GE(find_text("21%"), 0);

    hud_gauge_values = nullptr;
    clear();
    hud_need_gauge(100, 100, 0, -1, 0.1f, 9, 1.0f / 60.0f);
    EXPECT_EQ(of_kind(OVERLAY_REC_ARC).size(), 1u);  // fill 0.001: the track only
}

TEST_F(Hud, WarningsCountdownAndTheirOrder) {
    const int m = hud_top_margin();
    // The seconds are rounded up, so 9.99 still reads 10. The second field picks the advice line,
    // and 2 is the one about water.
    collapse_countdown = {9.99f, 2};
    hud_need_hints(m);
    const int n = find_text("10"), line = find_text("Drink - any shore will do.");
    // find_text gives a negative index when the text is missing. These asserts stop the test
    // before recs is indexed with it.
    ASSERT_GE(n, 0);
    ASSERT_GE(line, 0);
    EXPECT_TRUE(is_pal(recs[n], 7));
    EXPECT_TRUE(is_pal(recs[line], 7));
    EXPECT_LT(recs[n].y0, recs[line].y0);
    EXPECT_EQ((int)recs[n].y0, m + 172);

    clear();
    collapse_countdown = {0.0f, 0};
    needs = {30.0f, 100.0f, 5.0f, 10.0f};
    hud_need_hints(m);
    const int p = find_text("You are parched. Any shore will do.");
    ASSERT_GE(p, 0);  // water is tested before food
    EXPECT_TRUE(is_pal(recs[p], 8));
    EXPECT_LT(find_text("You need to eat."), 0);

    // With thirst off, the gauges are three and the water warning still stands.
    clear();
    settings_thirst = 0;
    hud_needs_panel(m, 0.016f, false);
    // Each gauge draws a track and a fill, so three gauges make six arcs.
    EXPECT_EQ(of_kind(OVERLAY_REC_ARC).size(), 6u);
    party_mode = 2;
    host_settings.thirst = 1;
    EXPECT_EQ(hud_gauge_count(), 4);  // a guest follows the host
    party_mode = 0;
}

TEST_F(Hud, TorchBarTurnsRedBelowAQuarter) {
    const int m = hud_top_margin();
    pack_counts[14] = 1;
    hold_item(14);
    // The strip draws the bar of the item in hand, so the colour checks below mean nothing unless
    // the torch was really taken.
    ASSERT_EQ(held_item.kind, 14);
    for (float minutes : {15.0f, 14.0f}) {
        clear();
        tool_state.torch = minutes;
        hud_held_strip(m, false);
        bool green = false, red = false;
        for (const OverlayRecord& r : of_kind(OVERLAY_REC_QUAD)) {
            green = green || is_pal(r, 6);
            red = red || is_pal(r, 7);
        }
        // A quarter itself is not yet low: 15 minutes stays green and 14 turns red. Both colours
        // are checked each time, so a bar that drew both would fail.
        EXPECT_EQ(green, minutes == 15.0f) << minutes;
        EXPECT_EQ(red, minutes == 14.0f) << minutes;
        EXPECT_GE(find_text("Q"), 0);
    }
    photo_roll.count = 30;
    EXPECT_FLOAT_EQ(tool_charge_fraction(18), 0.25f);
    // An item without a charge gives -1 and not 0, which would read as an empty tool.
    EXPECT_FLOAT_EQ(tool_charge_fraction(4), -1.0f);

    // Fire out and three pieces of wood: two status chips.
    clear();
    hold_item(-1);
    pack_counts[0] = 3;
    hud_held_strip(m, false);
    EXPECT_GE(find_text("fire out"), 0);
    EXPECT_GE(find_text("3"), 0);
    EXPECT_LT(find_text("tarp"), 0);
}

TEST_F(Hud, QuickSlotsHoldTheToolsInKindOrder) {
    // The counts are given out of order, and kinds 4, 12 and 16 are mixed in. The slots must still
    // come out as 11, 13, 18, with the other three skipped.
    pack_counts[18] = pack_counts[13] = pack_counts[11] = 1;
    pack_counts[12] = pack_counts[16] = pack_counts[4] = 1;  // no hand name
    hud_quick_slot_select(0);
    EXPECT_EQ(held_item.kind, 11);
    hud_quick_slot_select(1);
    EXPECT_EQ(held_item.kind, 13);
    hud_quick_slot_select(2);
    EXPECT_EQ(held_item.kind, 18);
    // Index 3 is past the last slot, so the call changes nothing and 18 stays in hand.
    hud_quick_slot_select(3);
    EXPECT_EQ(held_item.kind, 18);
    EXPECT_EQ(hud_quick_slot_count, 3);
    // The first call swaps 18 for 13. The second finds 13 already held and puts it away.
    hud_quick_slot_select(1);
    hud_quick_slot_select(1);
    EXPECT_EQ(held_item.kind, -1);  // the same key again holsters
}

TEST_F(Hud, ToastsStackUpwardAndFade) {
    const int m = hud_top_margin();
    for (const char* t : {"one", "two", "three", "four"}) toast(t);
    toast_lines.timer[3] = 0.2f;
    hud_toast_list(m);
    const int H = 1080;
    for (int i = 0; i < 4; ++i) {
        const int at = find_text(toast_lines.text[i]);
        ASSERT_GE(at, 0);
        // The newest toast is lowest, at 1080 - 27 - 174 = 879. Each older one sits 40 higher, so
        // "one" is at 759. An alpha of 0.4 with 0.2 s left fits a fade over the last half second.
        EXPECT_EQ((int)recs[at].y0, H - m - 174 - (3 - i) * 40) << i;
        EXPECT_FLOAT_EQ(recs[at].a, i == 3 ? 0.4f : 1.0f);
    }
}

TEST_F(Hud, KeyHintsFollowBindingsAndThePad) {
    const int m = hud_top_margin();
    hud_clock = 0.0f;
    hiker_state.swimming = 1;
    hud_key_hints(m, false);
    std::vector<std::string> labels;
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].kind == OVERLAY_REC_TEXT && is_pal(recs[i], 4)) labels.push_back(rec_texts[i]);
    ASSERT_GE(labels.size(), 10u);
    EXPECT_EQ(labels[0], "dive");
    EXPECT_EQ(labels[1], "tools");
    EXPECT_EQ(labels.back(), "more");

    clear();
    // An open radial menu hides the hints even while the details key is held, which is why true is
    // passed.
    radial_state.open = 1;
    hud_key_hints(m, true);
    EXPECT_TRUE(recs.empty());
    radial_state.open = 0;
    hud_clock = 40.0f;
    hud_key_hints(m, false);
    EXPECT_TRUE(recs.empty());  // after 37.5 s only while the details key is held
    pad_in_use = true;
    hud_key_hints(m, true);
    EXPECT_GE(find_text("Start"), 0);
    pad_in_use = false;
}

TEST_F(Hud, PromptSplitHoldRingAndBreath) {
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        const char* action;
    } const cases[] = {{"[E]", true, "E", ""},
                       {"[E] Read the sign", true, "E", "Read the sign"},
                       {"[Mouse 1", true, "Mouse 1", ""},
                       {"Drink here", false, "", ""}};
    for (const Case& c : cases) {
        char key[32] = "", action[64] = "";
        EXPECT_EQ(hud_prompt_split(c.text, key, sizeof key, action, sizeof action), c.ok) << c.text;
        // After a refusal the two buffers are not looked at, so callers should rely on the return
        // value first.
        if (!c.ok) continue;
        EXPECT_STREQ(key, c.key) << c.text;
        EXPECT_STREQ(action, c.action) << c.text;
    }

    Thing branch{};
    branch.kind = 4;
    hold_use.thing = &branch;
    hold_use.need = 2.0f;
    hold_use.held = 1.5f;
    hud_hold_progress();
    auto arcs = of_kind(OVERLAY_REC_ARC);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[1].sweep / 6.2831853f, 0.75f, 1e-5f);
    EXPECT_TRUE(is_pal(arcs[1], 3));
    EXPECT_GE(find_text("Working   1s"), 0);
    // hold_use keeps a plain pointer to the local branch, so it is cleared before that goes out of
    // scope.
    hold_use.thing = nullptr;

    EXPECT_FLOAT_EQ(hud_breath_max(), 45.0f);
    effect_add(7, 0.5f, 30.0f, 0, "Deep lungs");
    // The effect's 0.5 is a share added to the base: 45 * 1.5 = 67.5.
    EXPECT_FLOAT_EQ(hud_breath_max(), 67.5f);
    clear();
    hiker_state.swimming = 1;
    hiker_state.dive_depth = 0.2f;
    hiker_state.breath = 10.0f;
    hud_breath_bar();
    const int word = find_text("Breath");
    ASSERT_GE(word, 0);
    EXPECT_TRUE(is_pal(recs[word], 7));  // 10 of 67.5 is low
}

TEST_F(Hud, CrosshairStylesAndTheNoHudFrame) {
    settings_look_always = 0;
    hud_crosshair();
    EXPECT_TRUE(recs.empty());
    settings_look_always = 1;
    Thing branch{};
    aim_target.kind = 1;
    aim_target.thing = &branch;
    aim_target.in_reach = 1;
    hud_crosshair();
    auto q = of_kind(OVERLAY_REC_QUAD);
    // Four bars and a dot, each with its shadow, make ten quads. The checks below index by draw
    // order, so q[4] is the first bar and q[0] its shadow, 8 + 2 * 2 = 12 long.
    ASSERT_EQ(q.size(), 10u);
    // Shadows first (grown 2 px, black), then the amber bars 8 long and 3 thick, then the dot.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i].r, 0.0f);
    EXPECT_TRUE(is_pal(q[4], 3));
    EXPECT_FLOAT_EQ(q[4].a, 1.0f);
    EXPECT_FLOAT_EQ(q[4].x1 - q[4].x0, 8.0f);
    EXPECT_FLOAT_EQ(q[4].y1 - q[4].y0, 3.0f);
    EXPECT_FLOAT_EQ(q[0].x1 - q[0].x0, 12.0f);
    aim_target.in_reach = 0;
    clear();
    hud_crosshair();
    q = of_kind(OVERLAY_REC_QUAD);
    EXPECT_TRUE(is_pal(q[4], 4));
    EXPECT_FLOAT_EQ(q[4].a, 0.9f);
    EXPECT_FLOAT_EQ(q[4].x1 - q[4].x0, 7.0f);

    // Without the HUD: the weather streaks still draw, the crosshair does not, the scale stays.
    clear();
    hud_nohud = 1;
    weather_precip_table();
    weather_state.state = 2;
    weather_state.intensity = 1.0f;
    // The scale for this window would be 1, so a value of 2 shows at once if the frame recomputes
    // it.
    const float kept = ui_scale = 2.0f;
    hud_draw();
    EXPECT_FLOAT_EQ(ui_scale, kept);
    EXPECT_GT(of_kind(OVERLAY_REC_QUAD).size(), 100u);
    for (const OverlayRecord& r : of_kind(OVERLAY_REC_QUAD)) EXPECT_FALSE(is_pal(r, 3));
    hud_nohud = 0;
    weather_state.state = 0;
    aim_target = {};
}

}  // namespace
