// The generated birds: the jay, the raven and the eagle at their size with the five joints the bird
// poses turn, the same bytes on a second run, and the validators content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render3d/models/gltf.h"
#include "render3d/models/skin.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

namespace {

const std::string kBirds = std::string(TV_RUN_DIR) + "/assets/kit/birds";

}  // namespace

TEST(BirdKit, BirdsStandAtTheirSizeWithTheirJoints) {
    // Node; half the wingspan (the radius about the vertical axis, wings spread in the bind pose) and
    // the perched height, metres.
    struct Want {
        const char* node;
        float rmin, rmax, hmin, hmax;
    } wants[] = {
        {"jay", 0.18f, 0.3f, 0.15f, 0.3f},
        {"raven", 0.5f, 0.75f, 0.3f, 0.5f},
        {"eagle", 0.9f, 1.25f, 0.45f, 0.75f},
    };
    for (const Want& w : wants) {
        Model* m = gltf_load(kBirds, "birds.gltf", w.node);
        ASSERT_NE(m, nullptr) << w.node;
        EXPECT_GE(m->radius, w.rmin) << w.node;
        EXPECT_LE(m->radius, w.rmax) << w.node;
        EXPECT_GE(m->height, w.hmin) << w.node;
        EXPECT_LE(m->height, w.hmax) << w.node;
        EXPECT_GE(m->ymin, -0.01f) << w.node << " stands on the ground";
        ASSERT_NE(m->skin, nullptr) << w.node;
        EXPECT_EQ(m->skin->n_joints, 5) << w.node;
        for (const char* j : {"body", "head", "tail", "wing_l", "wing_r"})
            EXPECT_GE(skin_node_index(m->skin, j), 0) << w.node << " " << j;
    }
}

TEST(BirdKit, GeneratorRepeatsAndValidatorsAccept) {
    tvtest::TmpDir dir("birdkit");
    const std::string cmd = std::string(TV_BINARY_DIR) + "/tools/assetgen " + dir.path + " animals >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    const std::string sub = dir.path + "/assets/kit/birds";
    int files = 0;
    for (const std::string& f : dir_list(sub)) {
        std::string a, b;
        ASSERT_TRUE(file_read_all(sub + "/" + f, &a)) << f;
        if (!file_read_all(kBirds + "/" + f, &b)) continue;
        EXPECT_TRUE(a == b) << f << " differs between two runs";
        ++files;
    }
    EXPECT_EQ(files, 3);
    if (system("command -v pngcheck >/dev/null 2>&1") == 0) {
        EXPECT_EQ(system(("pngcheck -q " + sub + "/birds.png >/dev/null").c_str()), 0);
    }
    const std::string node = "NODE_PATH=\"$(npm root -g 2>/dev/null)\" node ";
    if (system((node + "-e \"require('gltf-validator')\" >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "gltf-validator is not installed";
    EXPECT_EQ(system((node + TV_SOURCE_DIR + "/tools/gltf_validate.js " + sub + "/birds.gltf").c_str()), 0);
}
