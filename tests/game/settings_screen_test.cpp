// The Settings screen as the router draws it, read from the overlay's text records: the Game tab's
// language row, the host's values for a guest and the player id with its privacy sentence; the key
// reset ends a capture; a tab change moves the focus to its cell; the video sliders in percent.
#include <gtest/gtest.h>

#include <string>

#include "party/party_play.h"
#include "services/telemetry.h"
#include "tests/game/hud_fixture.h"
#include "runtime/json.h"
#include "ui/bindings.h"
#include "ui/lists.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/video_page.h"

namespace {

struct SettingsPage : hudtest::Hud {
    void SetUp() override {
        Hud::SetUp();
        keys_default();
        ui_input = UiInput{};
        saved_id = telemetry.player_id;
        settings_diff = 1;
        settings_thirst = 1;
    }
    void TearDown() override {
        telemetry.player_id = saved_id;
        party_mode = 0;
        settings_tab = 0;
        Hud::TearDown();
    }
    std::string saved_id;
    // One frame of the screen with the input given; the texts it drew.
    void draw() {
        clear();
        settings_screen_draw();
    }
    // A click at the middle of the text record k, drawn the frame before.
    void click_on(int k) {
        const OverlayRecord r = hudtest::recs[(size_t)k];
        ui_input.mouse_x = ui_input.prev_x = (int)(r.x0 + r.x1) / 2;
        ui_input.mouse_y = ui_input.prev_y = (int)(r.y0 + r.y1) / 2;
        ui_input.moved = ui_input.click = true;
        ui_input.down = true;
    }
};

TEST_F(SettingsPage, GameTabRowsBySoloAndGuest) {
    settings_tab = 3;
    host_settings = {3, 0};
    const struct {
        int party;
        const char* id;
        const char* difficulty;
        const char* thirst;
    } cases[] = {
        {0, "m-0123456789abcdef", "Standard (3/5)", "Thirst: drink to keep the water bar up"},
        {2, "", "Gentle (1/5) - the host's", "off - the host's"},
    };
    for (const auto& c : cases) {
        party_mode = c.party;
        telemetry.player_id = c.id;
        draw();
        const int lang = find_text("Language");
        ASSERT_GE(lang, 0) << "party mode " << c.party;
        EXPECT_LT(lang, find_text(c.difficulty)) << "the language row comes first";
        EXPECT_GE(find_text(c.thirst), 0) << c.thirst;
        const bool id = c.id[0] != 0;
        EXPECT_EQ(find_text(std::string("Your player id: ") + c.id) >= 0, id);
        // The privacy sentence, wrapped below the id: its glyphs come before the footer.
        int glyphs = 0;
        for (int k = find_text(std::string("Your player id: ") + c.id) + 1; id && k < find_text("Esc goes back"); ++k)
            glyphs += hudtest::recs[(size_t)k].kind != OVERLAY_REC_TEXT;
        EXPECT_EQ(glyphs > 60, id) << "the privacy sentence goes with the id";
    }
}

TEST_F(SettingsPage, ResetKeysEndsACaptureAndATabTakesTheFocus) {
    settings_tab = 2;
    ui_scroll = UiScroll{};
    draw();
    ui_scroll.offsets[31] = 100000;  // scrolled to the end, where the reset button is
    draw();
    const int reset = find_text("Reset keys to defaults");
    ASSERT_GE(reset, 0);
    ui_input.capture = 7;
    click_on(reset);
    draw();
    EXPECT_EQ(ui_input.capture, -1);

    // A click on the Game tab: the focus is that tab's cell, so Enter next frame changes no row.
    ui_input = UiInput{};
    ui_scroll.offsets[31] = 0;
    draw();
    const int game = find_text("Game");
    ASSERT_GE(game, 0);
    ui_input.focus = 12;
    click_on(game);
    draw();
    EXPECT_EQ(settings_tab, 3);
    const std::string before = json_write(settings_to_json());
    ui_input.click = ui_input.moved = ui_input.down = false;
    ui_input.confirm = true;
    draw();
    EXPECT_EQ(settings_tab, 3);
    EXPECT_EQ(json_write(settings_to_json()), before);
}

// Render scale and the display sliders show the value itself; the others their place in the range.
TEST_F(SettingsPage, VideoSlidersInPercent) {
    settings_tab = 0;
    const struct {
        int subpage;
        float* key;
        float value;
        const char* shown;
    } cases[] = {
        {0, &settings_rscale, 0.78f, "78%"},
        {1, &settings_bright, 1.1f, "110%"},
        {1, &settings_hud, 1.0f, "100%"},
    };
    for (const auto& c : cases) {
        video_subpage = c.subpage;
        video_subpage_pin = 1;
        const float before = *c.key;
        *c.key = c.value;
        draw();
        EXPECT_GE(find_text(c.shown), 0) << c.shown;
        *c.key = before;
    }
    settings_tab = 1;
    settings_volume = 0.5f;
    draw();
    EXPECT_GE(find_text("50%"), 0);
    video_subpage_pin = -1;
}

}  // namespace
