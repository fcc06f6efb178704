// The Settings screen as the router draws it, read from the overlay's text records: the Game tab's
// language row, the host's values for a guest and the player id with its privacy sentence; the key
// reset ends a capture; a tab change moves the focus to its cell; the video sliders in percent.
#include <gtest/gtest.h>

#include <string>

#include "party/party_play.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/overlay.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "services/telemetry.h"
#include "tests/game/hud_fixture.h"
#include "runtime/json.h"
#include "ui/bindings.h"
#include "ui/advanced_video.h"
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

// The Advanced page's calibration row opens the calibration page when HDR output is on and can be
// used; the page's title row names the step and counts it.
TEST_F(SettingsPage, CalibrateHdrRowOpensTheCalibration) {
    const GpuCaps caps = gpu_caps;
    const int renderer = settings_renderer, hdr_out = settings_hdr_out;
    gpu_caps_clear();
    gpu_caps.platform = gpu_caps.vulkan = gpu_caps.floor = gpu_caps.hdr = 1;
    settings_renderer = 1;
    settings_tab = 0;
    const struct {
        int hdr, out, opens;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        gpu_caps.hdr = c.hdr;
        settings_hdr_out = c.out;
        hdr_calibration_is_open = 0;
        video_subpage = 2;
        ui_input = UiInput{};
        draw();
        const int row = find_text("Calibrate HDR");
        ASSERT_GE(row, 0) << c.hdr << c.out;
        click_on(row);
        draw();
        EXPECT_EQ(hdr_calibration_is_open, c.opens) << "hdr " << c.hdr << " output " << c.out;
    }
    ui_input = UiInput{};
    hdr_calibration_open();
    hdr_calibration_step = 1;
    draw();
    EXPECT_GE(find_text("Paper white"), 0);
    EXPECT_GE(find_text("2 / 3"), 0);
    hdr_calibration_is_open = 0;
    hdr_calibration_step = 0;
    video_subpage = 0;
    gpu_caps = caps;
    settings_renderer = renderer;
    settings_hdr_out = hdr_out;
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

// The calibration patterns with the HDR picture forced on (no display here offers HDR10): the
// 10000-nit square with the peak square inside it, the paper-white sample, the black-level square;
// none without HDR.
struct HdrQuad {
    float w, h, scale;
};
std::vector<HdrQuad> hdr_quads;
void hdr_record(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_QUAD)
        hdr_quads.push_back({r.x1 - r.x0, r.y1 - r.y0, overlay_hdr_scale == 0.0f ? 1.0f : overlay_hdr_scale});
}

TEST_F(SettingsPage, HdrCalibrationPatterns) {
    const int saved_backend = gpu_backend, saved_on = gvk_hdr_on;
    settings_hdr_peak = 1500.0f;
    settings_hdr_paper = 250.0f;
    settings_hdr_black = 0.5f;
    const float e = 320.0f;
    const struct {
        int hdr, step;
        std::vector<HdrQuad> want;  // squares away from paper white, in drawing order
    } cases[] = {
        {1, 0, {{e, e, 10000.0f / 250.0f}, {106.0f, 106.0f, 1500.0f / 250.0f}}},
        {1, 1, {}},
        {1, 2, {{106.0f, 106.0f, 0.55f / 250.0f}}},
        {0, 0, {}},
        {0, 2, {}},
    };
    for (const auto& c : cases) {
        gpu_backend = c.hdr ? 2 : 1;
        gvk_hdr_on = c.hdr;
        hdr_calibration_is_open = 1;
        hdr_calibration_step = c.step;
        settings_screen_draw();  // the first frame hands the values to the output
        hdr_quads.clear();
        overlay_record_hook = hdr_record;
        settings_screen_draw();
        overlay_record_hook = hudtest::record;
        EXPECT_EQ(gvk_hdr_paper_white, 250.0f);
        std::vector<HdrQuad> got;
        for (const HdrQuad& q : hdr_quads)
            if (std::fabs(q.scale - 1.0f) > 1e-6f) got.push_back(q);
        ASSERT_EQ(got.size(), c.want.size()) << "hdr " << c.hdr << " step " << c.step;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].w, c.want[i].w, 1.0f);
            EXPECT_NEAR(got[i].h, c.want[i].h, 1.0f);
            EXPECT_NEAR(got[i].scale, c.want[i].scale, 1e-5f);
        }
        EXPECT_EQ(overlay_hdr_scale, 1.0f) << "the scale is put back";
        // The paper-white sample is a box of E/2 x 2E/3 at paper white.
        bool sample = false;
        for (const HdrQuad& q : hdr_quads) sample = sample || (std::fabs(q.w - e / 2) < 1.0f && std::fabs(q.h - 2 * e / 3) < 1.0f);
        EXPECT_EQ(sample, c.hdr && c.step == 1) << "step " << c.step;
    }
    hdr_calibration_is_open = 0;
    hdr_calibration_step = 0;
    gpu_backend = saved_backend;
    gvk_hdr_on = saved_on;
}

}  // namespace
