/*
 * Checks the integer noise functions against fixed values, lattice identities and range limits.
 * Coordinates and results are 16.16 fixed point, so 65536 stands for 1.0. The building blocks,
 * fade, hash and gradient dot, are tested first, then the noises made from them. The hash links
 * the tests: its bits give the value noise at a lattice corner as well as the place and id of a
 * Worley feature point.
 */
#include <gtest/gtest.h>

#include "runtime/noise.h"

TEST(Noise, FadeAndHash) {
    // The curve is 6t^5 - 15t^4 + 10t^3: a quarter (16384) gives 0.103515625 * 65536 = 6784. Input
    // 65535 already gives 65536, so the result is rounded, not cut off.
    const int32_t fade[][2] = {{0, 0}, {16384, 6784}, {32768, 32768}, {65535, 65536}, {65536, 65536}};
    for (auto& f : fade) EXPECT_EQ(noise_fade(f[0]), f[1]) << f[0];
    EXPECT_EQ(noise_hash(0, 0, 0), 0u);
    EXPECT_EQ(noise_hash(99, 3, -5), 0xE2D76D38u);
    // Gradient 4 is (46341, 46341): the dot with (1, 1) is twice 46341 / 65536.
    EXPECT_EQ(noise_grad_dot(4, 65536, 65536), 2 * 46341);
    EXPECT_EQ(noise_grad_dot(1 + 8, 65536, 12345), -65536);
    EXPECT_EQ(simplex_corner(0, 32768, 32768), 0);  // outside the corner's radius
}

// Values worked out independently from the fixed-point definitions; the world placement relies on them bit for bit.
TEST(Noise, KnownValues) {
    // f1 is the square root of dist2 in fixed point: 22994 / 65536 is about 0.3509, its root about
    // 0.5923, and times 65536 that is 38819.
    struct Row {
        int32_t x, y;
        uint32_t seed;
        int32_t value, gradient, simplex, fbm4, fbm20, dist2;
        uint32_t id;
        int32_t f1;
    };
    const Row rows[] = {
        {0, 0, 0x00000000u, -65536, 0, 0, 0, 0, 0, 0x00000000u, 0},
        {65536, 131072, 0x00000007u, -240, 0, 9900, 6620, 5992, 22994, 0xA9FB831Eu, 38819},
        {-98304, 40000, 0x00003039u, -19141, 25416, -24390, -14943, -13175, 13341, 0xF302CC43u, 29568},
        {123456789, -98765432, 0xDEADBEEFu, -20590, -412, -26325, -12528, -10675, 13722, 0x828DB6ACu, 29988},
        {32768, -32768, 0x00000001u, -57296, -4802, -4410, -2352, -2205, 20351, 0xF1ED731Du, 36520},
        {5000000, 7000000, 0x0000002Au, -16359, 25748, 21510, 7481, 7479, 5105, 0xA431129Cu, 18291},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << " seed " << r.seed);
        EXPECT_EQ(value_noise2(r.x, r.y, r.seed), r.value);
        EXPECT_EQ(gradient_noise2(r.x, r.y, r.seed), r.gradient);
        EXPECT_EQ(simplex2(r.x, r.y, r.seed), r.simplex);
        EXPECT_EQ(fbm2(r.x, r.y, r.seed, 4), r.fbm4);
        EXPECT_EQ(fbm2(r.x, r.y, r.seed, 20), r.fbm20);
        // A squared distance is never negative, so -1 shows up if the call leaves the output
        // unwritten.
        int32_t d2 = -1;
        uint32_t id = 0;
        worley_cell(r.x, r.y, r.seed, &d2, &id);
        EXPECT_EQ(d2, r.dist2);
        EXPECT_EQ(id, r.id);
        EXPECT_EQ(worley_id(r.x, r.y, r.seed), r.id);
        EXPECT_EQ(worley_f1(r.x, r.y, r.seed), r.f1);
    }
}

TEST(Noise, LatticeOctavesAndRange) {
    // At lattice points gradient noise is 0 and value noise is the corner's low 17 bits minus 1.0.
    for (int32_t cx : {-3, 0, 7}) {
        for (int32_t cy : {-1, 2}) {
            EXPECT_EQ(gradient_noise2(cx * 65536, cy * 65536, 5), 0);
            EXPECT_EQ(value_noise2(cx * 65536, cy * 65536, 5), (int32_t)(noise_hash(5, cx, cy) & 0x1FFFF) - 65536);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        // The products must fit an int: 19999 * 104729 = 2094475271 is just below 2147483647, so a
        // much longer loop would overflow. The subtraction brings in negative coordinates.
        int32_t x = (i * 7919) % 2000003 - 1000000, y = (i * 104729) % 3000017 - 1500000;
        uint32_t seed = (uint32_t)i * 2654435761u;
        int32_t s = simplex2(x, y, seed);
        ASSERT_GE(s, -65536);
        ASSERT_LE(s, 65536);
        ASSERT_EQ(fbm2(x, y, seed, 1), s);
        ASSERT_EQ(fbm2(x, y, seed, 0), 0);
        ASSERT_EQ(fbm2(x, y, seed, -3), 0);
        int32_t f = fbm2(x, y, seed, 6);
        ASSERT_GE(f, -65536);
        ASSERT_LE(f, 65536);
        int32_t v = value_noise2(x, y, seed), g = gradient_noise2(x, y, seed);
        ASSERT_TRUE(v >= -65536 && v <= 65536 && g >= -65536 && g <= 65536);
    }
    // A seed one higher gives another field.
    int differ = 0;
    // The bound is below 100 because two seeds may agree at some points by chance.
    for (int i = 0; i < 100; ++i) differ += simplex2(i * 30011, i * 17, 8) != simplex2(i * 30011, i * 17, 9);
    EXPECT_GT(differ, 80);
}

TEST(Noise, WorleyOnAFeaturePoint) {
    // The feature point of cell (2, -1) for seed 3, and the nearest point is that one itself.
    uint32_t h = noise_hash(3, 2, -1);
    // The low 16 hash bits are the x offset in the cell and the high 16 the y offset, both below
    // 65536, so the point stays inside its cell. Cell -1 starts at -65536.
    int32_t x = 2 * 65536 + (int32_t)(h & 0xFFFF), y = -65536 + (int32_t)(h >> 16);
    int32_t d2 = -1;
    uint32_t id = 0;
    worley_cell(x, y, 3, &d2, &id);
    EXPECT_EQ(d2, 0);
    EXPECT_EQ(id, h);
    EXPECT_EQ(worley_f1(x, y, 3), 0);
}
