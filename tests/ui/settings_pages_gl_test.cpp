// Every page of the Settings screen drawn with the generated theme on a GL 4.1 context over the title
// backdrop: the four tabs, the Video tab's three sub-pages and the three HDR calibration steps. Each
// frame goes to build/settings_<page>.ppm for looking at, and is checked where its panel must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/input.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "support/tmpdir.h"
#include "ui/bindings.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/video_page.h"

namespace {

const int W = 1600, H = 900;
int backdrop = 0;

tvtest::Shot frames(const std::string& name, int n = 3) {
    for (int f = 0; f < n; ++f) {
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        overlay_begin();
        ui_frame_begin(1.0f / 60.0f);
        overlay_image(backdrop, 0, 0, W, H, 1.0f);
        settings_screen_draw();
        ui_frame_end();
        overlay_end();
    }
    const std::string path = std::string(TV_BINARY_DIR) + "/settings_" + name + ".ppm";
    EXPECT_TRUE(gl_screenshot_ppm(path.c_str()));
    return tvtest::read_ppm(path);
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

TEST(SettingsPagesGl, TabsSubPagesAndCalibration) {
    tvtest::TmpDir dir("tv-settings-gl");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero settings", W, H));
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    testing::internal::CaptureStdout();
    ui_theme_load();
    testing::internal::GetCapturedStdout();
    keys_default();
    settings_defaults();
    backdrop = tex_from_png("assets/app/backdrop.png", false);
    ASSERT_NE(backdrop, 0);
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
        shots[i] = frames(pages[i].name);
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
        steps[s] = frames(std::string("hdr_step") + std::to_string(s));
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
