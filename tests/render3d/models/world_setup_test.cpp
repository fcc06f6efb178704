// The world set-up on the generated maps, as the map switch builds it: the forest, the rocks, the
// tree index, the colliders and the switch's log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/quests/side_jobs.h"
#include "render3d/models/actor.h"
#include "game/trip/maps.h"
#include "render3d/models/forest.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/rocks.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/water.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

namespace {

// Returns the text from the first match of head up to the line's end, or to the end of the log
// when no newline follows. The match may start in the middle of a line. A missing head gives an
// empty string, which number_after turns into -1.
std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find(head);
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

// Skips as many characters as head has without comparing them, so the line must come from line_of
// with the same head. atoi stops at the first character that is not a digit: "trees: 3712 in 10
// layers" gives 3712.
int number_after(const std::string& line, const std::string& head) {
    return line.size() > head.size() ? atoi(line.c_str() + head.size()) : -1;
}

std::string switch_to(const char* key) {
    maps_register();
    model_kit_dir = "assets/kit";
    // Without this, asking for the map that is already current would return 1 without building or
    // printing anything, and the log would be empty.
    map_current = nullptr;  // as before the start-up's set-up: nothing of a map built yet
    testing::internal::CaptureStdout();
    int r = map_switch(key);
    std::string log = testing::internal::GetCapturedStdout();
    // A failed switch is recorded but the log is still returned, since a fatal assertion cannot be
    // used in a function that returns a value.
    EXPECT_EQ(r, 1) << log;
    return log;
}

// Lowest bilinear ground of the centre and eight points at radius r.
float footprint_low(float x, float z, float r) {
    float low = terrain_height_bilinear(x, z);
    for (int i = 0; i < 8; ++i) {
        // Steps of a quarter of pi, 45 degrees, so eight points close the circle.
        float a = i * 0.785398163f;
        low = std::min(low, terrain_height_bilinear(x + std::sin(a) * r, z + std::cos(a) * r));
    }
    return low;
}

// Joins the instances of the layers in order, for comparing two plantings. Only the first count
// instances of each layer are taken, as the array may be longer, and null layers are skipped.
std::vector<float> all_instances(const std::vector<Layer*>& ls) {
    std::vector<float> v;
    for (const Layer* l : ls)
        if (l) v.insert(v.end(), l->inst.begin(), l->inst.begin() + (ptrdiff_t)l->count * INST_FLOATS);
    return v;
}

}  // namespace

TEST(WorldTavrin, PlantedForestAndRocks) {
    std::string log = switch_to("tavrin");
    const MapDef* m = map_current;
    ASSERT_NE(m, nullptr);
    std::string trees = line_of(log, "trees: "), boulders = line_of(log, "boulders: "), stones = line_of(log, "stones: ");
    printf("%s\n%s\n%s\n", trees.c_str(), boulders.c_str(), stones.c_str());
    EXPECT_NE(trees.find(" in 10 layers, of which "), std::string::npos) << trees;
    EXPECT_GE(number_after(trees, "trees: "), 3700);
    EXPECT_GE(number_after(stones, "stones: "), 2900);
    EXPECT_GT(number_after(boulders, "boulders: "), 0);
    ASSERT_EQ(tree_layers.size(), 10u);
    ASSERT_TRUE(camp_ring.has_camp);

    // Clearances and bases.
    const float factors[6] = {1.0f, q16(1.1), q16(0.85), q16(0.92), q16(1.15), q16(1.25)};
    // Offenders are counted over all trees and each count is checked once after the loops, so a
    // broken rule gives one failure with its extent instead of one for each tree.
    int near_start = 0, near_camp = 0, floating = 0, unindexed = 0;
    for (size_t k = 0; k < tree_layers.size(); ++k) {
        const Layer* l = tree_layers[k];
        // The first six layers have their own size factor and the rest share 1.05. Dividing an
        // instance's scale by it gives the size its footprint is measured from.
        float factor = k < 6 ? factors[k] : q16(1.05);
        for (int i = 0; i < l->count; ++i) {
            // An instance is eight floats: x, y and z of its base, its scale at 3, and at 7 a
            // value that must be 1.
            const float* v = &l->inst[(size_t)i * 8];
            float ds = std::hypot(v[0] - m->start_x, v[2] - m->start_z);
            near_start += ds < 24.5f;
            near_camp += std::hypot(v[0] - camp_ring.x, v[2] - camp_ring.z) < 18.0f;
            // A base may not stand above the lowest ground under its footprint. In layer 1 a scale
            // of 2.2 gives 2.2 / 1.1 = 2 and a radius of 0.45 x 2 = 0.9 m. The 0.999 keeps the
            // samples just inside that radius, and 2 cm are allowed for rounding.
            floating += v[1] > footprint_low(v[0], v[2], q16(0.45) * v[3] / factor * 0.999f) + 0.02f;
            if (ds < 400.0f) {
                // Looking up a tree at its own position must lead back to the same layer and
                // instance. The test for t < 0 comes first, because a miss gives no row to read in
                // the table.
                int t = tree_nearest(v[0], v[2], 0.01f);
                unindexed += t < 0 || tree_table.layer[t] != (int)k || tree_table.inst[t] != i;
            }
            EXPECT_EQ(v[7], 1.0f);
        }
    }
    EXPECT_EQ(near_start, 0);
    EXPECT_EQ(near_camp, 0);
    EXPECT_EQ(floating, 0);
    EXPECT_EQ(unindexed, 0);
    // The lookups above cover trees within 400 m of the start; this count covers the whole forest.
    EXPECT_EQ(tree_table.count, number_after(trees, "trees: "));

    int rocks_floating = 0, in_camp = 0;
    // Pass 0 checks the boulders and pass 1 the stones, which have their own footprint, camp
    // distance and height over water.
    for (int b = 0; b < 2; ++b)
        for (const Layer* l : b ? stone_layers : boulder_layers)
            for (int i = 0; i < l->count; ++i) {
                const float* v = &l->inst[(size_t)i * 8];
                float r = (b ? q16(0.9) : q16(0.8)) * v[3] * 0.999f;
                rocks_floating += v[1] > footprint_low(v[0], v[2], r) + 0.02f;
                float dc = std::hypot(v[0] - camp_ring.x, v[2] - camp_ring.z);
                // A boulder's clearance grows with its scale: at scale 2 it must stay 16 + 1.5 x 2
                // = 19 m from the camp's centre, where a stone needs 15 m whatever its size.
                in_camp += dc < (b ? 15.0f : 16.0f + 1.5f * v[3]);
                // Measures the ground under the rock, not its base, against the water level at the
                // same spot.
                EXPECT_GE(terrain_height_bilinear(v[0], v[2]) - water_level_at(v[0], v[2]), b ? 0.05f : 0.3f);
            }
    EXPECT_EQ(rocks_floating, 0);
    EXPECT_EQ(in_camp, 0);
    // A zero radius finds nothing at the start, and 5000 m takes in every boulder of the map.
    EXPECT_EQ(boulders_within(m->start_x, m->start_z, 0), 0);
    EXPECT_EQ(boulders_within(m->start_x, m->start_z, 5000), number_after(boulders, "boulders: "));

    // Every tree and boulder became a collider, with room left in the table; the boulders of layer
    // "a" have a height span. The camp and the gatherables the world build lays out come after them,
    // each a column of every height.
    int expect = number_after(trees, "trees: ") + number_after(boulders, "boulders: ");
    EXPECT_LT(expect, COLLIDER_MAX);
    EXPECT_GT(collider_table.count, expect);
    for (int i = expect; i < collider_table.count; ++i) EXPECT_EQ(collider_table.ymin[i], -COLLIDER_COLUMN) << i;
    if (boulder_layers[0]->count > 0) {
        // Colliders are stored trees first, so the tree count is the index of the first boulder.
        int first = number_after(trees, "trees: ");
        const float* v = &boulder_layers[0]->inst[0];
        // At scale 2 the radius is 0.1 + 2 x 0.9 = 1.9 m; the span then runs from 1 m below the
        // base to 1.6 x 1.9 = 3.04 m above it.
        float c = q16(0.1) + v[3] * q16(0.9);
        EXPECT_FLOAT_EQ(collider_table.r[first], c);
        EXPECT_FLOAT_EQ(collider_table.ymin[first], v[1] - 1.0f);
        EXPECT_FLOAT_EQ(collider_table.ymax[first], v[1] + q16(1.6) * c);
    }

    // A second planting after other draws gives the same lines and the same trees and rocks.
    std::vector<float> t0 = all_instances(tree_layers), b0 = all_instances(boulder_layers),
                       s0 = all_instances(stone_layers);
    // Moves the generator to an unrelated state, so the repeat matches only if planting does not
    // depend on the draws made before it.
    rnd_seed(99);
    for (int i = 0; i < 1000; ++i) rnd_next();
    testing::internal::CaptureStdout();
    forest_plant();
    boulders_place();
    stones_place();
    std::string again = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line_of(again, "trees: "), trees);
    EXPECT_EQ(line_of(again, "boulders: "), boulders);
    EXPECT_EQ(line_of(again, "stones: "), stones);
    // Compared exactly, without a tolerance: every float of every instance must repeat.
    EXPECT_TRUE(all_instances(tree_layers) == t0);
    EXPECT_TRUE(all_instances(boulder_layers) == b0);
    EXPECT_TRUE(all_instances(stone_layers) == s0);
}

TEST(WorldSwitch, VidezUnknownAndCurrent) {
    // The hiker's and the lost hiker's actors survive, in that order, ahead of the new world's own;
    // any other actor goes.
    hiker_state.actor = actor_new(nullptr);
    // Nothing keeps this pointer, so it stands for the actors that the switch must drop from
    // between the two kept ones.
    actor_new(nullptr);
    lost_hiker_actor = actor_new(nullptr);
    std::string log = switch_to("videz");
    printf("%s", log.c_str());
    ASSERT_NE(actor_list, nullptr);
    // Checked fatally, because the next lines read the first two entries.
    ASSERT_GE(actor_list->size(), 2u);
    EXPECT_EQ((*actor_list)[0], hiker_state.actor);
    EXPECT_EQ((*actor_list)[1], lost_hiker_actor);
    EXPECT_EQ(hiker_state.water_plane, mapdef_reflect_level(map_current));
    EXPECT_EQ(hiker_state.x, map_current->start_x);
    EXPECT_NE(log.find("world: now Videz Valley (5120 m), "), std::string::npos) << log;
    EXPECT_NE(line_of(log, "world: now ").find(" colliders, " + std::to_string(thing_list.size()) + " things"),
              std::string::npos)
        << log;
    // The hiker's actor must not be listed a second time among the new world's.
    for (size_t i = 2; i < actor_list->size(); ++i) EXPECT_NE((*actor_list)[i], hiker_state.actor);
    EXPECT_EQ(map_current_id, "videz");
    // Half of the 5120 m side named in the log line.
    EXPECT_EQ(terrain_frame.half, 2560);
    EXPECT_EQ(water_bodies.count, map_current->lk_n + 1) << "the sea and every lake";
    EXPECT_EQ(snow_line, map_current->snow_line) << "on the first day the map's own snow line";
    EXPECT_EQ(world_start.x, map_current->start_x);
    // Taken before the two calls below, to show that neither of them rebuilds the world.
    int colliders = collider_table.count;
    const MapDef* cur = map_current;

    testing::internal::CaptureStdout();
    // An unknown key is refused with 0, while the current map's key counts as success. Both must
    // print nothing and leave the map and its colliders as they were.
    EXPECT_EQ(map_switch("nowhere"), 0);
    EXPECT_EQ(map_switch("videz"), 1);
    std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(map_current, cur);
    EXPECT_EQ(collider_table.count, colliders);
}
