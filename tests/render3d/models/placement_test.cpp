// The placement fields, seeded draws and picks, and the seasonal tints, on small synthetic grounds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "game/trip/trip_state.h"
#include "render3d/models/cover.h"
#include "render3d/models/foliage.h"
#include "render3d/models/foliage_tint.h"
#include "render3d/models/forest.h"
#include "render3d/models/placement.h"
#include "render3d/models/rocks.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/noise.h"
#include "runtime/rnd.h"

namespace {

// A height field over a 4096 m square (1 m texels) from a function of x and z.
struct Ground {
    // The global height field points into this storage, so the object must outlive each height
    // query made on it.
    std::vector<float> f;
    template <class Fn>
    explicit Ground(Fn h) : f((size_t)TERRAIN_N * TERRAIN_N) {
        // Rows run along z and columns along x, and texel (2048, 2048) is the world origin.
        for (int j = 0; j < TERRAIN_N; ++j)
            for (int i = 0; i < TERRAIN_N; ++i) f[(size_t)j * TERRAIN_N + i] = h((float)i - 2048.0f, (float)j - 2048.0f);
        height_field = f.data();
        terrain_frame = TerrainFrame{2048, 0.0f, 0.0f};
        terrain_texel_scale = 0.0f;
    }
    // Clears the global pointer before the storage goes, so no later test reads freed heights.
    ~Ground() { height_field = nullptr; }
};

}  // namespace

TEST(PlacementFields, Table) {
    // The edges may be given in falling order: (540 - 590) / (490 - 590) = 0.5, and the curve
    // keeps 0.5 at 0.5. At 700 the ratio is -1.1 and is clamped to 0.
    EXPECT_FLOAT_EQ(smoothstep(590, 490, 540), 0.5f);
    EXPECT_FLOAT_EQ(smoothstep(590, 490, 700), 0.0f);
    EXPECT_FLOAT_EQ(smoothstep(0, 1, 2), 1.0f);
    // All four octaves are 0 at the origin of the lattice.
    EXPECT_FLOAT_EQ(noise_fbm(0, 0, 164), 0.5f);
    for (float x : {-3000.0f, -7.3f, 12.5f, 901.0f, 4000.0f}) {
        float v = noise_fbm(x, 0.37f * x + 11.0f, 1311);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // The corridors at z = 0: the first at 18 sin(1.7) - 30, the second at -180 + 25 sin(0.4), counted 1 m farther.
    float c1 = 18.0f * std::sin(q16(1.7)) - 30.0f, c2 = -180.0f + 25.0f * std::sin(q16(0.4));
    EXPECT_NEAR(c1, -12.15f, 0.01f);
    EXPECT_NEAR(corridor_distance(c1, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(corridor_distance(c2, 0), 1.0f, 1e-4f);
    // The second corridor runs at about -170.26 here, so -180 is 9.74 m from it, plus the extra 1.
    // The first is over 160 m away and does not count.
    EXPECT_NEAR(corridor_distance(-180, 0), 10.74f, 0.005f);
    // Constants are rounded to the nearest 1/65536: 0.27 x 65536 = 17694.72 becomes 17695, and
    // 0.35 gives 22937.6, so 22938. A value such as -0.5 is exact.
    EXPECT_EQ(q16(0.27), 17695 / 65536.0f);
    EXPECT_EQ(q16(0.35), 22938 / 65536.0f);
    EXPECT_EQ(q16(-0.5), -0.5f);
}

TEST(PlacementFields, SlopeAndSinkOnPlanes) {
    {
        Ground flat([](float, float) { return 12.0f; });
        EXPECT_FLOAT_EQ(ground_slope_factor(100, -40), 0.0f);
        // On flat ground there is no drop to make up for, so only the extra depth is left.
        EXPECT_FLOAT_EQ(ground_sink(100, -40, 12.0f, 1.5f, 0.3f), 0.3f);
    }
    {
        // A 45 degree plane rising along x: dx = 4 over the 4 m baseline.
        Ground plane([](float x, float) { return x; });
        // The factor is 1 minus the vertical part of the unit normal: (4, 4, 0) has length
        // sqrt(32), so 1 - 0.7071 = 0.2929. Flat ground gives 0.
        EXPECT_NEAR(ground_slope_factor(10, 10), 1.0f - 4.0f / std::sqrt(32.0f), 1e-5f);
        EXPECT_NEAR(ground_slope_factor(10, 10), 0.2929f, 1e-4f);
        // The lowest of the eight points lies r to the west; the base sinks by r plus extra.
        EXPECT_NEAR(ground_sink(10, 10, 10.0f, 2.0f, 0.25f), 2.25f, 1e-4f);
    }
}

TEST(PlacementFields, CoverImageEdgesAndFailures) {
    // The square is centred on x = 50 and reaches 100 m each way, so x runs from -50 to 150 and
    // each of the 4 columns is 50 m wide.
    terrain_frame = TerrainFrame{100, 50.0f, 0.0f};
    // A 4 x 4 RGB image: channel 0 = 10 x column, channel 1 = 10 x row.
    cover_image_release();
    cover_image.width = cover_image.height = 4;
    cover_image.channels = 3;
    // 4 x 4 texels of 3 bytes make 48.
    cover_image.pixels = (uint8_t*)malloc(48);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            cover_image.pixels[(j * 4 + i) * 3] = (uint8_t)(10 * i);
            cover_image.pixels[(j * 4 + i) * 3 + 1] = (uint8_t)(10 * j);
            cover_image.pixels[(j * 4 + i) * 3 + 2] = 0;
        }
    EXPECT_FLOAT_EQ(cover_density_sample(-500, 0, 0), 0.0f);           // west of the square: column 0
    EXPECT_FLOAT_EQ(cover_density_sample(900, 0, 0), 30.0f / 255.0f);  // east: the last column
    // z = 99 is in the last row, whose channel 1 is 30, and z = -99 is in row 0. Using channel 1
    // shows that rows follow z.
    EXPECT_FLOAT_EQ(cover_density_sample(50, 99, 1), 30.0f / 255.0f);
    EXPECT_FLOAT_EQ(cover_density_sample(50, -99, 1), 0.0f);
    EXPECT_FLOAT_EQ(cover_density_sample(50, 0, 7), 0.0f) << "a channel the image lacks";
    cover_image_release();
    EXPECT_FLOAT_EQ(cover_density_sample(50, 0, 0), 0.0f);
    EXPECT_FALSE(ground_is_open(50, 0)) << "no cover image and no photograph: never open";

    MapDef m;
    m.cover = "assets/usgs/no_such_cover.png";
    testing::internal::CaptureStdout();
    // A failed load must log the path and leave no pixels, the state in which sampling returns 0.
    cover_image_load(&m);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cover: cannot read assets/usgs/no_such_cover.png\n"), std::string::npos) << log;
    EXPECT_EQ(cover_image.pixels, nullptr);
}

TEST(PlacementFields, ForestDensityClearings) {
    Ground flat([](float, float) { return 100.0f; });
    maps_register();
    // No map is chosen, so the start point set below is what places the clearing.
    map_current = nullptr;
    world_start = WorldStart{1200.0f, 900.0f};
    EXPECT_FLOAT_EQ(forest_density(1200, 900, 100, 0), 0.0f) << "the start clearing";
    // From here the point is 400 m from the start, clear of the clearing. Height and slope are
    // then changed one at a time, and the last line shows that the same point does grow trees when
    // neither is out of range.
    EXPECT_FLOAT_EQ(forest_density(1600, 900, 600, 0), 0.0f) << "above 590 m";
    EXPECT_FLOAT_EQ(forest_density(1600, 900, 100, 0.6f), 0.0f) << "too steep";
    EXPECT_GT(forest_density(1600, 900, 100, 0), 0.0f);
}

TEST(PlacementDraws, SeedUnitAndPicks) {
    rnd_seed(7);
    // Repeats the generator by hand: 7 becomes 57351, then 1892583 after the last shift. The
    // remainder by 10000 is 2583, so the draw is 0.2583. Results are steps of 0.0001 and stay
    // below 1.
    uint32_t s = 7;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    EXPECT_FLOAT_EQ(seed_unit(), (float)((s & 0x7FFFFFFF) % 10000) / 10000.0f);
    struct Case {
        float pick;
        int variant;
        float factor;
    };
    // Picks sit on both sides of the bounds, which are inclusive: 0.27 is still variant 0 because
    // its bound rounds up to 17695/65536, slightly above 0.27. The bound for 0.78 rounds down, so
    // 0.78 itself already belongs to variant 4.
    const Case cases[] = {
        {0.0f, 0, 1.0f},          {0.27f, 0, 1.0f},          {0.2701f, 1, q16(1.1)}, {0.49f, 1, q16(1.1)},
        {0.4901f, 2, q16(0.85)},  {0.7799f, 3, q16(0.92)},  {0.78f, 4, q16(1.15)},     {0.9f, 4, q16(1.15)},   {0.9999f, 5, q16(1.25)},
    };
    for (const Case& c : cases) {
        // Starting from 0 makes a pick that never writes its factor fail the comparison below.
        float f = 0;
        EXPECT_EQ(conifer_pick(c.pick, &f), c.variant) << c.pick;
        EXPECT_EQ(f, c.factor) << c.pick;
    }
    // The bounds are 16.16 values: 0.78 lies above 51118/65536 and 0.18 above 11796/65536.
    EXPECT_EQ(boulder_pick(0.1799f), 0);
    EXPECT_EQ(boulder_pick(0.18f), 1);
    EXPECT_EQ(boulder_pick(0.85f), 5);
    EXPECT_EQ(stone_pick(0.25f), 0);
    EXPECT_EQ(stone_pick(0.76f), 3);
}

TEST(CampRing, ContainsAndFade) {
    camp_ring = CampRing{};
    EXPECT_EQ(camp_contains(0, 0, 100), 0) << "no camp chosen";
    EXPECT_FLOAT_EQ(camp_fade(0, 0, 1), 1.0f);
    camp_ring.has_camp = 1;
    // The camp's edge is at 14 m, and the third argument widens it: with 2 added, 15.9 is inside
    // and 16.0 is already outside.
    EXPECT_EQ(camp_contains(13.9f, 0, 0), 1);
    EXPECT_EQ(camp_contains(14.1f, 0, 0), 0);
    EXPECT_EQ(camp_contains(15.9f, 0, 2), 1);
    EXPECT_EQ(camp_contains(16.0f, 0, 2), 0);
    EXPECT_FLOAT_EQ(camp_fade(9, 0, 0), 0.0f);
    // The distance is taken along z here, as the fade depends on the radius and not on the axis.
    // The third argument raises the halfway value from 0.5 to 0.54 but leaves the full value at 1.
    EXPECT_FLOAT_EQ(camp_fade(0, 11.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(camp_fade(0, 11.5f, 1), 0.54f);
    EXPECT_FLOAT_EQ(camp_fade(13, 0, 1), 1.0f);
    // The ring is global, so it is cleared again for the tests that follow.
    camp_ring = CampRing{};
}

TEST(SeasonTint, Days) {
    maps_register();
    map_current = map_list[0];
    Layer grass{}, aspen{};
    struct Case {
        int day;
        float m;
    };
    // Ten days make a month and 120 a year: day 101 gives 100 / 10 = 10.0, and day 121 wraps round
    // to 0.
    for (Case c : {Case{1, 0.0f}, Case{2, 0.1f}, Case{101, 10.0f}, Case{120, 11.9f}, Case{121, 0.0f}})
        EXPECT_NEAR(season_month_of(c.day), c.m, 1e-5f) << c.day;

    // On day 1 the colours passed in come through unchanged, which makes this the reference for
    // the autumn values below.
    clock_day = 1;
    grass_season_tint(&grass, 1, 1, 1);
    aspen_season_tint(&aspen, 0.86f, 0.88f, 0.72f);
    EXPECT_FLOAT_EQ(grass.tint[0], 1.0f);
    EXPECT_FLOAT_EQ(aspen.tint[2], 0.72f);
    EXPECT_FLOAT_EQ(flower_season_brightness(), 1.0f);
    EXPECT_FLOAT_EQ(snow_line_season(), map_current->snow_line);

    clock_day = 101;
    grass_season_tint(&grass, 1, 1, 1);
    aspen_season_tint(&aspen, 0.86f, 0.88f, 0.72f);
    // Late in the year grass gains red and loses blue. With a base of 1 the results are the
    // season's factors themselves.
    EXPECT_NEAR(grass.tint[0], 1.45f, 1e-4f);
    EXPECT_NEAR(grass.tint[1], 0.98f, 1e-4f);
    EXPECT_NEAR(grass.tint[2], 0.6f, 1e-4f);
    EXPECT_NEAR(aspen.tint[0], 0.72f, 1e-4f);
    EXPECT_NEAR(aspen.tint[1], 0.5f, 1e-4f);
    EXPECT_NEAR(aspen.tint[2], 0.34f, 1e-4f);
    EXPECT_NEAR(flower_season_brightness(), 0.04f, 1e-4f);
    float s = map_current->snow_line;
    // The snow line falls from 0.4 of the map's value towards -150. At month 10 the ratio is 0.9,
    // and the curve gives 0.81 x 1.2 = 0.972 of the way.
    EXPECT_NEAR(snow_line_season(), 0.4f * s + (-150.0f - 0.4f * s) * smoothstep(8.2f, 10.2f, 10.0f), 0.05f);

    // The whole tint reaches what the draws read: the grass cards by their set-up order, the
    // aspens, and the grass-blade colours of the foliage programs.
    Layer g6[6] = {}, a4[4] = {};
    grass_layers.clear();
    aspen_layers.clear();
    // The lists hold pointers to these local layers, so they must be emptied before the arrays go
    // out of scope.
    for (Layer& l : g6) grass_layers.push_back(&l);
    for (Layer& l : a4) aspen_layers.push_back(&l);
    foliage_season_tint();
    // Base red 0.40 times the seasonal 1.45 gives 0.58.
    EXPECT_NEAR(g6[0].tint[0], 1.45f * 0.40f, 1e-3f) << "grass d";
    EXPECT_NEAR(g6[3].tint[1], 0.98f * 0.54f, 1e-3f) << "grass a";
    EXPECT_NEAR(a4[2].tint[1], 0.5f, 1e-4f);
    EXPECT_NEAR(blade_base_color[0], 0.105f, 1e-3f);
    EXPECT_NEAR(blade_tip_color[2], 0.08f, 1e-3f);
    EXPECT_NEAR(snow_line, snow_line_season(), 1e-3f);
    clock_day = 1;
    // The tint is worked out from the base colours each time and not from the last tint, so going
    // back to day 1 restores them exactly.
    foliage_season_tint();
    EXPECT_FLOAT_EQ(g6[5].tint[2], q16(0.40)) << "grass c back at its base";
    EXPECT_NEAR(blade_base_color[1], 0.06f, 1e-4f);
    grass_layers.clear();
    aspen_layers.clear();

    // A map without a snow line leaves the renderer's alone.
    MapDef flat;
    flat.snow_line = 0;
    map_current = &flat;
    // An arbitrary value that must survive the call.
    snow_line = 777.0f;
    foliage_season_tint();
    EXPECT_EQ(snow_line, 777.0f);
    clock_day = 1;
    // The current map points at a local object, so it is cleared before that object is destroyed.
    map_current = nullptr;
}
