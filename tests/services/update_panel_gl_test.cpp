// The update panel over the title menu and the rescue dialog, drawn with the generated theme on a
// GL 4.1 context; the panel's geometry and the notes' word wrap with the real font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/json.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "services/update.h"
#include "support/gl_window.h"
#include "support/overlay_frames.h"
#include "support/tmpdir.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

const int W = 1600, H = 900;

struct UpdatePanelGl : ::testing::Test {
    static int backdrop;
    static void SetUpTestSuite() {
        tvtest::gl_open("Tavrin Vero update panel", W, H);
        overlay_init("assets/kit/font");
        testing::internal::CaptureStdout();
        ui_theme_load();
        testing::internal::GetCapturedStdout();
        keys_default();
        settings_defaults();
        backdrop = tex_from_png("assets/app/backdrop.png", false);
    }
    static void TearDownTestSuite() { tvtest::gl_close(); }
    tvtest::TmpDir dir{"tv-update-panel"};
    tvtest::EnvGuard appdata{"APPDATA", dir.path.c_str()};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    void SetUp() override {
        update_reset();
        in_launcher = 0;
        lang_code = "en";
        settings_launcher = 0;
        ui_screen_reset(0);
    }
    void TearDown() override {
        update_reset();
        safe_mode = 0;
        safe_mode_dialog_pending = 0;
    }
    // A finished version check with these notes.
    static void newer_with_notes(const std::vector<std::string>& notes) {
        Val arr = json_array();
        for (const std::string& n : notes) json_array_push(arr, json_str(n));
        Val obj = json_object();
        json_object_set(obj, "en", arr);
        update_latest_notes = obj;
        update_latest_has_notes = 1;
        update_latest_version = "0.7.0";
        update_check_state = 3;
    }
};
int UpdatePanelGl::backdrop = 0;

// Bright pixels (text and buttons) within a rectangle.
int bright(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2] > 540;
    return n;
}

TEST_F(UpdatePanelGl, TitleMenuPanelAndRescueDialog) {
    newer_with_notes({"The ridge trail opens above the lake.", "Cooking at the stations takes the wind into account.",
                      "Photographs keep the time of day."});
    saved_trip_summary();
    const tvtest::Shot title = tvtest::overlay_frames("update_panel_title", backdrop, W, H, title_menu, 20);
    ASSERT_EQ(title.w, W);
    const UpdatePanelLayout L = update_panel_layout(ui_px(120) + ui_px(440) + ui_px(40), H - ui_px(90));
    // Outside the launcher the first button is "Download".
    EXPECT_STREQ(L.first, "Download");
    EXPECT_GT(bright(title, L.x, L.top, L.x + L.width, L.top + L.height), 800) << "the panel's texts";

    safe_mode = 2;
    safe_mode_dialog_pending = 1;
    const tvtest::Shot dialog =
        tvtest::overlay_frames("rescue_dialog", backdrop, W, H, [] { return safe_mode_dialog(); }, 20);
    EXPECT_GT(bright(dialog, W / 2 - 300, H / 2 - 120, W / 2 + 300, H / 2 + 120), 1500) << "the dialog's texts";
    safe_mode = 1;
    tvtest::overlay_frames("rescue_dialog_asked", backdrop, W, H, [] { return safe_mode_dialog(); }, 3);
}

TEST_F(UpdatePanelGl, GeometryAndNotes) {
    // A narrow room keeps the panel 320 wide.
    newer_with_notes({"One short note."});
    UpdatePanelLayout L = update_panel_layout(W - ui_px(150), H - ui_px(90));
    EXPECT_EQ(L.width, ui_px(320));
    EXPECT_EQ(L.x, W - ui_px(90) - ui_px(320));
    // Wide room: at most 460; one short note gives an area exactly its height.
    L = update_panel_layout(0, H - ui_px(90));
    EXPECT_EQ(L.width, ui_px(460));
    EXPECT_EQ(L.notes_area, L.content);
    EXPECT_EQ(L.content, L.line_h);
    // Buttons side by side take one row, stacked ones two.
    EXPECT_EQ(L.block, L.stacked ? 2 * ui_px(54) + ui_px(12) : ui_px(54));

    // Thirty notes: the area stops at 370, or less above the bottom limit, never under three lines.
    update_reset();
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("Note " + std::to_string(i) + " about the valley.");
    newer_with_notes(many);
    L = update_panel_layout(0, 4000);
    EXPECT_EQ(L.notes_area, ui_px(370));
    EXPECT_GT(L.content, L.notes_area);
    L = update_panel_layout(0, ui_px(300));
    EXPECT_EQ(L.notes_area, 3 * L.line_h);
    L = update_panel_layout(0, ui_px(700));
    EXPECT_EQ(L.top + L.height, ui_px(700) - ui_px(24));

    // One long word is cut into pieces that fit, each after the first behind two blanks.
    update_reset();
    newer_with_notes({std::string(120, 'w') + "\xc3\xa9" + std::string(40, 'w')});
    L = update_panel_layout(0, H - ui_px(90));
    const std::vector<std::string>& lines = update_notes_lines();
    ASSERT_GE(lines.size(), 3u);
    const int wrap = L.inner - ui_px(18);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, 2), i ? "  " : "- ") << i;
        EXPECT_LE(text_width(ui_px(20), lines[i].c_str() + 2), wrap - text_width(ui_px(20), "- ")) << i;
    }
    std::string joined;
    for (const std::string& l : lines) joined += l.substr(2);
    EXPECT_EQ(joined, std::string(120, 'w') + "\xc3\xa9" + std::string(40, 'w'));

    // In the launcher, a started run turns the buttons into the progress block.
    in_launcher = 1;
    update_run.state = 2;
    update_run.plan.push_back({"a", "", "0.7.0", "a", 100, 0});
    EXPECT_EQ(update_panel_layout(0, H).block, ui_px(84));
    update_run.plan.push_back({"b", "", "0.7.0", "b", 100, 1});
    EXPECT_EQ(update_panel_layout(0, H).block, ui_px(112));
    update_run.state = 6;
    EXPECT_EQ(update_panel_layout(0, H).block, ui_px(130));
    update_run = UpdateRun{};
    update_run.request = update_run.child = update_run.hash_fd = -1;
}

}  // namespace
