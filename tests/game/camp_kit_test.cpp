// The generated camp kit and the town kit's camp pieces: every node the camp asks for, at its size,
// the same bytes on a second run, and the ecosystem's validators content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render3d/models/gltf.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

namespace {

// Two sets of kits are exercised here. The first test loads nodes from the kits already standing
// under the run directory; the second has the generator write a fresh set into a temporary
// directory, compares it with these files byte for byte, then hands the fresh set to the external
// validators.
const std::string kKit = std::string(TV_RUN_DIR) + "/assets/kit";

}  // namespace

TEST(CampKit, NodesStandAtTheirSize) {
    // Node, kit, and the bounding radius about the vertical axis and the height each must fall within
    // (metres).
    struct Want {
        const char* node;
        const char* kit;
        float rmin, rmax, hmin, hmax;
    } wants[] = {
        {"firering", "camp", 0.8f, 1.2f, 0.2f, 0.5f},  {"flame", "camp", 0.2f, 0.4f, 0.6f, 0.9f},
        {"log", "camp", 0.75f, 0.9f, 0.35f, 0.5f},     {"sign", "camp", 0.4f, 0.6f, 1.8f, 2.1f},
        {"branch", "camp", 0.6f, 1.0f, 0.05f, 0.15f},  {"bush", "camp", 0.5f, 1.1f, 0.8f, 1.2f},
        {"crate", "town", 0.4f, 0.6f, 0.5f, 0.7f},     {"workbench", "town", 0.8f, 1.0f, 0.8f, 0.95f},
        {"flatstone", "town", 0.4f, 0.7f, 0.1f, 0.2f}, {"chair", "town", 0.25f, 0.45f, 0.85f, 1.0f},
        {"pot", "town", 0.2f, 0.32f, 0.4f, 0.5f},     {"smoker", "town", 0.3f, 0.45f, 1.1f, 1.3f},
    };
    for (const Want& w : wants) {
        Model* m = gltf_load(kKit + "/" + w.kit, std::string(w.kit) + ".gltf", w.node);
        // Stops the whole test at the first node that fails to load, because the checks below
        // dereference the model.
        ASSERT_NE(m, nullptr) << w.node;
        EXPECT_GE(m->radius, w.rmin) << w.node;
        EXPECT_LE(m->radius, w.rmax) << w.node;
        EXPECT_GE(m->height, w.hmin) << w.node;
        EXPECT_LE(m->height, w.hmax) << w.node;
        EXPECT_GE(m->ymin, -0.06f) << w.node << " stands on the ground";
        // The name is what game code can match on; the tent's tint, for one, depends on finding
        // the primitive named camp_fly.
        for (const Prim* p : m->prims) EXPECT_NE(p->name, nullptr) << w.node << ": every primitive has a material";
    }
}

TEST(CampKit, GeneratorRepeatsAndValidatorsAccept) {
    tvtest::TmpDir dir("campkit");
    const std::string cmd = std::string(TV_BINARY_DIR) + "/tools/assetgen " + dir.path + " kits >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    int files = 0;
    for (const char* folder : {"camp", "town"}) {
        const std::string sub = std::string("/assets/kit/") + folder;
        for (const std::string& f : dir_list(dir.path + sub)) {
            std::string a, b;
            ASSERT_TRUE(file_read_all(dir.path + sub + "/" + f, &a)) << f;
            // A file with no counterpart in the run directory is passed over without failing and
            // without being counted, so the floor of 10 below is what keeps an empty comparison
            // from passing.
            if (!file_read_all(kKit + "/" + folder + "/" + f, &b)) continue;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' raw bytes.
            EXPECT_TRUE(a == b) << f << " differs between two runs";
            ++files;
        }
    }
    EXPECT_GE(files, 10);
    if (system("command -v pngcheck >/dev/null 2>&1") == 0) {
        for (const char* folder : {"camp", "town"}) {
            EXPECT_EQ(system(("pngcheck -q " + dir.path + "/assets/kit/" + folder + "/*.png >/dev/null").c_str()), 0);
        }
    }
    const std::string node = "NODE_PATH=\"$(npm root -g 2>/dev/null)\" node ";
    // The skip returns from the test, so it has to follow the comparisons and the pngcheck pass;
    // failures recorded before it still count.
    if (system((node + "-e \"require('gltf-validator')\" >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "gltf-validator is not installed";
    for (const char* folder : {"camp", "town"}) {
        const std::string c = node + TV_SOURCE_DIR + "/tools/gltf_validate.js " + dir.path + "/assets/kit/" + folder +
                              "/" + folder + ".gltf";
        EXPECT_EQ(system(c.c_str()), 0) << folder;
    }
}
