// Forest planting with parts of the model kit missing, on a flat test map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/tree_index.h"
#include "game/trip/maps.h"
#include "render3d/models/forest.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"
#include "support/tmpdir.h"

namespace {

struct FlatMap : ::testing::Test {
    std::vector<float> field;
    MapDef map;
    tvtest::TmpDir kit{"forestkit"};
    void SetUp() override {
        field.assign((size_t)TERRAIN_N * TERRAIN_N, 50.0f);
        height_field = field.data();
        terrain_frame = TerrainFrame{2048, 0.0f, 0.0f};
        terrain_texel_scale = 0.0f;
        map.key = "flat";
        map.sea = -100.0f;
        map.tree_x0 = 300;
        map.tree_x1 = 700;
        map.tree_z0 = 300;
        map.tree_z1 = 700;
        map_current = &map;
        world_start = WorldStart{0.0f, 0.0f};
        camp_ring = CampRing{};
        model_kit_dir = kit.path;
    }
    void TearDown() override {
        height_field = nullptr;
        map_current = nullptr;
        model_kit_dir = "assets/kit";
    }
    void copy(const char* folder) {
        std::filesystem::copy(std::string(TV_RUN_DIR) + "/assets/kit/" + folder, kit.path + "/" + folder);
    }
    std::string plant() {
        testing::internal::CaptureStdout();
        forest_plant();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(FlatMap, WithoutAspensSixLayersAndNoAspen) {
    copy("conifer");
    std::string log = plant();
    EXPECT_NE(log.find(" in 6 layers, of which 0 aspen\n"), std::string::npos) << log;
    EXPECT_EQ(tree_layers.size(), 6u);
    ASSERT_EQ(aspen_layers.size(), 4u);
    for (Layer* l : aspen_layers) EXPECT_EQ(l, nullptr);
    int n = 0;
    for (Layer* l : tree_layers) n += l->count;
    EXPECT_GT(n, 0);
    EXPECT_EQ(tree_table.count, n);
}

TEST_F(FlatMap, WithoutConifersNothingIsPlanted) {
    copy("aspen");
    // A previous map's index must not outlive its layers.
    tree_add(1, 1, 0, 0);
    std::string log = plant();
    EXPECT_EQ(log.find("trees: "), std::string::npos) << log;
    EXPECT_TRUE(tree_layers.empty());
    EXPECT_EQ(tree_table.count, 0);
}
