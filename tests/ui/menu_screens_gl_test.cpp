// The menu screens drawn with the generated theme on a GL 4.1 context over the title backdrop: the
// title and pause menus, and every page of the Settings screen (the four tabs, the Video tab's three
// sub-pages and the three HDR calibration steps). Each frame goes to build/<name>.ppm for looking at,
// and is checked where its panel must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/input.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "support/overlay_frames.h"
#include "support/tmpdir.h"
#include "ui/bindings.h"
#include "ui/settings.h"
#include "ui/screens.h"
#include "ui/settings_screen.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/video_page.h"

namespace {

const int W = 1600, H = 900;
int backdrop = 0;

tvtest::Shot frames(const std::string& name, int (*draw)() = settings_screen_draw, int n = 3) {
    return tvtest::overlay_frames(name, backdrop, W, H, draw, n);
}

// Pixels that differ between two frames of one size within a rectangle.
int differing(const tvtest::Shot& a, const tvtest::Shot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            n += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 60;
        }
    return n;
}

// Mean brightness of a rectangle.
int mean_level(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) sum += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2];
    return n ? (int)(sum / (3 * n)) : 0;
}

// The open window with the theme, the bindings, default settings and the backdrop.
void menus_open(const char* title) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open(title, W, H));
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    testing::internal::CaptureStdout();
    ui_theme_load();
    testing::internal::GetCapturedStdout();
    keys_default();
    settings_defaults();
    backdrop = tex_from_png("assets/app/backdrop.png", false);
    ASSERT_NE(backdrop, 0);
}

// Bright pixels (text and buttons) within a rectangle.
int bright(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2] > 540;
    return n;
}

TEST(MenuScreensGl, TitleAndPauseOverTheBackdrop) {
    tvtest::TmpDir dir("tv-menus-gl");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    ASSERT_NO_FATAL_FAILURE(menus_open("Tavrin Vero menus"));
    saved_trip_summary();
    ui_screen_reset(0);
    const tvtest::Shot title = frames("menu_title", [] { return title_menu(); }, 30);
    ASSERT_EQ(title.w, W);
    // The menu's buttons stand on the left, darkened side; the right shows the backdrop.
    EXPECT_GT(bright(title, 0, H / 4, W * 45 / 100, H), 1500) << "the title's texts and buttons";
    EXPECT_LT(mean_level(title, 0, H / 3, W / 4, H * 2 / 3), mean_level(title, W * 3 / 4, H / 3, W, H * 2 / 3));
    // A damaged trip.json beside a whole backup: the card shows the backup's trip with its notice.
    file_write_atomic(trip_bak_path(), "{\"version\":6,\"day\":4,\"money\":61,\"name\":\"Ada\"}");
    file_write_atomic(trip_path(), "{\"version\":6,\"day\":4,\"money\":6x,\"name\":\"Ada\"}");
    saved_trip_summary();
    ASSERT_EQ(saved_trip.can_continue, 1);
    ui_screen_reset(0);
    const tvtest::Shot card = frames("menu_title_backup", [] { return title_menu(); }, 30);
    EXPECT_GT(differing(title, card, W * 2 / 3, H / 2, W, H), 2000) << "the saved trip's card";
    file_delete(trip_path());
    file_delete(trip_bak_path());
    saved_trip_summary();
    ui_screen_reset(2);
    const tvtest::Shot pause = frames("menu_pause", [] { return pause_menu(); }, 30);
    ASSERT_EQ(pause.w, W);
    EXPECT_GT(differing(title, pause, 0, 0, W, H), 5000) << "the pause menu is not the title";
    EXPECT_GT(bright(pause, W / 4, H / 5, W * 3 / 4, H * 4 / 5), 1500) << "the pause menu's buttons";
    tvtest::gl_close();
}

TEST(MenuScreensGl, SettingsTabsSubPagesAndCalibration) {
    tvtest::TmpDir dir("tv-settings-gl");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    ASSERT_NO_FATAL_FAILURE(menus_open("Tavrin Vero settings"));
    video_subpage_pin = 0;

    // The panel is centred: its inside is darker than the bright backdrop at the screen's edge.
    struct Page {
        const char* name;
        int tab, sub;
    } pages[] = {
        {"video_quality", 0, 0}, {"video_display", 0, 1}, {"video_advanced", 0, 2},
        {"audio", 1, 0},         {"controls", 2, 0},      {"game", 3, 0},
    };
    tvtest::Shot shots[6];
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(pages[i].name);
        settings_tab = pages[i].tab;
        video_subpage = pages[i].sub;
        shots[i] = frames(std::string("settings_") + pages[i].name);
        ASSERT_EQ(shots[i].w, W);
        EXPECT_LT(mean_level(shots[i], W / 2 - 300, 200, W / 2 + 300, 700), 110) << "the panel stands in the middle";
    }
    // Each page shows rows of its own below the tab bar.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_GT(differing(shots[i], shots[j], W / 2 - 440, 260, W / 2 + 440, 760), 800)
                << pages[i].name << " and " << pages[j].name << " draw the same rows";

    settings_tab = 0;
    video_subpage = 2;
    hdr_calibration_open();
    tvtest::Shot steps[3];
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(hdr_step_name(s));
        hdr_calibration_step = s;
        steps[s] = frames(std::string("settings_hdr_step") + std::to_string(s));
        ASSERT_EQ(steps[s].w, W);
        EXPECT_TRUE(hdr_calibration_is_open);
        EXPECT_GT(differing(steps[s], shots[2], W / 2 - 440, 200, W / 2 + 440, 760), 800)
            << "the calibration takes the panel's place";
    }
    EXPECT_GT(differing(steps[0], steps[1], 0, 0, W, H), 400);
    EXPECT_GT(differing(steps[1], steps[2], 0, 0, W, H), 400);
    settings_subpage_close();
    EXPECT_FALSE(hdr_calibration_is_open);
    tvtest::gl_close();
}

}  // namespace
