// The built game shows the side jobs' things: the lost hiker of Lost on the ridge out in the forest,
// face to face with the hiker, and a cache crate of The old caches with its trail sign beyond it.
// The screenshots are kept as build/side_lost_hiker.png and build/side_cache.png.
#include <gtest/gtest.h>

#include <string>

#include "game/items/png_write.h"
#include "support/game_shot.h"

namespace {

void keep(const tvtest::Shot& s, const char* name) {
    png_write(std::string(TV_BINARY_DIR) + "/" + name, s.rgb.data(), s.w, s.h, name);
}

// Warm, bright pixels (a jacket, sunlit timber) in the rectangle [x0, x1) x [y0, y1) as fractions.
int warm_pixels(const tvtest::Shot& s, float x0, float x1, float y0, float y1, int min_red) {
    int n = 0;
    for (int y = (int)(s.h * y0); y < (int)(s.h * y1); ++y)
        for (int x = (int)(s.w * x0); x < (int)(s.w * x1); ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[0] > p[1] && p[1] > p[2] && p[0] - p[2] > 50 && p[0] > min_red) ++n;
        }
    return n;
}

TEST(SideJobShot, LostHikerInTheForest) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=lost_hiker R3D_SHOT=8 R3D_BENCH=9");
    ASSERT_NE(r.out.find("sidejob: lost hiker at "), std::string::npos) << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(s, "side_lost_hiker.png");
    // The figure stands a few metres ahead, right of the hiker seen from behind.
    const int n = warm_pixels(s, 0.36f, 0.5f, 0.35f, 0.65f, 150);
    printf("sidejob: %d jacket pixels on the lost hiker\n", n);
    EXPECT_GT(n, s.w * s.h / 1000);
}

TEST(SideJobShot, CrateNearItsSign) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=cache R3D_SHOT=8 R3D_BENCH=9");
    ASSERT_NE(r.out.find("sidejob: crate at "), std::string::npos) << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(s, "side_cache.png");
    const int n = warm_pixels(s, 0.34f, 0.5f, 0.4f, 0.75f, 90);
    printf("sidejob: %d timber pixels on the crate\n", n);
    EXPECT_GT(n, s.w * s.h / 400);
}

}  // namespace
