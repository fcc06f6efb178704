// Grass without a GPU: the blade mesh, blade counts, the tile rings of the batched path, the
// batched draws, and the start-up choice of the draw path on a Vulkan device that only records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/grass.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

namespace {

TEST(GrassBlade, FourLevelsMakeATaperedCurvedBlade) {
    float v[8 * 5];
    uint32_t ix[18];
    ASSERT_TRUE(grass_blade_geometry(4, v, 8, ix, 18));
    // Root: full width at height 0; tip: 0.12 wide, 1 up and 0.28 off in +z.
    EXPECT_FLOAT_EQ(v[0], -0.5f);
    EXPECT_FLOAT_EQ(v[5], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[35], 0.06f);
    EXPECT_FLOAT_EQ(v[36], 1.0f);
    EXPECT_FLOAT_EQ(v[37], 0.28f);
    EXPECT_FLOAT_EQ(v[38], 1.0f);
    EXPECT_FLOAT_EQ(v[39], 1.0f);
    // Level 1 (t = 1/3): width 1 - t^2.5, depth 0.28 t^2, texture row t.
    const float t = 1.0f / 3.0f, w = 1.0f - std::pow(t, 2.5f);
    EXPECT_NEAR(v[10], -0.5f * w, 1e-6);
    EXPECT_NEAR(v[12], 0.28f * t * t, 1e-6);
    EXPECT_NEAR(v[14], t, 1e-6);
    const uint32_t want[18] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(ix[i], want[i]) << i;
}

TEST(GrassBlade, RejectsTooFewLevelsAndShortArrays) {
    float v[40];
    uint32_t ix[18];
    EXPECT_FALSE(grass_blade_geometry(1, v, 8, ix, 18));
    EXPECT_FALSE(grass_blade_geometry(4, v, 7, ix, 18));
    EXPECT_FALSE(grass_blade_geometry(4, v, 8, ix, 17));
}

// Start-up values of the grass state, as every test here expects them.
void grass_defaults() {
    grass_s0 = 7209.0f / 65536.0f;
    grass_d0 = 45.0f;
    grass_radius = 1600.0f;
    grass_on = true;
}

TEST(GrassCounts, BladesPerCellFallWithDistance) {
    grass_defaults();
    EXPECT_EQ(grass_blades_per_cell(0.0f), 21157);
    EXPECT_EQ(grass_blades_per_cell(45.0f), 5290);
    // The coarsest quality spaces blades 0.2 m at the camera.
    grass_quality_apply(1, true);
    EXPECT_EQ(grass_blades_per_cell(0.0f), 6401);
    grass_defaults();
}

TEST(GrassCounts, QualityLevels) {
    struct Case {
        int level;
        bool built;
        bool on;
        float s0, radius;
    };
    const Case cases[] = {
        {0, true, false, 7209.0f / 65536.0f, 1600.0f},  {1, true, true, 13107.0f / 65536.0f, 420.0f},
        {2, true, true, 9503.0f / 65536.0f, 900.0f},    {3, true, true, 7209.0f / 65536.0f, 1600.0f},
        {7, true, true, 7209.0f / 65536.0f, 1600.0f},   {1, false, true, 7209.0f / 65536.0f, 1600.0f},
    };
    for (const Case& c : cases) {
        grass_defaults();
        grass_on = c.level != 0 ? false : true;
        grass_d0 = 60.0f;
        grass_quality_apply(c.level, c.built);
        EXPECT_EQ(grass_on, c.on) << c.level;
        EXPECT_EQ(grass_s0, c.s0) << c.level;
        EXPECT_EQ(grass_radius, c.radius) << c.level;
        if (c.level != 0 && c.built) {
            EXPECT_EQ(grass_d0, 45.0f) << c.level;
        }
    }
    grass_defaults();
}

// The batched path's arrays, without any device: selection only records commands and tiles.
class GrassRings : public ::testing::Test {
protected:
    std::vector<GrassCmd> cmds = std::vector<GrassCmd>(GRASS_MAX_TILES);
    std::vector<GrassTile> tiles = std::vector<GrassTile>(GRASS_MAX_TILES);
    GrassGroup groups[4];
    void SetUp() override {
        grass_defaults();
        grass_tiled = true;
        grass_cmds = cmds.data();
        grass_tiles = tiles.data();
        grass_groups = groups;
        camera_matrices.planes = nullptr;  // no frustum yet: every tile is in view
        begin();
    }
    void TearDown() override {
        grass_tiled = false;
        grass_cmds = nullptr;
        grass_tiles = nullptr;
        grass_groups = nullptr;
        grass_tile_count = grass_group_count = 0;
    }
    void begin() { grass_tile_count = grass_group_count = 0; }
    void camera_at(float x, float z) { camera_state.position = Vec3{x, 2.0f, z}; }
    int find_tile(float x, float z) const {
        for (int i = 0; i < grass_tile_count; ++i)
            if (tiles[i].x == x && tiles[i].z == z) return i;
        return -1;
    }
};

TEST_F(GrassRings, SecondRingStartsAtCentresThreeHundredMetresAway) {
    // The 64 m tile with its corner at (0, 0) has its centre at (32, 32).
    camera_at(32.0f, 32.0f - 299.0f);
    grass_tiles_select(64, 300.0f, 1200.0f);
    EXPECT_EQ(find_tile(0.0f, 0.0f), -1);
    begin();
    camera_at(32.0f, 32.0f - 300.0f);
    grass_tiles_select(64, 300.0f, 1200.0f);
    EXPECT_GE(find_tile(0.0f, 0.0f), 0);
}

TEST_F(GrassRings, FirstRingEndsWhereTheNearestDistanceReachesItsOuterRadius) {
    // Centre (8, 8); half-diagonal 11.36 m: the nearest distance is exactly 300 m.
    camera_at(8.0f, 8.0f - 311.36f);
    grass_tiles_select(16, 0.0f, 300.0f);
    EXPECT_EQ(find_tile(0.0f, 0.0f), -1);
    begin();
    camera_at(8.0f, 8.0f - 311.0f);
    grass_tiles_select(16, 0.0f, 300.0f);
    EXPECT_GE(find_tile(0.0f, 0.0f), 0);
}

TEST_F(GrassRings, TileRecordsAndCommandsCarryBladeCounts) {
    camera_at(5.0f, 5.0f);
    grass_tiles_select(16, 0.0f, 300.0f);
    const int near = find_tile(0.0f, 0.0f);
    ASSERT_GE(near, 0);
    EXPECT_EQ(cmds[near].instance_count, 21157u);
    EXPECT_EQ(tiles[near].per_cell, 21157.0f);
    EXPECT_EQ(cmds[near].index_count, 18u);
    EXPECT_EQ(cmds[near].first_index, 0u);
    EXPECT_EQ(cmds[near].vertex_offset, 0);
    // Tile (48, 0)..(64, 16) centre (56, 8) lies 51.0 m away: nearest 39.64 m.
    const int mid = find_tile(48.0f, 0.0f);
    ASSERT_GE(mid, 0);
    EXPECT_EQ((int)cmds[mid].instance_count, grass_blades_per_cell(std::sqrt(51.0f * 51.0f + 3.0f * 3.0f) - 11.36f));
    // A tile's instance numbers start at its place in its batch of 256, in the high 16 bits.
    for (int i = 0; i < grass_tile_count; ++i) ASSERT_EQ(cmds[i].first_instance, (uint32_t)(i % 256) * 65536u) << i;
    EXPECT_GT(grass_tile_count, 256);
}

TEST_F(GrassRings, CoarseRingsHoldSixteenAndFourCellsAndNumberTheirTilesFromTheirGroup) {
    camera_at(0.0f, 0.0f);
    grass_tiles_select(16, 0.0f, 300.0f);
    const int first_ring = grass_tile_count;
    grass_tiles_select(64, 300.0f, 1200.0f);
    ASSERT_EQ(grass_group_count, 2);
    EXPECT_EQ(groups[0].first, 0);
    EXPECT_EQ(groups[0].cells, 1);
    EXPECT_EQ(groups[1].first, first_ring);
    EXPECT_EQ(groups[1].cells, 4);
    ASSERT_GT(grass_tile_count, first_ring);
    EXPECT_EQ(cmds[first_ring].first_instance, 0u);
    // 16 cells of a 64 m tile: the command counts all of them.
    const GrassTile& t = tiles[first_ring];
    EXPECT_EQ(cmds[first_ring].instance_count, (uint32_t)(16 * (int)t.per_cell));
}

TEST_F(GrassRings, EachRingComesNearestTileFirst) {
    // Near blades drawn first hide the ones behind them before those are shaded.
    camera_at(3.0f, -7.0f);
    grass_tiles_select(16, 0.0f, 300.0f);
    const int first_ring = grass_tile_count;
    grass_tiles_select(64, 300.0f, 1200.0f);
    ASSERT_GT(first_ring, 1);
    ASSERT_GT(grass_tile_count, first_ring + 1);
    auto centre_distance = [](const GrassTile& t, float half) {
        return std::hypot(t.x + half - 3.0f, t.z + half + 7.0f);
    };
    for (int i = 1; i < grass_tile_count; ++i) {
        if (i == first_ring) continue;
        const float half = i < first_ring ? 8.0f : 32.0f;
        EXPECT_LE(centre_distance(tiles[i - 1], half), centre_distance(tiles[i], half) + 1e-3f) << i;
    }
    EXPECT_EQ(find_tile(0.0f, -16.0f), 0);
}

TEST_F(GrassRings, LowQualityLeavesTheThirdRingEmpty) {
    grass_quality_apply(1, true);
    camera_at(0.0f, 0.0f);
    grass_tiles_select(64, 300.0f, 1200.0f);
    float far = 0.0f;
    for (int i = 0; i < grass_tile_count; ++i)
        far = std::fmax(far, std::hypot(tiles[i].x + 32.0f, tiles[i].z + 32.0f));
    EXPECT_GT(far, 1150.0f);
    const int second = grass_tile_count;
    grass_tiles_select(256, 1200.0f, grass_radius);
    EXPECT_EQ(grass_tile_count, second);
    EXPECT_EQ(grass_group_count, 2);
}

TEST_F(GrassRings, TilesBeyondTheTableAreDropped) {
    // 16 m tiles out to 1600 m are far more than the table holds.
    camera_at(0.0f, 0.0f);
    grass_tiles_select(16, 0.0f, 1600.0f);
    EXPECT_EQ(grass_tile_count, GRASS_MAX_TILES);
    grass_tiles_select(64, 1600.0f, 3000.0f);
    EXPECT_EQ(grass_tile_count, GRASS_MAX_TILES);
}

// A Vulkan backend that only records: programs come back 0, draws do nothing.
class GrassVulkan : public ::testing::Test {
protected:
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    void SetUp() override {
        r3d_dev_state = -1;
        gpu_backend = 2;
        gvk_multi_draw = gvk_mesh_shaders = 1;
        grass_tiled = false;
        grass_mesh_wanted = false;
        grass_prog = grass_mesh_prog = 0;
        grass_on = true;
        grass_dbg = 0;
    }
    void TearDown() override {
        gpu_backend = 0;
        gvk_multi_draw = gvk_mesh_shaders = 0;
        grass_tiled = false;
        grass_mesh_wanted = false;
        grass_defaults();
        r3d_dev_state = -1;
    }
};

TEST_F(GrassVulkan, MultiDrawDevicesBatchTilesUnlessTheDeveloperAsksForTiles) {
    grass_init();
    EXPECT_TRUE(grass_tiled);
    ASSERT_NE(grass_cmds, nullptr);
    ASSERT_NE(grass_tiles, nullptr);
    ASSERT_NE(grass_tile_stage, nullptr);
    ASSERT_NE(grass_groups, nullptr);
    {
        tvtest::EnvGuard tiles{"R3D_GRASS_TILES", "0"};
        grass_init();
        EXPECT_FALSE(grass_tiled);
    }
    gvk_multi_draw = 0;
    grass_init();
    EXPECT_FALSE(grass_tiled);
}

TEST_F(GrassVulkan, MeshShaderGrassNeedsTheBatchedPathAndItsProgram) {
    grass_init();
    grass_mesh_set(true);
    EXPECT_TRUE(grass_mesh_wanted);
    // This device builds no programs, so there is no mesh program to draw with.
    EXPECT_FALSE(grass_mesh_on());
    grass_mesh_prog = 7;
    EXPECT_TRUE(grass_mesh_on());
    grass_tiled = false;
    EXPECT_FALSE(grass_mesh_on());
    grass_tiled = true;
    {
        tvtest::EnvGuard m{"R3D_MESH_GRASS", "0"};
        grass_mesh_set(true);
        EXPECT_FALSE(grass_mesh_on());
    }
    {
        tvtest::EnvGuard m{"R3D_MESH_GRASS", "2"};
        grass_mesh_set(false);
        EXPECT_TRUE(grass_mesh_on());
    }
    gvk_mesh_shaders = 0;
    EXPECT_FALSE(grass_mesh_on());
}

TEST_F(GrassVulkan, DeveloperSwitchesHoldUntilTheQualityIsApplied) {
    tvtest::EnvGuard nob{"R3D_NOBLADES", "0"};
    tvtest::EnvGuard r{"R3D_GRASS_R", "700m"};
    tvtest::EnvGuard dbg{"R3D_GRASS_DBG", "3"};
    grass_init();
    EXPECT_FALSE(grass_on);
    EXPECT_EQ(grass_radius, 700.0f);
    EXPECT_EQ(grass_dbg, 3);
    grass_quality_apply(2, true);
    EXPECT_TRUE(grass_on);
    EXPECT_EQ(grass_radius, 900.0f);
}

TEST_F(GrassVulkan, SwitchesCountOnlyInDeveloperMode) {
    tvtest::EnvGuard off{"R3D_DEV", "0"};
    tvtest::EnvGuard nob{"R3D_NOBLADES", "1"};
    tvtest::EnvGuard tiles{"R3D_GRASS_TILES", "1"};
    r3d_dev_state = -1;
    grass_init();
    EXPECT_TRUE(grass_on);
    EXPECT_TRUE(grass_tiled);
}

TEST_F(GrassVulkan, BatchesOfAtMost256TilesPerGroup) {
    grass_init();
    ASSERT_TRUE(grass_tiled);
    grass_prog = 1;
    grass_tile_draws = 0;
    grass_tile_count = 600;
    grass_group_count = 3;
    grass_groups[0] = GrassGroup{0, 1};
    grass_groups[1] = GrassGroup{300, 4};  // 300 tiles before it: two batches
    grass_groups[2] = GrassGroup{300, 16};  // an empty group draws nothing
    for (int i = 0; i < 600; ++i) grass_tiles[i] = GrassTile{(float)i, 0.0f, 10.0f, 0.0f};
    grass_tiles_upload();
    // 300 = 256 + 44 in the first group, then 300 again in the last.
    EXPECT_EQ(grass_tile_draws, 4);
    // The stage holds the last batch's records.
    EXPECT_EQ(grass_tile_stage[0].x, 556.0f);
    // Mesh path: one task draw per tile that has blades.
    grass_mesh_prog = 9;
    grass_mesh_set(true);
    ASSERT_TRUE(grass_mesh_on());
    grass_tiles[5].per_cell = 0.0f;
    grass_tile_draws = 0;
    grass_tiles_upload();
    EXPECT_EQ(grass_tile_draws, 599);
    grass_tile_count = 0;
    grass_tile_draws = 0;
    grass_tiles_upload();
    EXPECT_EQ(grass_tile_draws, 0);
}

}  // namespace
