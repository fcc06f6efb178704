// The built game shows the trailhead town and its dock: the dock seen from the gangway foot, the store
// with Mateo and Ada's notice board, and the reel bar mid-fight on the pierhead. The screenshots are
// kept as build/town_dock.ppm, build/town_store.ppm and build/town_reel.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

void keep(const tvtest::TmpDir& tree, const char* name) {
    std::error_code ec;
    std::filesystem::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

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

TEST(TownShot, DockFromTheGangwayFoot) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=dock R3D_SHOT=8 R3D_BENCH=9");
    ASSERT_NE(r.out.find("town: dock at "), std::string::npos) << r.out;
    ASSERT_NE(r.out.find(", wet 1"), std::string::npos) << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(tree, "town_dock.ppm");
    // The walkway runs up the middle of the view to the pierhead across it.
    const int n = timber_pixels(s, 0.2f, 0.8f, 0.4f, 0.9f);
    printf("town: %d timber pixels on the dock\n", n);
    EXPECT_GT(n, s.w * s.h / 30);
}

TEST(TownShot, StoreWithItsVendors) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=town R3D_AT=town R3D_SHOT=8 R3D_BENCH=9");
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(tree, "town_store.ppm");
    const int n = timber_pixels(s, 0.2f, 0.7f, 0.0f, 0.45f);
    printf("town: %d timber pixels on the store\n", n);
    EXPECT_GT(n, s.w * s.h / 25);
}

TEST(TownShot, ReelBarMidFight) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=reel R3D_SHOT=8 R3D_BENCH=9");
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(tree, "town_reel.ppm");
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
