// The built game shows the trailhead town and its dock: the dock seen from the gangway foot, the store
// with Mateo and Ada's notice board, and the reel bar mid-fight on the pierhead. The screenshots are
// kept as build/town_dock.ppm, build/town_store.ppm and build/town_reel.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

// One run of the three scenes: the dock shot at frame 8, then the store ("town", placed as R3D_AT=town
// places it) four frames after its change, then the reel fight four frames after its own (by then
// each stands as it does eight frames on).
struct TownShot : testing::Test {
    static tvtest::CmdRun run;
    static tvtest::Shot dock, store, reel;

    static void SetUpTestSuite() {
        tvtest::TmpDir tree;
        // The checks count sunlit timber and the reel bar: the lowest settings draw them as well.
        tvtest::write_lowest_settings(tree / "home");
        run = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=dock R3D_SHOT=8 R3D_NEXT=town,reel R3D_NEXT_SHOT=13,18 R3D_BENCH=19",
                                  "--play", tvtest::ShotScene::as_is);
        const char* files[3][2] = {{"build/valley.ppm", "town_dock.ppm"},
                                   {"build/valley-next.ppm", "town_store.ppm"},
                                   {"build/valley-next2.ppm", "town_reel.ppm"}};
        tvtest::Shot* shots[3] = {&dock, &store, &reel};
        for (int i = 0; i < 3; ++i) {
            std::error_code ec;
            std::filesystem::copy_file(tree / files[i][0], std::string(TV_BINARY_DIR) + "/" + files[i][1],
                                       std::filesystem::copy_options::overwrite_existing, ec);
            *shots[i] = tvtest::read_ppm(tree / files[i][0]);
        }
    }
};
tvtest::CmdRun TownShot::run;
tvtest::Shot TownShot::dock, TownShot::store, TownShot::reel;

// Sunlit timber: warm, light planks and siding, in the rectangle [x0, x1) x [y0, y1) as fractions.
int timber_pixels(const tvtest::Shot& s, float x0, float x1, float y0, float y1) {
    int n = 0;
    for (int y = (int)(s.h * y0); y < (int)(s.h * y1); ++y)
        for (int x = (int)(s.w * x0); x < (int)(s.w * x1); ++x) {
            const uint8_t* p = s.at(x, y);
            const int r = p[0], g = p[1], b = p[2];
            if (r > g && g > b && r - b > 50 && r > 90 && g > 45) ++n;
        }
    return n;
}

TEST_F(TownShot, DockFromTheGangwayFoot) {
    const tvtest::CmdRun& r = run;
    ASSERT_NE(r.out.find("town: dock at "), std::string::npos) << r.out;
    ASSERT_NE(r.out.find(", wet 1"), std::string::npos) << r.out;
    const tvtest::Shot& s = dock;
    ASSERT_GT(s.w, 0) << r.out;
    // The walkway runs up the middle of the view to the pierhead across it.
    const int n = timber_pixels(s, 0.2f, 0.8f, 0.4f, 0.9f);
    printf("town: %d timber pixels on the dock\n", n);
    EXPECT_GT(n, s.w * s.h / 30);
}

TEST_F(TownShot, StoreWithItsVendors) {
    const tvtest::Shot& s = store;
    ASSERT_GT(s.w, 0) << run.out;
    const int n = timber_pixels(s, 0.2f, 0.7f, 0.0f, 0.45f);
    printf("town: %d timber pixels on the store\n", n);
    EXPECT_GT(n, s.w * s.h / 25);
}

TEST_F(TownShot, ReelBarMidFight) {
    const tvtest::Shot& s = reel;
    ASSERT_GT(s.w, 0) << run.out;
    // The bar, 500 x 30 at a 1080-line scale, its top 130 below the middle: the green window and the marker.
    const float k = (float)s.h / 1080.0f;
    const int L = s.w / 2 - (int)(250 * k), T = s.h / 2 + (int)(130 * k), W = (int)(500 * k), H = (int)(30 * k);
    int green = 0, light = 0;
    for (int y = T + 2; y < T + H - 2; ++y)
        for (int x = L; x < L + W; ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[1] > p[0] + 40 && p[1] > p[2] + 40) ++green;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
        }
    const int area = W * (H - 4);
    printf("town: reel bar %d green and %d marker pixels of %d\n", green, light, area);
    EXPECT_GT(green, area / 8);
    EXPECT_LT(green, area / 2);
    EXPECT_GT(light, (H - 4) * 2);
}

}  // namespace
