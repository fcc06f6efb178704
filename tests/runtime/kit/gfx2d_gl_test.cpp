// The 2D kit's start-up opens the game window, and the frame reaches it through gfx2d_flip.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/kit/tilemap.h"
#include "runtime/kit/widget.h"

// Follows one frame from drawing to the window surface. The surface can be larger than the 320 by
// 240 frame by a whole factor, so positions are multiplied by that scale before they are compared.
TEST(Gfx2dWindow, StartUpOpensTheWindowAndFlipPresentsTheFrame) {
    gfx2d_init();
    ASSERT_NE(window_handle(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "Tavrin Vero");
    EXPECT_EQ(window_state.width, 320);
    EXPECT_EQ(window_state.height, 240);
    EXPECT_GE(window_state.scale, 1);
    // The stores of the other kit parts exist and start empty.
    EXPECT_EQ(gfx2d_pget(0, 0), 0u);
    EXPECT_EQ(gfx2d_map_get(0, 0), '#');
    EXPECT_EQ(gfx2d_reg_get(0), 0);
    EXPECT_STREQ(gfx2d_msg(), "");
    EXPECT_EQ(gfx2d_ui_focused(), -1);

    gfx2d_cls(0x000000);
    gfx2d_rectfill(10, 20, 5, 5, 0x3366CC);
    gfx2d_flip();
    SDL_Surface* s = SDL_GetWindowSurface(window_handle());
    ASSERT_NE(s, nullptr);
    // Pixels may be read only while the surface is locked.
    ASSERT_EQ(SDL_LockSurface(s), 0);
    int k = window_state.scale;
    uint8_t r, g, b;
    auto at = [&](int x, int y) {
        // Rows are stepped by pitch, since they may be padded; four bytes per pixel are assumed.
        uint32_t p = *(uint32_t*)((uint8_t*)s->pixels + y * s->pitch + x * 4);
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return (uint32_t)r << 16 | (uint32_t)g << 8 | b;
    };
    EXPECT_EQ(at(12 * k, 22 * k), 0x3366CCu);
    // The opposite corner of the same enlarged pixel must match too, which shows it fills its
    // whole square.
    EXPECT_EQ(at(12 * k + k - 1, 22 * k + k - 1), 0x3366CCu);
    EXPECT_EQ(at(9 * k, 22 * k), 0u);
    SDL_UnlockSurface(s);

    EXPECT_EQ(gfx2d_pump(), 0);
    EXPECT_EQ(gfx2d_running(), 1);
    gfx2d_quit();
    EXPECT_EQ(gfx2d_running(), 0);
}
