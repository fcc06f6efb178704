#include <gtest/gtest.h>

#include <vector>

#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"

TEST(TerrainQueries, BeforeAFieldExistsTheGroundIsZero) {
    height_field = nullptr;
    terrain_frame = {4096, 0.0f, 0.0f};
    EXPECT_EQ(terrain_height(10.0f, 20.0f), 0.0f);
    EXPECT_EQ(terrain_height_bilinear(10.0f, 20.0f), 0.0f);
    EXPECT_EQ(terrain_height_fixed(10 << 16, 20 << 16), 0);
}

TEST(TerrainQueries, OutsideTheSquareTheEdgeContinuesFlat) {
    // A ramp along x and z: H(i, j) = i + 2 j.
    std::vector<float> f((size_t)TERRAIN_N * TERRAIN_N);
    for (int j = 0; j < TERRAIN_N; ++j)
        for (int i = 0; i < TERRAIN_N; ++i) f[(size_t)j * TERRAIN_N + i] = (float)i + 2.0f * (float)j;
    height_field = f.data();
    terrain_frame = {2560, 300.0f, -100.0f};
    terrain_texel_scale = 0.0f;
    // One texel (1.25 m) beyond the border both queries have reached the edge value.
    const float x0 = 300.0f - 2561.25f, x1 = 300.0f + 2561.25f, z0 = -100.0f - 2561.25f, z1 = -100.0f + 2561.25f;
    struct Case {
        float x, z, edge_x, edge_z;
    } cases[] = {
        {x0 - 500.0f, 0.0f, x0, 0.0f}, {x1 + 500.0f, 0.0f, x1, 0.0f},  {0.0f, z0 - 9000.0f, 0.0f, z0},
        {0.0f, z1 + 1.0f, 0.0f, z1},   {x1 + 50.0f, z1 + 50.0f, x1, z1}, {x0 - 3.0f, z1 + 7.0f, x0, z1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(terrain_height(c.x, c.z), terrain_height(c.edge_x, c.edge_z)) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(terrain_height_bilinear(c.x, c.z), terrain_height_bilinear(c.edge_x, c.edge_z))
            << c.x << "," << c.z;
    }
    // Beyond the corners both give the corner samples.
    EXPECT_FLOAT_EQ(terrain_height_bilinear(x1, z1), 4095.0f * 3.0f);
    EXPECT_FLOAT_EQ(terrain_height(x1, z1), 4095.0f * 3.0f);
    EXPECT_FLOAT_EQ(terrain_height_bilinear(x0, z0), 0.0f);
    EXPECT_FLOAT_EQ(terrain_height(x0, z0), 0.0f);
    // On a linear ramp the spline reproduces the plane inside the square, samples at texel centres.
    const float texel = 1.25f, left = 300.0f - 2560.0f, near = -100.0f - 2560.0f;
    EXPECT_NEAR(terrain_height(left + 1000.5f * texel, near + 2000.5f * texel), 1000.0f + 4000.0f, 0.01f);
    height_field = nullptr;
}

TEST(TerrainCavity, HollowsOfARampAndAPitWithTheEdgesClamped) {
    const int n = 64;
    std::vector<float> ramp((size_t)n * n), pit((size_t)n * n, 0.0f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) ramp[(size_t)j * n + i] = (float)i + 2.0f * (float)j;
    pit[(size_t)32 * n + 32] = -4.0f;
    std::vector<float> cr((size_t)n * n * 2), cp((size_t)n * n * 2);
    terrain_cavity_compute(ramp.data(), n, cr.data());
    terrain_cavity_compute(pit.data(), n, cp.data());
    struct Case {
        const std::vector<float>* c;
        int i, j, k;  // k 0: 6 texels away, 1: 24
        float want;
    } cases[] = {
        {&cr, 30, 30, 0, 0.0f},  {&cr, 30, 30, 1, 0.0f},   // a plane has no hollows
        {&cr, 0, 30, 0, 1.5f},   {&cr, 63, 30, 0, -1.5f},  // beyond the edge the ground stays flat
        {&cr, 30, 0, 1, 12.0f},  {&cr, 2, 2, 0, 3.0f},
        {&cp, 32, 32, 0, 4.0f},  {&cp, 32, 32, 1, 4.0f},   // the pit itself
        {&cp, 38, 32, 0, -1.0f}, {&cp, 32, 8, 1, -1.0f},   // its rim, one neighbour down
        {&cp, 35, 32, 0, 0.0f},  {&cp, 32, 38, 1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ((*c.c)[((size_t)c.j * n + c.i) * 2 + c.k], c.want) << c.i << "," << c.j << " k " << c.k;
}

// A bank rising 0.3 m a texel from a lake whose bed lies 3 m under its level 0, the lake's ellipse
// ending between texels 33 and 34, the sea 100 m down: with the water, dry ground reads the lake at
// its surface, so the bank's foot is a hollow where the bed made it a crest; the bed itself and the
// ground with no water near it read as before.
TEST(TerrainCavity, TheBanksFootOverALakeIsAHollow) {
    const int n = 64;
    std::vector<float> h((size_t)n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[(size_t)j * n + i] = i < 32 ? -3.0f : 0.5f + 0.3f * (float)(i - 32);
    TerrainWater water;
    water.sea = -100.0f;
    water.lakes = 1;
    water.level[0] = 0.0f, water.cx[0] = 0.0f, water.cz[0] = 32.0f, water.ex[0] = 33.5f, water.ez[0] = 1000.0f;
    std::vector<float> dry((size_t)n * n * 2), wet((size_t)n * n * 2);
    terrain_cavity_compute(h.data(), n, dry.data());
    terrain_cavity_compute(h.data(), n, wet.data(), &water);
    struct Case {
        const char* what;
        int i, k;
        float without, with;
    } cases[] = {
        {"the bank's foot, 6 texels", 33, 0, -0.5f, 0.25f},
        {"the bank's foot, 24 texels", 33, 1, 0.85f, 1.6f},
        {"up the bank, beyond the lake's ellipse, over the lake", 36, 0, -0.725f, 0.025f},
        {"the bed under the water", 30, 0, 1.175f, 1.175f},
        {"the bank away from the water", 45, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(dry[((size_t)32 * n + c.i) * 2 + c.k], c.without, 1e-5f);
        EXPECT_NEAR(wet[((size_t)32 * n + c.i) * 2 + c.k], c.with, 1e-5f);
    }
}

TEST(TerrainCavity, CodesCentreOnFlatGroundAndClampAtTheRange) {
    // Texels of 2 m: a reach of 6 texels is 12 m, of 24 texels 48 m.
    const float texel_m = 2.0f;
    const float r = TERRAIN_CAVITY_RANGE;
    struct Case {
        float near_m, far_m;  // the hollows in metres
        int near_code, far_code;
    } cases[] = {
        {0.0f, 0.0f, 128, 128},                          // flat ground decodes to exactly 0
        {12.0f * r, 48.0f * r, 255, 255},                // the range's ends
        {-12.0f * r, -48.0f * r, 1, 1},
        {100.0f * r, -1000.0f * r, 255, 1},              // beyond them, clamped
        {3.0f * r, -12.0f * r, 128 + 32, 128 - 32},      // a quarter way: 31.75 rounded to the nearest
    };
    for (const Case& c : cases) {
        const float in[2] = {c.near_m, c.far_m};
        uint8_t out[2] = {0, 0};
        terrain_cavity_encode(in, 1, texel_m, out);
        EXPECT_EQ(out[0], c.near_code) << c.near_m;
        EXPECT_EQ(out[1], c.far_code) << c.far_m;
    }
}
