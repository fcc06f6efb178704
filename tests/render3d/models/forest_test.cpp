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
#include "runtime/rnd.h"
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

// The far stands of a fixed map are the same trees, in the same order, however the grid's rows are
// shared out to the workers that pick them: their count and a few of them, first to last, as the
// single pass over the grid placed them.
TEST_F(FlatMap, FarStandsAreTheTreesOfOnePassOverTheGrid) {
    copy("conifer");
    std::vector<uint8_t> forest((size_t)64 * 64 * 2, 0);
    for (size_t i = 0; i < forest.size(); i += 2) forest[i] = 255;  // forest everywhere, no open ground
    cover_image.pixels = forest.data();
    cover_image.width = cover_image.height = 64;
    cover_image.channels = 2;
    cover_image.path.clear();
    camp_ring.has_camp = true;  // a ring amid the grid takes its cells out
    camp_ring.x = 500.0f;
    camp_ring.z = 500.0f;
    std::string log = plant();
    cover_image.pixels = nullptr;
    cover_image.width = cover_image.height = cover_image.channels = 0;
    EXPECT_NE(log.find("trees: 2717 in the far stands"), std::string::npos) << log;
    ASSERT_EQ(forest_far_layers.size(), 6u);
    struct Tree {
        int layer, index;
        float x, z, scale;
    };
    const Tree trees[] = {
        {0, 0, 316.8546f, 300.2240f, 0.96066f},   {0, 375, 450.4286f, 496.7021f, 0.67723f},
        {0, 750, 704.6476f, 703.1524f, 1.05893f}, {1, 0, 347.2983f, 304.6543f, 0.74540f},
        {1, 276, 649.3483f, 499.9676f, 1.29908f}, {1, 552, 594.1022f, 705.6178f, 1.34344f},
        {2, 0, 308.4133f, 303.1003f, 0.66886f},   {2, 235, 314.8561f, 516.6136f, 0.89110f},
        {2, 469, 681.5763f, 703.8405f, 1.05580f}, {3, 0, 329.4154f, 303.8318f, 0.62395f},
        {3, 175, 389.2906f, 493.8062f, 1.11882f}, {3, 349, 667.6092f, 699.1736f, 1.16228f},
        {4, 0, 386.7496f, 305.7470f, 1.31996f},   {4, 177, 306.7382f, 511.4973f, 0.91279f},
        {4, 353, 694.4514f, 703.5416f, 1.14383f}, {5, 0, 409.4422f, 301.4266f, 1.54308f},
        {5, 119, 518.4273f, 497.4616f, 1.40045f}, {5, 238, 608.9982f, 702.4671f, 1.01487f},
    };
    for (const Tree& t : trees) {
        SCOPED_TRACE(testing::Message() << "layer " << t.layer << " tree " << t.index);
        const Layer* l = forest_far_layers[(size_t)t.layer];
        ASSERT_NE(l, nullptr);
        ASSERT_LT(t.index, l->count);
        const float* p = &l->inst[(size_t)t.index * INST_FLOATS];
        EXPECT_NEAR(p[0], t.x, 1e-3f);
        EXPECT_NEAR(p[2], t.z, 1e-3f);
        EXPECT_NEAR(p[3], t.scale, 1e-4f);
    }
    EXPECT_EQ(forest_far_layers[5]->count, 239);  // the last tree of the last layer is the last listed
}

// The planted forest is picked on a worker thread while its layers load: the same trees, in the same
// order, as one pass over the grid, and the draw state that pass leaves for the plantings after it. A
// cliff up past the tree line takes the grid's east half out.
TEST_F(FlatMap, PlantedForestIsTheTreesOfOnePassOverTheGrid) {
    copy("conifer");
    copy("aspen");
    for (size_t j = 0; j < (size_t)TERRAIN_N; ++j)
        for (size_t i = 2568; i < (size_t)TERRAIN_N; ++i) field[j * TERRAIN_N + i] = 650.0f;
    // Dense forest to the south, thinner to the north, open ground along the west.
    std::vector<uint8_t> cover((size_t)64 * 64 * 2, 0);
    for (size_t j = 0; j < 64; ++j)
        for (size_t i = 0; i < 64; ++i) {
            cover[(j * 64 + i) * 2] = j < 40 ? 255 : 150;
            cover[(j * 64 + i) * 2 + 1] = i < 38 ? 255 : 0;
        }
    cover_image.pixels = cover.data();
    cover_image.width = cover_image.height = 64;
    cover_image.channels = 2;
    cover_image.path.clear();
    std::string log = plant();
    cover_image.pixels = nullptr;
    cover_image.width = cover_image.height = cover_image.channels = 0;
    EXPECT_NE(log.find("trees: 93 in 10 layers, of which 9 aspen\n"), std::string::npos) << log;
    const int counts[10] = {29, 18, 12, 4, 15, 6, 4, 2, 2, 1};
    ASSERT_EQ(tree_layers.size(), 10u);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(tree_layers[k]->count, counts[k]) << "layer " << k;
    struct Tree {
        int layer, index;
        float x, y, z, scale;
    };
    const Tree trees[] = {
        {0, 0, 391.4467f, 49.7000f, 307.1700f, 1.10534f},
        {0, 14, 511.9148f, 49.7000f, 493.0583f, 1.03400f},
        {0, 28, 18.0000f, 49.7000f, -30.0000f, 1.50000f},
        {1, 0, 369.3293f, 49.7000f, 351.9232f, 1.33570f},
        {1, 9, 415.0875f, 49.7000f, 455.1877f, 1.37260f},
        {1, 17, 456.0562f, 49.7000f, 686.6190f, 1.01729f},
        {2, 0, 474.0067f, 49.7000f, 344.0738f, 0.87171f},
        {2, 6, 445.1932f, 49.7000f, 549.8738f, 0.54262f},
        {2, 11, 392.3250f, 49.7000f, 691.2968f, 1.05119f},
        {3, 0, 500.8935f, 49.7000f, 319.8953f, 0.80137f},
        {3, 2, 472.5608f, 49.7000f, 571.9567f, 0.82133f},
        {3, 3, 512.8882f, 49.7000f, 656.8597f, 1.14314f},
        {4, 0, 306.4583f, 49.7000f, 345.9210f, 0.99205f},
        {4, 7, 443.0768f, 49.7000f, 520.1273f, 0.98869f},
        {4, 14, 463.9305f, 49.7000f, 695.1683f, 0.92361f},
        {5, 0, 496.3987f, 49.7000f, 355.0732f, 1.43829f},
        {5, 3, 488.0407f, 49.7000f, 430.9305f, 1.41798f},
        {5, 5, 405.3247f, 49.7000f, 664.0433f, 1.27356f},
        {6, 0, 434.5815f, 49.8000f, 301.5577f, 1.16225f},
        {6, 2, 442.2758f, 49.8000f, 316.7737f, 1.19137f},
        {6, 3, 430.9515f, 49.8000f, 367.4010f, 0.96415f},
        {7, 0, 434.1667f, 49.8000f, 345.8925f, 1.12145f},
        {7, 1, 414.3120f, 49.8000f, 467.1307f, 1.31166f},
        {8, 0, 421.2045f, 49.8000f, 347.9955f, 0.95885f},
        {8, 1, 503.1855f, 49.8000f, 359.5537f, 1.33871f},
        {9, 0, 414.9570f, 49.8000f, 354.0413f, 0.89069f},
    };
    for (const Tree& t : trees) {
        SCOPED_TRACE(testing::Message() << "layer " << t.layer << " tree " << t.index);
        const Layer* l = tree_layers[(size_t)t.layer];
        ASSERT_LT(t.index, l->count);
        const float* p = &l->inst[(size_t)t.index * INST_FLOATS];
        EXPECT_NEAR(p[0], t.x, 1e-3f);
        EXPECT_NEAR(p[1], t.y, 1e-3f);
        EXPECT_NEAR(p[2], t.z, 1e-3f);
        EXPECT_NEAR(p[3], t.scale, 1e-4f);
    }
    EXPECT_EQ(rnd_state, 959519509u);
}
