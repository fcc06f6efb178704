// The objective panel at 1920 x 1080, scale 1: its box and text, the sit-down hint of day one, the
// banner that hides the box, and the marker's edge arrow for targets behind and ahead.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/study.h"
#include "game/hiker/movement.h"
#include "platform/input.h"
#include "game/camp/camp_objects.h"
#include "game/quests/guide.h"
#include "game/trip/trip_start.h"
#include "runtime/devswitch.h"
#include "tests/game/hud_fixture.h"
#include "ui/bindings.h"
#include "support/tmpdir.h"

namespace {

using namespace hudtest;

struct Panel : Hud {
    UiTheme theme_before;
    // A folder of its own: ctest runs this suite's tests side by side.
    tvtest::TmpDir dir{"panel"};
    std::string log = dir / "questlog.txt";
    void SetUp() override {
        Hud::SetUp();
        theme_before = ui_theme;
        ui_theme.icons = 77;
        ui_theme.icon_cols = 9;
        ui_theme.icon_names = {"arrow", "wood", "tent", "fire"};
        ui_fade = 1.0f;
        net_role = 0;
        settings_guide = 1;
        story_init();
        story_reset();
        first_day_checklist = 0;
        camp_pitches = {};
        camp_objects = {};
        camp_ring = {};
        quest_log_last.clear();
        std::remove(log.c_str());
    }
    void TearDown() override {
        for (Thing* t : thing_list) delete t;
        thing_list.clear();
        camp_pitches = {};
        camp_objects = {};
        ui_theme = theme_before;
        unsetenv("R3D_QUESTLOG");
        dev_switch_state = -1;
        std::remove(log.c_str());
        story_init();
        story_reset();
        first_day_checklist = 0;
        Hud::TearDown();
    }
    // The box: the first flat quad in palette 13.
    const OverlayRecord* box() const {
        for (const OverlayRecord& r : recs)
            if (r.kind == OVERLAY_REC_QUAD && r.tex != 77 && is_pal(r, 13)) return &r;
        return nullptr;
    }
    // Icon quads of the atlas, in drawing order.
    std::vector<OverlayRecord> icons() const {
        std::vector<OverlayRecord> out;
        for (const OverlayRecord& r : recs)
            if (r.kind == OVERLAY_REC_QUAD && r.tex == 77) out.push_back(r);
        return out;
    }
    std::string panel_text() const {
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].kind == OVERLAY_REC_TEXT) return rec_texts[i];
        return "";
    }
    void draw() {
        clear();
        objective_panel_draw();
    }
};

TEST_F(Panel, BoxTextAndOffSwitch) {
    thing_new(4, "", 0.0f, -30.0f, 0.0f, 0.0f, 1.5f, 0);
    // The first step gathers firewood: its label, with the distance to the story's place.
    draw();
    const OverlayRecord* b = box();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((int)b->y0, 135);
    EXPECT_EQ((int)(b->y1 - b->y0), 48);
    EXPECT_NEAR((b->x0 + b->x1) / 2.0f, 960.0f, 1.0f);
    EXPECT_EQ(panel_text().rfind("Gather 5 firewood   ", 0), 0u) << panel_text();

    // "guide" off: nothing drawn and no log line.
    setenv("R3D_DEV", "1", 1);
    setenv("R3D_QUESTLOG", log.c_str(), 1);
    dev_switch_state = -1;
    settings_guide = 0;
    draw();
    EXPECT_TRUE(recs.empty());
    EXPECT_EQ(std::fopen(log.c_str(), "rb"), nullptr);
    settings_guide = 1;
    draw();
    FILE* f = std::fopen(log.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    // Off the playing screen likewise.
    screen_id = 6;
    draw();
    EXPECT_TRUE(recs.empty());
}

TEST_F(Panel, DayOneEveningBannerAndRope) {
    story_state.ch_done = 7;  // the nights step
    first_day_checklist = 127;
    camp_pitches.made = 1;
    camp_pitches.own = 0;
    camp_pitches.slot[0].tent = thing_new(19, "", 0.0f, -40.0f, 0.0f, 0.0f, 1.5f, 0);
    const std::string sit = std::string("Sit down [") + binding_text(ACT_SIT) + "] and the evening comes sooner";
    struct Case {
        float hour;
        std::string text;
    } cases[] = {
        {18.0f, sit + "   40 m"},
        {5.0f, sit + "   40 m"},
        {18.5f, sit + "   40 m"},
        {18.52f, "Sleep the night   40 m"},
        {4.9f, "Sleep the night   40 m"},
    };
    for (const Case& c : cases) {
        clock_hour = c.hour;
        draw();
        EXPECT_EQ(panel_text(), c.text) << c.hour;
    }
    // The tent straight ahead in view would need a camera; without one the edge arrow shows at the top.
    ASSERT_FALSE(icons().empty());

    // A banner hides the box, its icon and text, but not the marker.
    story_banner = {"News", 3.0f};
    draw();
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(panel_text(), "");
    EXPECT_EQ(icons().size(), 1u);
    story_banner = {"", 0.0f};

    // The rope: its checklist line, no distance and no marker.
    first_day_checklist = 31;
    draw();
    EXPECT_EQ(panel_text(), first_day_task_text(5));
    EXPECT_EQ(icons().size(), 1u);  // the box's own arrow only
}

TEST_F(Panel, EdgeArrowBehindAndAhead) {
    story_state.ch_done = 7;
    first_day_checklist = 127;
    camp_pitches.made = 1;
    camp_pitches.slot[0].tent = thing_new(19, "", 0.0f, 0.0f, 0.0f, 0.0f, 1.5f, 0);
    struct Case {
        const char* what;
        float tx, tz;
        int x, y;
    } cases[] = {
        {"straight behind", 0.0f, 50.0f, 960, 928},
        {"ahead, off screen", 0.0f, -50.0f, 960, 152},
        // Bearings grow to the left, as on the compass: the arrow stands on the target's side.
        {"to the left", -50.0f, 0.0f, 192, 540},
        {"to the right", 50.0f, 0.0f, 1728, 540},
    };
    for (const Case& c : cases) {
        camp_pitches.slot[0].tent->x = c.tx;
        camp_pitches.slot[0].tent->z = c.tz;
        draw();
        const std::vector<OverlayRecord> ic = icons();
        ASSERT_EQ(ic.size(), 2u) << c.what;
        const OverlayRecord& a = ic.back();
        EXPECT_NEAR((a.x0 + a.x1) / 2.0f, (float)c.x, 0.01f) << c.what;
        EXPECT_NEAR((a.y0 + a.y1) / 2.0f, (float)c.y, 0.01f) << c.what;
        EXPECT_NEAR(a.x1 - a.x0, 64.0f, 0.01f) << c.what;
    }
}

}  // namespace

// ---- the pad's buttons in play ----

namespace {

const int kCamera = 18;  // the camera's item kind

struct PadHints : hudtest::Hud {
    void SetUp() override {
        Hud::SetUp();
        pad_menu.now = pad_menu.before = 0;
        pad_sneak_toggle = 0;
        photo_save_request = -1;
        senses_state.ground = senses_state.grows = 0;
    }
    void TearDown() override {
        pad_menu.now = pad_menu.before = 0;
        pad_sneak_toggle = 0;
        photo_save_request = -1;
        photo_roll.count = 0;
        senses_state.ground = senses_state.grows = 0;
        Hud::TearDown();
    }
    // One frame with these buttons held, after the last frame's.
    static void frame(int bits) {
        pad_menu.before = pad_menu.now;
        pad_menu.now = bits;
        mode_hints();
    }
    static std::vector<std::string> toasts() {
        return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
    }
};

TEST_F(PadHints, HeldButtonsActOnce) {
    // The left stick click toggles sneaking once per click.
    frame(1 << PAD_LSTICK);
    frame(1 << PAD_LSTICK);
    frame(0);
    frame(1 << PAD_LSTICK);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Sneaking - click the left stick again to walk", "Walking"}));
    EXPECT_EQ(pad_sneak_toggle, 0);

    // Reading the ground without the field guide: the refusal, once for a held press.
    toast_clear();
    frame(1 << PAD_LEFT);
    frame(1 << PAD_LEFT);
    EXPECT_EQ(toasts(), std::vector<std::string>{
                            "You would not know what you were looking at. Ada keeps a field guide at the ranger station."});
    EXPECT_EQ(senses_state.ground, 0);

    // The trigger held over frames takes one photograph.
    frame(0);
    held_item.kind = kCamera;
    frame(1 << PAD_RTRIGGER);
    EXPECT_EQ(photo_save_request, 100);
    photo_save_request = -1;
    frame(1 << PAD_RTRIGGER);
    frame(1 << PAD_RTRIGGER);
    EXPECT_EQ(photo_save_request, -1);
}

TEST_F(PadHints, PhotographRefusals) {
    struct Case {
        const char* what;
        int swimming, held, roll;
        const char* toast;
    } cases[] = {
        {"in the water, camera in hand and the card full", 1, kCamera, PHOTO_ROLL_MAX, "Not from the water."},
        {"no camera in hand", 0, -1, 0, "Hold the camera (1-6, or the pack) to take photographs."},
        {"the card full", 0, kCamera, PHOTO_ROLL_MAX, "The camera's card is full."},
    };
    for (const Case& c : cases) {
        toast_clear();
        hiker_state.swimming = c.swimming;
        held_item.kind = c.held;
        photo_roll.count = c.roll;
        frame(0);
        frame(1 << PAD_RTRIGGER);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast}) << c.what;
        EXPECT_EQ(photo_save_request, -1) << c.what;
    }
}

}  // namespace
