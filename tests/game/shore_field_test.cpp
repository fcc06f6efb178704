// The shore-distance grid: on the generated maps, and on synthetic grounds whose distances are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "tests/support/ground.h"

namespace {

const float DIAG = 10.0f * 92681.0f / 65536.0f;

struct MapGuard {
    MapDef* before = map_current;
    ~MapGuard() { map_current = before; }
};

std::string build_logged() {
    testing::internal::CaptureStdout();
    shore_field_build();
    return testing::internal::GetCapturedStdout();
}

// Centre of cell i (or j) on a 960 m square round the origin: 10 m cells.
float centre(int i) { return -480.0f + ((float)i + 0.5f) * 10.0f; }

}  // namespace

TEST(ShoreField, GeneratedMapsReportTheirCoast) {
    MapGuard guard;
    if (map_list.empty()) maps_register();
    struct Case {
        const char* key;
        int cell;
    } cases[] = {{"tavrin", 85}, {"videz", 53}};
    for (const Case& c : cases) {
        MapDef* m = mapdef_find(c.key);
        ASSERT_TRUE(m) << c.key;
        std::vector<float> field;
        ASSERT_TRUE(tvtest::map_field_load(m, &field)) << c.key;
        height_field = field.data();
        terrain_frame = TerrainFrame{m->half, m->origin_x, m->origin_z};
        terrain_texel_scale = 0.0f;
        map_current = m;
        std::string out = build_logged();
        int land = -1, cells = 0, cell = 0, reach = -1;
        ASSERT_EQ(std::sscanf(out.c_str(),
                              "coast: %d of %d cells are land (%d m each); open water reaches %d m from the nearest shore",
                              &land, &cells, &cell, &reach),
                  4)
            << out;
        EXPECT_EQ(out.back(), '\n');
        EXPECT_GT(land, 0) << c.key;
        EXPECT_LT(land, 9216) << c.key;
        EXPECT_EQ(cells, 9216);
        EXPECT_EQ(cell, c.cell);
        EXPECT_GT(reach, 0);
        EXPECT_EQ(reach, (int)shore_max());
        EXPECT_FLOAT_EQ(shore_land_share(), (float)land / 9216.0f);
        // The trip starts on dry land; the square's corner is open sea, farther out beyond it.
        EXPECT_EQ(shore_distance(m->start_x, m->start_z), 0.0f) << c.key;
        const float corner_x = m->origin_x - (float)m->half + 1.0f, corner_z = m->origin_z - (float)m->half + 1.0f;
        EXPECT_GT(shore_distance(corner_x, corner_z), 0.0f) << c.key;
        EXPECT_GT(shore_distance(corner_x - 500.0f, corner_z), shore_distance(corner_x, corner_z));
        // No land cell carries a distance, and no sea cell is left unreached on an island map.
        for (int k = 0; k < SHORE_CELLS; ++k) {
            EXPECT_GE(shore_grid.d[k], 0.0f);
            EXPECT_LT(shore_grid.d[k], SHORE_FAR);
        }
        height_field = nullptr;
    }
}

TEST(ShoreField, ChamferDistancesFromOneLandCell) {
    MapGuard guard;
    MapDef def;
    def.sea = 0.0f;
    map_current = &def;
    // Only the centre of cell (48, 48), at (5, 5), is above the sea.
    tvtest::Ground g(480, 0.0f, 0.0f, [](float x, float z) { return std::hypot(x - 5.0f, z - 5.0f) < 3.0f ? 10.0f : -10.0f; });
    std::string out = build_logged();
    EXPECT_EQ(out, "coast: 1 of 9216 cells are land (10 m each); open water reaches 678 m from the nearest shore\n");
    struct Case {
        int i, j;
        float d;
    } cases[] = {
        {48, 48, 0.0f},           {49, 48, 10.0f},          {48, 40, 80.0f},
        {50, 49, 10.0f + DIAG},   {51, 51, 3.0f * DIAG},    {0, 0, 48.0f * DIAG},
        {95, 48, 470.0f},         {0, 95, 10.0f + 47.0f * DIAG},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(shore_distance(centre(c.i), centre(c.j)), c.d, 1e-3f) << c.i << "," << c.j;
        // Anywhere in the cell gives the cell's value.
        EXPECT_EQ(shore_distance(centre(c.i) + 4.9f, centre(c.j) - 4.9f), shore_distance(centre(c.i), centre(c.j)));
        EXPECT_NEAR(shore_distance_smooth(centre(c.i), centre(c.j)), c.d, 1e-3f);
    }
    // Between cell centres the smooth distance blends; on land it is 0.
    EXPECT_NEAR(shore_distance_smooth(centre(49) + 5.0f, centre(48)), 15.0f, 1e-3f);
    EXPECT_NEAR(shore_distance_smooth(centre(49) + 2.5f, centre(48) + 5.0f), 12.5f + (DIAG - 10.0f) * 0.5f, 1e-3f);
    EXPECT_EQ(shore_distance(5.0f, 5.0f), 0.0f);
    EXPECT_FALSE(shore_is_water(5.0f, 5.0f));
    EXPECT_TRUE(shore_is_water(15.0f, 5.0f));
    // Beyond the grid: the edge cell's value plus the way to its centre.
    EXPECT_NEAR(shore_distance(-580.0f, centre(48)), 480.0f + 105.0f, 1e-3f);
    EXPECT_NEAR(shore_distance(centre(48), 600.0f), 470.0f + 125.0f, 1e-3f);
    EXPECT_GT(shore_distance(-2000.0f, -2000.0f), shore_distance(-1000.0f, -1000.0f));
    EXPECT_EQ(shore_col(-480.0f), 0);
    EXPECT_EQ(shore_col(-480.5f), -1);
    EXPECT_EQ(shore_row(480.0f), 96);
    EXPECT_FLOAT_EQ(shore_col_centre(0), -475.0f);
    // The current rises over the last 45 m before the limit: (40 - (limit - 45)) / 45 at 40 m out.
    struct Current {
        float limit, f;
    } currents[] = {{85.0f, 0.0f}, {100.0f, 0.0f}, {62.5f, 0.5f}, {40.0f, 1.0f}, {10.0f, 1.0f}};
    for (const Current& c : currents)
        EXPECT_NEAR(shore_current_factor(centre(52), centre(48), c.limit), c.f, 1e-5f) << c.limit;
    EXPECT_FLOAT_EQ(shore_land_share(), 1.0f / 9216.0f);
}

TEST(ShoreField, WithoutLandOrMap) {
    MapGuard guard;
    MapDef def;
    def.sea = 0.0f;
    def.swim_r = 400.0f;
    def.isle_cx = 30.0f;
    def.isle_cz = 40.0f;
    map_current = &def;
    tvtest::Ground g(480, 0.0f, 0.0f, [](float, float) { return -10.0f; });
    EXPECT_EQ(build_logged(), "coast: 0 of 9216 cells are land (10 m each); open water reaches 0 m from the nearest shore\n");
    EXPECT_EQ(shore_distance(0.0f, 0.0f), 99999.0f);
    EXPECT_EQ(shore_max(), 0.0f);
    EXPECT_EQ(shore_land_share(), 0.0f);
    EXPECT_FLOAT_EQ(mapdef_swim_limit(), 400.0f);
    EXPECT_FLOAT_EQ(mapdef_boat_limit(), 400.0f * 170394.0f / 65536.0f);
    EXPECT_FLOAT_EQ(isle_distance(0.0f, 0.0f), 50.0f);
    // Without a current map nothing is rebuilt and the limits fall back.
    map_current = nullptr;
    tvtest::Ground land(480, 0.0f, 0.0f, [](float, float) { return 10.0f; });
    EXPECT_EQ(build_logged(), "");
    EXPECT_EQ(shore_distance(0.0f, 0.0f), 99999.0f);
    EXPECT_EQ(mapdef_swim_limit(), 9999.0f);
    EXPECT_EQ(mapdef_boat_limit(), 9999.0f);
    EXPECT_EQ(isle_distance(100.0f, 0.0f), 0.0f);
}
