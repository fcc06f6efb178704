#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"

namespace {

struct Colliders : ::testing::Test {
    void SetUp() override {
        terrain_frame = {4096, 0.0f, 0.0f};
        colliders_clear();
    }
    void TearDown() override { colliders_clear(); }
    static std::string build() {
        testing::internal::CaptureStdout();
        collider_grid_build();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(Colliders, BuildLogsTheCountAndIndexesByCell) {
    collider_add_column(0.5f, 0.5f, 1.0f);
    collider_add_column(-900.0f, 3000.0f, 1.0f);
    collider_add(-4095.0f, 4095.0f, 1.0f, 0.0f, 2.0f);
    EXPECT_EQ(build(), "colliders: 3\n");
    const ColliderTable& t = collider_table;
    EXPECT_EQ(t.n, 512);
    EXPECT_EQ(t.start[t.n * t.n], 3);
    // Cell k = cz * n + cx holds its colliders.
    int k = 256 * 512 + 256;
    ASSERT_EQ(t.start[k + 1] - t.start[k], 1);
    EXPECT_EQ(t.index[t.start[k]], 0);
    k = 511 * 512 + 0;
    ASSERT_EQ(t.start[k + 1] - t.start[k], 1);
    EXPECT_EQ(t.index[t.start[k]], 2);

    terrain_frame = {2560, 0.0f, 0.0f};
    colliders_clear();
    collider_add_column(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(build(), "colliders: 1\n");
    EXPECT_EQ(collider_table.n, 320);
}

TEST_F(Colliders, PushOut) {
    collider_add_column(10.0f, 20.0f, 0.5f);
    build();
    // Coincident centres push along +x by the sum of the radii.
    EXPECT_TRUE(collider_overlap(10.0f, 20.0f, 0.35f, 0.0f, 1.8f));
    EXPECT_FLOAT_EQ(collider_out[0], 10.85f);
    EXPECT_FLOAT_EQ(collider_out[1], 20.0f);
    // Pushed along the line of centres until the circles touch.
    EXPECT_TRUE(collider_overlap_column(10.0f, 20.6f, 0.35f));
    EXPECT_FLOAT_EQ(collider_out[0], 10.0f);
    EXPECT_FLOAT_EQ(collider_out[1], 20.85f);
    // Touching is not overlapping; a miss returns the point unchanged.
    EXPECT_FALSE(collider_overlap_column(11.0f, 20.0f, 0.5f));
    EXPECT_FALSE(collider_overlap_column(14.0f, 21.0f, 0.5f));
    EXPECT_EQ(collider_out[0], 14.0f);
    EXPECT_EQ(collider_out[1], 21.0f);
}

TEST_F(Colliders, HeightSpans) {
    collider_add(0.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // a rock
    build();
    struct Case {
        float ymin, ymax;
        bool hit;
    } cases[] = {{0.5f, 2.3f, true}, {1.0f, 2.8f, false}, {-1.8f, 0.0f, false}, {-0.5f, 0.01f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(collider_overlap(0.5f, 0.0f, 0.35f, c.ymin, c.ymax), c.hit) << c.ymin << ".." << c.ymax;
    // The span is ignored for the standing height.
    EXPECT_FLOAT_EQ(collider_floor(0.5f, 0.0f, 0.35f, 0.9f, 0.55f, -3.0f), 1.0f);
}

TEST_F(Colliders, FloorStepLimit) {
    const float y = 1.0f, step = 0.55f;
    collider_add(0.0f, 0.0f, 1.0f, 0.0f, y + step);           // exactly reachable
    collider_add(50.0f, 0.0f, 1.0f, 0.0f, y + step + 0.001f);  // 1 mm too high
    collider_add(100.0f, 0.0f, 1.0f, 0.0f, 0.5f);             // below the given floor
    build();
    EXPECT_EQ(collider_floor(0.0f, 0.0f, 0.35f, y, step, 0.8f), y + step);
    EXPECT_EQ(collider_floor(50.0f, 0.0f, 0.35f, y, step, 0.8f), 0.8f);
    EXPECT_EQ(collider_floor(100.0f, 0.0f, 0.35f, y, step, 0.8f), 0.8f);
    // Only colliders under the circle count.
    EXPECT_EQ(collider_floor(1.4f, 0.0f, 0.35f, y, step, 0.8f), 0.8f);
}

TEST_F(Colliders, SecondPassAndBlockReach) {
    // Pushed out of A (visited second) into B; the second pass pushes it out of B.
    collider_add_column(1.5f, -1.4f, 1.0f);  // B
    collider_add_column(0.0f, 0.0f, 1.0f);   // A
    build();
    EXPECT_TRUE(collider_overlap_column(0.2f, 0.0f, 0.5f));
    EXPECT_NEAR(collider_out[0], 1.5f, 1e-5);
    EXPECT_NEAR(collider_out[1], 0.1f, 1e-5);

    // A collider two cells away is never tested, however large; one cell away is.
    colliders_clear();
    collider_add_column(40.0f, 0.0f, 45.0f);
    build();
    EXPECT_FALSE(collider_overlap_column(0.5f, 0.0f, 0.35f));
    EXPECT_EQ(collider_floor(0.5f, 0.0f, 0.35f, 0.0f, 1e9f, -1.0f), -1.0f);
    collider_add_column(20.0f, 0.0f, 45.0f);
    build();
    EXPECT_TRUE(collider_overlap_column(0.5f, 0.0f, 0.35f));

    // Points outside the square use the edge cells.
    colliders_clear();
    collider_add_column(4090.0f, -4090.0f, 1500.0f);
    build();
    EXPECT_TRUE(collider_overlap_column(5000.0f, -5000.0f, 0.35f));
    EXPECT_FALSE(collider_overlap_column(NAN, 0.0f, 0.35f));
}

TEST_F(Colliders, QueriesWithoutABuildSeeEveryAdd) {
    EXPECT_FALSE(collider_overlap_column(0.0f, 0.0f, 0.35f));
    EXPECT_EQ(collider_floor(0.0f, 0.0f, 0.35f, 0.0f, 0.55f, 0.25f), 0.25f);
    collider_add(0.0f, 0.0f, 1.0f, 0.0f, 0.5f);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(collider_overlap_column(0.2f, 0.0f, 0.35f));
    EXPECT_EQ(collider_floor(0.0f, 0.0f, 0.35f, 0.0f, 0.55f, 0.25f), 0.5f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    build();
    collider_add_column(30.0f, 0.0f, 1.0f);
    EXPECT_TRUE(collider_overlap_column(30.0f, 0.5f, 0.35f));
    // A moved collider is found at its new place.
    collider_set(1, 60.0f, 0.0f, 1.0f, -COLLIDER_COLUMN, COLLIDER_COLUMN);
    EXPECT_FALSE(collider_overlap_column(30.0f, 0.5f, 0.35f));
    EXPECT_TRUE(collider_overlap_column(60.0f, 0.5f, 0.35f));
}

TEST_F(Colliders, PathClear) {
    collider_add_column(50.0f, 0.0f, 1.0f);
    build();
    EXPECT_EQ(collider_path_clear(0.0f, 0.0f, 60.0f, 0.0f, 0.35f), 0);  // t = 5/6 lands on it
    EXPECT_EQ(collider_path_clear(0.0f, 3.0f, 60.0f, 3.0f, 0.35f), 1);
    EXPECT_EQ(collider_path_clear(0.0f, 0.0f, 45.0f, 0.0f, 0.35f), 1);  // samples 7.5 m apart miss it
}

TEST_F(Colliders, AddsPastTheCapAreDroppedWithOneLine) {
    for (int i = 0; i < COLLIDER_MAX; ++i) collider_add_column((float)(i % 500) * 16.0f - 4000.0f, (float)(i / 500), 0.3f);
    testing::internal::CaptureStdout();
    collider_add_column(0.0f, 0.0f, 1.0f);
    collider_add_column(1.0f, 0.0f, 1.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(collider_table.count, COLLIDER_MAX);
    EXPECT_EQ(out, "colliders: table full at 120000, further adds dropped\n");
    EXPECT_EQ(build(), "colliders: 120000\n");
    EXPECT_EQ(collider_table.start[collider_table.n * collider_table.n], COLLIDER_MAX);
    // The message returns after a clear.
    colliders_clear();
    EXPECT_EQ(collider_table.count, 0);
    EXPECT_FALSE(collider_overlap_column(-4000.0f, 0.0f, 0.35f));
}
