// Ada's and Mateo's gear upgrade pages on a fresh trip, drawn side by side with the generated theme on
// a GL 4.1 context under Xvfb; the frame is written to build/gear_pages.ppm and checked row by row.
#include <gtest/gtest.h>

#include <string>

#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "ui/bindings.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

const int W = 1600, H = 900;

// Texels well above the dark rows (text and buttons) inside a box of the frame.
int bright(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = s.at(x, y);
            n += p[0] + p[1] + p[2] > 260;
        }
    return n;
}

TEST(GearPageGl, AdaAndMateoOnAFreshTrip) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero gear", W, H));
    tex_aniso_level = 1 << 16;
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    ASSERT_NE(font_tex, 0) << "run from the run folder, after the asset generator";
    ui_theme_load();
    keys_default();
    items_init();
    gear_table_init();
    gear_reset();
    survey_state.arc = 0;
    money = 200;
    rep = 20;

    ui_screen_reset(7);
    int pw = 0, top = 0;
    for (int frame = 0; frame < 30; frame++) {
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        overlay_begin();
        ui_frame_begin(1.0f / 60.0f);
        pw = W / 2 - ui_px(90);
        top = ui_px(60);
        ui_panel_faded(ui_px(20), ui_px(20), pw + ui_px(40), H - ui_px(40));
        ui_panel_faded(W - pw - ui_px(60), ui_px(20), pw + ui_px(40), H - ui_px(40));
        gear_upgrade_screen(ui_px(40), top, pw, 0);
        gear_upgrade_screen(W - pw - ui_px(40), top, pw, 1);
        ui_frame_end();
        overlay_end();
    }
    const std::string path = std::string(TV_BINARY_DIR) + "/gear_pages.ppm";
    ASSERT_TRUE(gl_screenshot_ppm(path.c_str()));
    const tvtest::Shot shot = tvtest::read_ppm(path);
    ASSERT_EQ(shot.w, W);

    // Ada shows five lines and Mateo eight: every row has its title, and nothing lies below the last.
    const int row = ui_px(GEAR_ROW_PX);
    for (int side = 0; side < 2; ++side) {
        const int x0 = side ? W - pw - ui_px(40) : ui_px(40);
        const int rows = side ? 8 : 5;
        for (int r = 0; r < rows; ++r) {
            const int y = top + r * row;
            EXPECT_GT(bright(shot, x0 + ui_px(84), y + ui_px(8), x0 + ui_px(300), y + ui_px(34)), 30)
                << "side " << side << " row " << r << " title";
            // The buy button on the row's right.
            EXPECT_GT(bright(shot, x0 + pw - ui_px(300), y + ui_px(30), x0 + pw - ui_px(40), y + ui_px(58)), 20)
                << "side " << side << " row " << r << " button";
        }
        const int below = top + rows * row + ui_px(10);
        if (below + ui_px(60) < H) {
            EXPECT_EQ(bright(shot, x0, below, x0 + pw, below + ui_px(60)), 0) << "side " << side;
        }
    }
    tvtest::gl_close();
}

}  // namespace
