// Photographs of any shape over any square: lookups stay inside the pixels (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"

// Sweeps lookups over each mix of image size, channel count and square size, ignoring the colours
// returned: a bad index shows only as a memory error, which the exactly sized heap buffer exposes.
TEST(OrthoShapes, LookupsNeverLeaveThePixels) {
    const int sizes[][2] = {{1, 1}, {64, 1}, {1, 64}, {64, 16}, {16, 64}, {37, 101}, {128, 128}};
    const int halves[] = {1, 32, 4096};
    // Xorshift state: the fixed seed repeats the same points each run, and it must not be zero,
    // which would stay zero.
    uint32_t lane = 0x12345678;
    for (const auto& sz : sizes) {
        for (int channels : {3, 4}) {
            size_t n = (size_t)sz[0] * sz[1] * channels;
            uint8_t* px = (uint8_t*)std::malloc(n);
            for (size_t k = 0; k < n; ++k) px[k] = (uint8_t)(k * 31 + 7);
            ASSERT_TRUE(ortho_image_set(px, sz[0], sz[1], channels));
            for (int half : halves) {
                terrain_frame = {half, 10.0f, -20.0f};
                // The scale is cached from the previous square, so a new half needs it cleared.
                ortho_image.scale = 0.0f;
                for (int k = 0; k < 2000; ++k) {
                    lane ^= lane << 13;
                    lane ^= lane >> 17;
                    lane ^= lane << 5;
                    // Spans three halves either side of world zero, not of the origin: at half 1,
                    // x stays within -3..3 while the square covers 9..11.
                    float x = ((float)(lane & 0xFFFF) / 65535.0f - 0.5f) * 6.0f * (float)half;
                    float z = ((float)(lane >> 16) / 65535.0f - 0.5f) * 6.0f * (float)half;
                    ortho_color_at(x, z);
                    if (k % 100 == 0) ortho_is_open(x, z);
                }
                ortho_color_at(INFINITY, -INFINITY);
                ortho_color_at(NAN, 1e30f);
            }
        }
    }
    ortho_release();
    EXPECT_EQ(ortho_color_at(0.0f, 0.0f), 0);
}
