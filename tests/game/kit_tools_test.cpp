// The hand tools and camp objects of the kits: each node at its true size, the tools small enough
// for the hand and the objects standing on the ground.
#include <gtest/gtest.h>

#include <string>

#include "render3d/models/gltf.h"

namespace {

const std::string kKit = std::string(TV_RUN_DIR) + "/assets/kit";

}  // namespace

TEST(KitTools, NodesAtTheirSize) {
    // Node, kit, bounding radius about the vertical axis and height (metres), and whether it stands
    // on the ground (tools are held about their grip instead).
    struct Want {
        const char* node;
        const char* kit;
        float rmin, rmax, hmin, hmax;
        bool ground;
    } wants[] = {
        {"rod", "town", 0.03f, 0.15f, 2.2f, 2.5f, false},       {"axe", "town", 0.1f, 0.2f, 0.7f, 0.85f, false},
        {"torch", "town", 0.02f, 0.08f, 0.55f, 0.7f, false},    {"flashlight", "town", 0.1f, 0.15f, 0.03f, 0.06f, false},
        {"radio", "town", 0.03f, 0.06f, 0.28f, 0.33f, false},   {"camera", "town", 0.05f, 0.09f, 0.06f, 0.1f, false},
        {"feed", "town", 0.2f, 0.3f, 0.01f, 0.06f, true},       {"lure", "town", 0.05f, 0.12f, 0.45f, 0.6f, true},
        {"trap", "town", 0.3f, 0.45f, 0.6f, 0.75f, true},       {"tarp", "town", 2.2f, 3.9f, 2.0f, 2.3f, true},
        {"bearbox", "town", 0.6f, 0.75f, 0.6f, 0.7f, true},     {"tarp", "camp", 2.6f, 3.2f, 0.5f, 0.75f, true},
    };
    for (const Want& w : wants) {
        Model* m = gltf_load(kKit + "/" + w.kit, std::string(w.kit) + ".gltf", w.node);
        ASSERT_NE(m, nullptr) << w.node;
        EXPECT_GE(m->radius, w.rmin) << w.node << " in " << w.kit;
        EXPECT_LE(m->radius, w.rmax) << w.node << " in " << w.kit;
        EXPECT_GE(m->height, w.hmin) << w.node << " in " << w.kit;
        EXPECT_LE(m->height, w.hmax) << w.node << " in " << w.kit;
        if (w.ground) {
            EXPECT_GE(m->ymin, -0.06f) << w.node << " stands on the ground";
        }
        for (const Prim* p : m->prims) EXPECT_NE(p->name, nullptr) << w.node << ": every primitive has a material";
    }
}
