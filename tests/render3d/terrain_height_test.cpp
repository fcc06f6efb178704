/*
 * Checks terrain heights from 16-bit image samples to world queries. The mapping and the
 * resampling of an image into a TERRAIN_N square field are tested on plain buffers, and the lake
 * and coast shaping on single points. The spline, bilinear and fixed-point queries read a global
 * field pointer and frame, which the Field fixture aims at its own array.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render3d/scene/terrain_height.h"

namespace {

// Starts from a flat zero field with half 4096, so texels are 2 units wide. Clearing
// terrain_texel_scale makes the next query derive it from this frame instead of an earlier one.
struct Field : ::testing::Test {
    std::vector<float> f;
    void SetUp() override {
        f.assign((size_t)TERRAIN_N * TERRAIN_N, 0.0f);
        height_field = f.data();
        terrain_frame = {4096, 0.0f, 0.0f};
        terrain_texel_scale = 0.0f;
    }
    // The array dies with the fixture, so the global must not keep pointing at it.
    void TearDown() override { height_field = nullptr; }
    float& at(int i, int j) { return f[(size_t)j * TERRAIN_N + i]; }
};

}  // namespace

TEST(TerrainHeight, SampleMappingRoundTrips) {
    // The ends follow from the arguments: 2528 - 2958 = -430 and 4277 - 2958 = 1319.
    EXPECT_EQ(dem_height_of_sample(0.0f, 2528, 4277, 2958), -430.0f);
    EXPECT_EQ(dem_height_of_sample(1.0f, 2528, 4277, 2958), 1319.0f);
    for (double h : {-430.0, -213.0, -38.5, 0.0, 369.47, 1319.0}) {
        uint16_t s = dem_sample_of_height(h, 2528, 4277, 2958);
        // The tolerance is one sample step, 1749 / 65535, or about 0.027.
        EXPECT_NEAR(dem_height_of_sample(s / 65535.0f, 2528, 4277, 2958), h, 1749.0 / 65535.0) << h;
    }
    // Heights outside the range clamp to the end samples instead of wrapping.
    EXPECT_EQ(dem_sample_of_height(-1000, 2528, 4277, 2958), 0);
    EXPECT_EQ(dem_sample_of_height(5000, 2528, 4277, 2958), 65535);
}

TEST_F(Field, ConstantFieldAndEdges) {
    for (float& v : f) v = 12.5f;
    EXPECT_FLOAT_EQ(terrain_height(100.3f, -77.0f), 12.5f);
    EXPECT_FLOAT_EQ(terrain_height_bilinear(100.3f, -77.0f), 12.5f);
    // Far outside the field a query takes the border value.
    EXPECT_FLOAT_EQ(terrain_height(99999.0f, -99999.0f), 12.5f);
    // Positions and the result are 16.16 fixed point: 12.5 * 65536 = 819200.
    EXPECT_EQ(terrain_height_fixed(5 << 16, 7 << 16), (int32_t)(12.5f * 65536));
}

TEST_F(Field, SplineAndBilinearPlaceTheirSamples) {
    // With 36, the cubic B-spline weights give whole numbers: 36 * (4/6)^2 = 16 and 36 * (1/6)^2 =
    // 1.
    at(2000, 2000) = 36.0f;
    // Texel centres for the spline: 16/36 of the sample at its own centre, 1/36 at the diagonal.
    float cx = -4096.0f + 2000 * 2.0f + 1.0f, cz = cx;
    EXPECT_NEAR(terrain_height(cx, cz), 16.0f, 1e-4);
    EXPECT_NEAR(terrain_height(cx + 2, cz + 2), 1.0f, 1e-4);
    // Corners for the bilinear query.
    EXPECT_FLOAT_EQ(terrain_height_bilinear(-4096.0f + 4000.0f, -4096.0f + 4000.0f), 36.0f);
    // Halfway between a sample of 36 and one of 0.
    EXPECT_FLOAT_EQ(terrain_height_bilinear(-4096.0f + 4001.0f, -4096.0f + 4000.0f), 18.0f);
    // The last column has no neighbour to its right, so the query must not read past the row.
    at(4095, 10) = 8.0f;
    EXPECT_FLOAT_EQ(terrain_height_bilinear(-4096.0f + 4095 * 2.0f, -4096.0f + 20.0f), 8.0f);
    // A new frame half takes effect once the cached scale is cleared.
    terrain_frame.half = 2560;
    terrain_texel_scale = 0.0f;
    // 2 * 2560 / 4096 gives texels of 1.25 units.
    EXPECT_FLOAT_EQ(terrain_height_bilinear(-2560.0f + 2000 * 1.25f, -2560.0f + 2000 * 1.25f), 36.0f);
}

TEST(TerrainHeight, LakeCarveAndCoast) {
    TerrainShape s;
    s.half = 2560;
    s.zoza_carve = 1;
    s.zoza_level = -838.0f;
    s.zoza_cx = 700;
    s.zoza_cz = -800;
    s.zoza_ex = 170;
    s.zoza_ez = 160;
    s.sea_level = -918.0f;
    // With half 2560, x = 2500 is 60 from the border and inside this margin, while x = 0 is far
    // beyond both margin and fall.
    s.coast_margin = 120;
    s.coast_fall = 360;
    s.isle_mode = 2;
    // The bench lies 1.5 above the lake level, so the ground is dry unless the carve lowers it.
    const float bench = -836.5f;
    EXPECT_LT(terrain_shape(s, 700, -800, bench), -838.0f - 6.0f);
    EXPECT_LT(terrain_shape(s, 700 + 170 * 0.8f, -800, bench), -838.0f - 1.35f);
    EXPECT_GT(terrain_shape(s, 700 + 170 * 0.95f, -800, bench), -838.0f);
    // Outside the carve the height comes back bit for bit, hence the exact comparison.
    EXPECT_EQ(terrain_shape(s, 700 + 170 * 1.31f, -800, bench), bench);
    // Ground already under the bowl stays.
    EXPECT_EQ(terrain_shape(s, 700, -800, -900.0f), -900.0f);
    // The border band lies under the sea; the middle is left alone.
    EXPECT_LT(terrain_shape(s, 2500, 0, -600.0f), -918.0f);
    EXPECT_EQ(terrain_shape(s, 0, 0, -600.0f), -600.0f);
    s.zoza_carve = 0;
    s.isle_mode = 0;
    EXPECT_EQ(terrain_shape(s, 700, -800, bench), bench);
    EXPECT_EQ(terrain_shape(s, 2559, 0, -600.0f), -600.0f);
}

TEST(TerrainHeight, FieldFromASmallerImage) {
    std::vector<uint16_t> dem(4, 0);
    dem[1] = 65535;  // top-right texel
    std::vector<float> out((size_t)TERRAIN_N * TERRAIN_N);
    TerrainShape s;
    terrain_field_from_dem(dem.data(), 2, 0.0f, 100.0f, 10.0f, s, out.data());
    // Sample 0 maps to 0 and 65535 to 100, then 10 is subtracted: -10 and 90.
    EXPECT_FLOAT_EQ(out[0], -10.0f);
    EXPECT_FLOAT_EQ(out[TERRAIN_N - 1], 90.0f);
    EXPECT_FLOAT_EQ(out[(size_t)(TERRAIN_N - 1) * TERRAIN_N + TERRAIN_N - 1], -10.0f);
    // The middle blends the four texels equally, 100 / 4 - 10 = 15. The tolerance covers the half
    // texel by which an even-sized field misses the exact centre.
    EXPECT_NEAR(out[(size_t)(TERRAIN_N / 2) * TERRAIN_N + TERRAIN_N / 2], 15.0f, 0.1f);
}
