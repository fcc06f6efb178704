/*
 * Checks how water is cut into wet rectangles and how those decide whether the reflection is
 * drawn, on the CPU with made-up ground. Ground::make fills the height field, water_body_add
 * places a body, and the rectangles are then built, either directly by water_rects_build or in the
 * course of water_reflection_test. Ground, bodies, rectangles and camera are globals, so the
 * fixture resets them around each test, and the ground must be in place before the rectangles are
 * built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/water.h"
#include "runtime/devswitch.h"
#include "tests/support/tmpdir.h"

namespace {

// A height field filled from a function of world x, z over the given terrain square.
struct Ground {
    // One buffer serves all the tests and lives as long as the process, since height_field only
    // points into it. Each make overwrites the ground before it.
    static std::vector<float>& store() {
        static std::vector<float> f((size_t)TERRAIN_N * TERRAIN_N);
        return f;
    }
    static void make(int half, const std::function<float(float, float)>& h) {
        std::vector<float>& f = store();
        terrain_frame = {half, 0.0f, 0.0f};
        terrain_texel_scale = 0.0f;
        // N samples span N - 1 steps, so the first and last lie exactly on the edges at -half and
        // +half.
        float step = 2.0f * (float)half / (float)(TERRAIN_N - 1);
        for (int j = 0; j < TERRAIN_N; j++)
            for (int i = 0; i < TERRAIN_N; i++)
                f[(size_t)j * TERRAIN_N + i] = h(-(float)half + (float)i * step, -(float)half + (float)j * step);
        height_field = f.data();
    }
};

struct Reflection : ::testing::Test {
    void SetUp() override {
        water_reflection_reset();
        water_bodies_clear();
        camera_init(16.0f / 9.0f);
    }
    void TearDown() override {
        // Without this the next test would still see this one's ground through the pointer.
        height_field = nullptr;
        water_bodies_clear();
        water_reflection_reset();
    }
};

TEST_F(Reflection, AReflectingSeaOverTheSquareGetsAFineAndACoarseGrid) {
    Ground::make(4096, [](float, float) { return -10.0f; });
    water_body_add(0.0f, 0.0f, 0.0f, 20000.0f, 20000.0f, true);
    water_rects_build();
    EXPECT_EQ(water_rects.cell, 32.0f);
    // The square is 8192 m wide, which is 256 cells of 32 m, and the grid has one more on each
    // axis.
    EXPECT_EQ(water_rects.nx, 257);
    EXPECT_EQ(water_rects.nz, 257);
    // 12 x 12 coarse cells of 625 m lie wholly inside the square and are left to the fine grid.
    EXPECT_EQ(water_rects.count, 257 * 257 + 4096 - 144);
    // Blocks group 8 x 8 fine cells, so 257 cells need 33 blocks on each axis; the one added at
    // the end holds the whole coarse grid.
    EXPECT_EQ(water_rects.n_blocks, 33 * 33 + 1);
    // A block is six floats: the low x and z, the high x and z, then its first rectangle and the
    // one past its last.
    const float* last = &water_rects.blocks[(size_t)(water_rects.n_blocks - 1) * 6];
    EXPECT_EQ(last[0], -20000.0f);
    EXPECT_EQ(last[3], 20000.0f);
    EXPECT_EQ((int)last[5], water_rects.count);
    // The first fine block holds 8 x 8 cells and spans 8 cells even at the edge.
    EXPECT_EQ((int)water_rects.blocks[4], 0);
    EXPECT_EQ((int)water_rects.blocks[5], 64);
    // Block 32 ends the first row. As 257 is 32 * 8 + 1, it holds one column of 8 rectangles, yet
    // its bounds keep the full 8 * 32 = 256 m.
    const float* edge = &water_rects.blocks[(size_t)32 * 6];
    EXPECT_EQ(edge[2] - edge[0], 256.0f);
    EXPECT_EQ((int)(edge[5] - edge[4]), 8);  // the 33rd block column holds one cell column
}

TEST_F(Reflection, ABodyOutsideTheSquareHasOnlyTheCoarseGrid) {
    Ground::make(1024, [](float, float) { return -1.0f; });
    water_body_add(0.0f, 5000.0f, 0.0f, 640.0f, 320.0f, true);
    water_rects_build();
    EXPECT_EQ(water_rects.nx, 0);
    // All 64 x 64 coarse cells stay, as there is no fine grid to take any over.
    EXPECT_EQ(water_rects.count, 4096);
    EXPECT_EQ(water_rects.n_blocks, 1);
    const float* r = &water_rects.rects[0];
    // The body's sizes are half extents: 1280 m / 64 is 20 m along x and 640 m / 64 is 10 m along
    // z.
    EXPECT_EQ(r[2] - r[0], 20.0f);
    EXPECT_EQ(r[3] - r[1], 10.0f);
}

TEST_F(Reflection, ACellIsWetAtItsCentreOrAtACorner) {
    // Dry ground with one wet hollow west of x = -10.
    Ground::make(1024, [](float x, float) { return x < -10.0f ? -2.0f : 3.0f; });
    water_body_add(0.0f, 0.0f, 0.0f, 100.0f, 100.0f, true);
    // Here o is the distance from the centre to the corners tried. At x = 0 an offset of 14.4
    // reaches -14.4, inside the hollow, while 5 reaches only -5 and stays dry.
    struct Case {
        float x, o;
        int wet;
    } cases[] = {{-30.0f, 0.0f, 1}, {0.0f, 0.0f, 0}, {0.0f, 14.4f, 1}, {0.0f, 5.0f, 0}, {30.0f, 14.4f, 0}};
    for (const Case& c : cases) EXPECT_EQ(water_cell_wet(c.x, 0.0f, c.o), c.wet) << c.x << " " << c.o;
}

// A lake at x, z within half_w, a ridge at x 250..350 and a camera east of it looking west.
struct Ridge : Reflection {
    void make(float half_w) {
        // The water plane is at 0, so the bed at -5 is wet and the shore at 2 is dry.
        Ground::make(1024, [half_w](float x, float z) {
            if (x > 250.0f && x < 350.0f) return 300.0f;
            return (std::fabs(x) <= half_w && std::fabs(z) <= half_w) ? -5.0f : 2.0f;
        });
        water_body_add(0.0f, 0.0f, 0.0f, half_w, half_w, true);
    }
    void look(float y) { camera_set(600.0f, y, 0.0f, 90.0f, -2.0f); }
};

TEST_F(Ridge, WaterBehindTheRidgeIsSkippedAndSeenFromAbove) {
    make(48.0f);
    look(20.0f);
    // All nine rectangles in view lie behind the 300 m ridge, so there is nothing to reflect.
    EXPECT_FALSE(water_reflection_test());
    EXPECT_EQ(water_rects.count, 9);
    look(2000.0f);
    // From 2000 m up, the line to the lake's middle is still 1000 m high at x = 300, well clear of
    // the ridge.
    camera_set(600.0f, 2000.0f, 0.0f, 90.0f, -70.0f);
    EXPECT_TRUE(water_reflection_test());
    // At or below the plane no wet point in view counts as hidden.
    camera_set(600.0f, -1.0f, 0.0f, 90.0f, 0.0f);
    EXPECT_TRUE(water_reflection_test());
    // Looking away: nothing in view.
    camera_set(600.0f, 20.0f, 0.0f, -90.0f, 0.0f);
    EXPECT_FALSE(water_reflection_test());
}

TEST_F(Ridge, MoreThanSixteenHiddenRectanglesStillDrawTheReflection) {
    make(200.0f);
    look(20.0f);
    EXPECT_TRUE(water_reflection_test());
    // A yes could also come from a single visible rectangle, so the hidden ones are counted to
    // show that more than sixteen were there.
    int hidden = 0;
    for (int i = 0; i < water_rects.count; i++) hidden += water_rect_index_in_view(i) && water_rect_hidden(i);
    EXPECT_GT(hidden, 16);
}

TEST_F(Ridge, TheDebugLineCountsOnceAndWithoutAHeightFieldTheTestSaysYes) {
    tvtest::EnvGuard dev("R3D_DEV", "1"), dbg("R3D_REFL_DBG", "1");
    r3d_dev_state = -1;
    make(48.0f);
    look(20.0f);
    testing::internal::CaptureStdout();
    water_reflection_test();
    // The second call must print nothing; the search from offset 10 below skips the first line's
    // own start.
    water_reflection_test();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("water reflection test: 9 wet rectangles in 1 blocks (built in "), 0u) << out;
    EXPECT_NE(out.find(" us), 9 in view, 9 of them behind the ground\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("water reflection test", 10), std::string::npos);
    height_field = nullptr;
    // The rectangles were built from the old ground and have to be marked for rebuilding once it
    // is gone.
    water_rects_stale();
    EXPECT_TRUE(water_reflection_test());
    water_bodies_clear();
    // Without ground the answer is yes only while there is a body of water.
    EXPECT_FALSE(water_reflection_test());
    r3d_dev_state = -1;
}

TEST(ReflectionDivider, BelowOneNeverBecomesTheDivider) {
    struct Case {
        const char* text;
        // Leading digits count, so "8k" gives 8. A result below one, or no number, gives the
        // fallback 2, which keeps zero from dividing the render size.
        int div;
    } cases[] = {{"3", 3}, {"1", 1}, {"0", 2}, {"-4", 2}, {"x", 2}, {"8k", 8}};
    for (const Case& c : cases) EXPECT_EQ(water_refl_div_parse(c.text, 2), c.div) << c.text;
}

}  // namespace
