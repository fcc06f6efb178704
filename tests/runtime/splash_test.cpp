#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/splash.h"

namespace {

TEST(Splash, BlendOverTheBackground) {
    // BGRA: transparent, opaque, half, and a transparent white that must not tint.
    uint8_t px[] = {10, 20, 30, 0, 10, 20, 30, 255, 200, 100, 0, 128, 255, 255, 255, 0};
    splash_blend(px, 4, 0x336699);
    const uint8_t want[] = {
        0x99, 0x66, 0x33, 255,  // background exactly (blue in the low byte)
        10, 20, 30, 255,        // unchanged
        (200 * 128 + 127 * 0x99) / 255, (100 * 128 + 127 * 0x66) / 255, (0 * 128 + 127 * 0x33) / 255, 255,
        0x99, 0x66, 0x33, 255,
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], want[i]) << i;
}

TEST(Splash, ShownSizeFollowsImageAndDisplayDpi) {
    struct Case {
        int w, h, img_dpi, disp_dpi, sw, sh, want_w, want_h;
    };
    const Case cases[] = {
        {640, 360, 72, 96, 1920, 1080, 640, 360},      // 96 DPI: scale 1
        {640, 360, 0, 96, 1920, 1080, 640, 360},       // no resolution: 72
        {640, 360, -3, 144, 1920, 1080, 1280, 720},    // below 1 DPI: 72; 144 DPI: scale 2
        {640, 360, 144, 96, 1920, 1080, 320, 180},     // a 144 DPI image shows at half its pixels
        {640, 360, 72, 240, 1920, 1080, 1920, 1080},   // scale 3 fits exactly
        {640, 360, 72, 240, 1919, 1080, 1280, 720},    // scale 3 does not fit, 2 does
        {1200, 700, 72, 192, 1920, 1080, 1200, 700},   // scale 2 does not fit: 1
        {2400, 1400, 72, 96, 1920, 1080, 2400, 1400},  // larger than the screen stays as is
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        splash_shown_size(c.w, c.h, c.img_dpi, c.disp_dpi, c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.want_w) << c.w << "@" << c.img_dpi << " on " << c.disp_dpi;
        EXPECT_EQ(h, c.want_h) << c.w << "@" << c.img_dpi << " on " << c.disp_dpi;
    }
}

TEST(Splash, CloseWithoutSplashDoesNothing) {
    EXPECT_FALSE(splash_is_open());
    splash_close();
    splash_close();
    EXPECT_FALSE(splash_is_open());
    EXPECT_EQ(image_decode_wic(nullptr, 10, nullptr, nullptr, nullptr), nullptr);
    const uint8_t junk[] = {1, 2, 3};
    int w = 1, h = 1, dpi = 0;
    EXPECT_EQ(image_decode_wic(junk, 3, &w, &h, &dpi), nullptr);
}

}  // namespace
