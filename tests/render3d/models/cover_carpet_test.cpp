// The carpet's scatter: its own generator restarting at 977, and every card repeated over the 3 x 3
// neighbouring tiles so that the baked tile wraps.
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/models/carpet.h"

namespace {

TEST(CarpetScatter, GeneratorAndTiles) {
    carpet_seed = 977;
    for (int want : {53630, 27489, 57686, 12300, 12103}) EXPECT_EQ(carpet_rand(), (float)want / 65536.0f);

    const std::vector<float> a = carpet_instances(40, 6);
    carpet_rand();
    EXPECT_EQ(carpet_instances(40, 6), a);
    ASSERT_EQ(a.size(), 40u * 9 * 8);
    EXPECT_FLOAT_EQ(a[0], 53630.0f / 65536.0f * 6 - 3 - 6);  // first card, left column of the first row
    for (int i = 0; i < 40; i++) {
        const float* c = &a[(size_t)(i * 9 + 4) * 8];  // the card in the tile itself
        EXPECT_TRUE(c[0] >= -3 && c[0] < 3 && c[2] >= -3 && c[2] < 3);
        EXPECT_TRUE(c[3] >= 1.5f && c[3] < 2.5f) << c[3];
        for (int j = 0; j < 3; j++)
            for (int k = -1; k <= 1; k++) {
                const float* p = &a[(size_t)(i * 9 + j * 3 + k + 1) * 8];
                EXPECT_FLOAT_EQ(p[0], c[0] + 6.0f * (float)k);
                EXPECT_FLOAT_EQ(p[2], c[2] + 6.0f * (float)(j - 1));
                EXPECT_EQ(p[1], 0.0f);
                EXPECT_EQ(p[7], 0.0f);
                for (int f = 3; f < 7; f++) EXPECT_EQ(p[f], c[f]);
            }
    }
    EXPECT_TRUE(carpet_instances(0, 6).empty());
}

}  // namespace
