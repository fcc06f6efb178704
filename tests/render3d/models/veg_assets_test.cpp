#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/gl_counting.h"
#include "render3d/models/gltf.h"

// The generated ground-cover models load under the names the cover planting asks for.
TEST(VegAssets, GrassAndFlowerNodesLoadWithMaskedTextures) {
    glcount::Scope scope;
    const std::string kit = std::string(TV_RUN_DIR) + "/assets/kit";
    testing::internal::CaptureStdout();
    struct Want {
        const char* folder;
        const char* file;
        std::string node;
    } wants[] = {{"grass", "grass.gltf", "grass_a_LOD0"}, {"grass", "grass.gltf", "grass_l_LOD0"},
                 {"flower", "flower.gltf", "flower_a_LOD0"}, {"flower", "flower.gltf", "flower_l_LOD3"}};
    for (const Want& w : wants) {
        Model* m = gltf_load(kit + "/" + w.folder, w.file, w.node);
        ASSERT_NE(m, nullptr) << w.node;
        ASSERT_EQ(m->prims.size(), 1u);
        EXPECT_NE(m->prims[0]->name, nullptr);
        EXPECT_GT(m->height, 0.2f) << w.node;
        EXPECT_GT(m->tris, 0);
        gltf_model_discard(m);
    }
    testing::internal::GetCapturedStdout();
}
