/*
 * Exercises the registry of water bodies, which holds at most eight, and the single reflection
 * plane chosen from it. Bodies go in through water_body_add, water_body_set_only or a map, and the
 * tests then read back the indices, the plane and the clip answer. The registry, the plane and the
 * rectangle count are shared globals, so each test clears them when it ends.
 */
#include <gtest/gtest.h>

#include "game/trip/maps.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/water.h"

namespace {

TEST(WaterBodies, SeaFirstThenLakesAndTheNinthIsRefused) {
    water_bodies_clear();
    EXPECT_EQ(water_flag, 0);
    struct Body {
        float level, cx, cz, ex, ez;
        bool reflects;
        int index;
    } bodies[] = {
        {-213.0f, 0.0f, 0.0f, 20000.0f, 20000.0f, false, 0},  // the sea
        {-38.5f, 835.0f, -231.0f, 376.0f, 210.0f, true, 1},   // the reflecting lake
        {12.0f, -1134.0f, 1036.0f, 90.0f, 60.0f, true, 2},    // a second reflecting body: not the plane
        {3, 1, 1, 5, 5, false, 3},   {4, 2, 2, 5, 5, false, 4}, {5, 3, 3, 5, 5, false, 5},
        {6, 4, 4, 5, 5, false, 6},   {7, 5, 5, 5, 5, false, 7},
        {8, 6, 6, 5, 5, true, -1},  // ninth
    };
    // The last column is the expected return value. The ninth body gets -1 and leaves the count at
    // 8.
    for (const Body& b : bodies) EXPECT_EQ(water_body_add(b.level, b.cx, b.cz, b.ex, b.ez, b.reflects), b.index);
    EXPECT_EQ(water_bodies.count, 8);
    EXPECT_EQ(water_flag, 1);
    EXPECT_EQ(water_bodies.level[7], 7.0f);
    // The first reflecting body takes the plane. Body 2 reflects as well and keeps its flag, but
    // the plane stays at index 1.
    EXPECT_EQ(water_plane.index, 1);
    EXPECT_EQ(water_plane.level, -38.5f);
    EXPECT_EQ(water_plane.cx, 835.0f);
    EXPECT_EQ(water_plane.ez, 210.0f);
    EXPECT_EQ(water_bodies.reflects[2], 1);
    // Only the plane's ellipse may go unclipped, and only when it is the size of a sea.
    EXPECT_EQ(water_clip_ellipse(0), 1.0f);
    EXPECT_EQ(water_clip_ellipse(1), 1.0f);
    EXPECT_EQ(water_clip_ellipse(2), 1.0f);
    water_bodies_clear();
    EXPECT_EQ(water_bodies.count, 0);
    EXPECT_EQ(water_plane.index, -1);
    EXPECT_EQ(water_flag, 0);
    EXPECT_EQ(water_rects.count, -1);
}

TEST(WaterBodies, AReflectingSeaIsDrawnUnclipped) {
    water_bodies_clear();
    EXPECT_EQ(water_body_add(0.0f, 0.0f, 0.0f, 20000.0f, 20000.0f, true), 0);
    // Body 0 now passes both conditions: it is the plane, and its extents of 20000 exceed 10000.
    EXPECT_EQ(water_clip_ellipse(0), 0.0f);
    water_body_set_only(4.0f, 10.0f, 20.0f, 10000.0f, 300.0f);
    EXPECT_EQ(water_bodies.count, 1);
    EXPECT_EQ(water_plane.index, 0);
    EXPECT_EQ(water_plane.level, 4.0f);
    EXPECT_EQ(water_clip_ellipse(0), 1.0f);  // exactly 10 km is still clipped
    water_bodies_clear();
}

TEST(WaterBodies, ANewPlaneMakesTheRectanglesStale) {
    water_bodies_clear();
    // An arbitrary count standing for rectangles already worked out; -1 marks them stale.
    water_rects.count = 5;
    water_body_add(1.0f, 0.0f, 0.0f, 50.0f, 50.0f, false);
    EXPECT_EQ(water_rects.count, 5);
    water_body_add(1.0f, 0.0f, 0.0f, 50.0f, 50.0f, true);
    EXPECT_EQ(water_rects.count, -1);
    water_bodies_clear();
}

TEST(WaterBodies, EachMapRegistersItsSeaFirstAndItsReflectingBody) {
    maps_register();
    for (MapDef* m : map_list) {
        SCOPED_TRACE(m->key);
        int n = water_bodies_from_map(m);
        // One sea plus the map's lk_n lakes.
        EXPECT_EQ(n, m->lk_n + 1);
        EXPECT_EQ(water_bodies.ex[0], 20000.0f);
        EXPECT_EQ(water_bodies.cx[0], m->origin_x);
        EXPECT_EQ(water_bodies.level[0], m->sea);
        EXPECT_EQ(water_plane.index, m->reflect_body);
        EXPECT_EQ(water_plane.level, mapdef_reflect_level(m));
        EXPECT_EQ(water_clip_ellipse(0), m->reflect_body == 0 ? 0.0f : 1.0f);
    }
    // A null map registers nothing and reports zero bodies.
    EXPECT_EQ(water_bodies_from_map(nullptr), 0);
    water_bodies_clear();
}

}  // namespace
