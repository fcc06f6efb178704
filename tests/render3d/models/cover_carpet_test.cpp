// The carpet's scatter: its own generator restarting at 977, and every card repeated over the 3 x 3
// neighbouring tiles so that the baked tile wraps; and the key its bake is cached under.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// The carpet's cache key names every input of its bake; a card that has no key of its own leaves the
// carpet without one.
TEST(CarpetScatter, CacheKeyNamesEveryInput) {
    const std::string key = carpet_cache_key({"a", "b"}, 110, 6, 1024);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(carpet_cache_key({"a", "b"}, 110, 6, 1024), key);
    struct Case {
        const char* what;
        std::string key;
    } others[] = {
        {"the cards in another order", carpet_cache_key({"b", "a"}, 110, 6, 1024)},
        {"one card less", carpet_cache_key({"a"}, 110, 6, 1024)},
        {"two keys run together", carpet_cache_key({"ab"}, 110, 6, 1024)},
        {"more cards a layer", carpet_cache_key({"a", "b"}, 111, 6, 1024)},
        {"a tile a little wider", carpet_cache_key({"a", "b"}, 110, 6.0001f, 1024)},
        {"another texture size", carpet_cache_key({"a", "b"}, 110, 6, 512)},
    };
    for (const Case& c : others) {
        EXPECT_FALSE(c.key.empty()) << c.what;
        EXPECT_NE(c.key, key) << c.what;
    }
    EXPECT_EQ(carpet_cache_key({"a", ""}, 110, 6, 1024), "");
}

}  // namespace
