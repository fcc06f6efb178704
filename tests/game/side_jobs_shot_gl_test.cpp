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

// One run: the lost hiker shot at frame 8, then the cache taken ("cache") and shot eight frames after.
struct SideJobShot : testing::Test {
    static tvtest::CmdRun run;
    static tvtest::Shot lost, cache;

    static void SetUpTestSuite() {
        tvtest::TmpDir tree;
        // The check counts the figures' own colours: the lowest settings draw them as well.
        tvtest::write_lowest_settings(tree / "home");
        run = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=lost_hiker R3D_SHOT=8 R3D_NEXT=cache R3D_NEXT_SHOT=17 R3D_BENCH=18",
                                  "--play", tvtest::ShotScene::as_is);
        lost = tvtest::read_ppm(tree / "build/valley.ppm");
        cache = tvtest::read_ppm(tree / "build/valley-next.ppm");
    }
};
tvtest::CmdRun SideJobShot::run;
tvtest::Shot SideJobShot::lost, SideJobShot::cache;

TEST_F(SideJobShot, LostHikerInTheForest) {
    const tvtest::CmdRun& r = run;
    ASSERT_NE(r.out.find("sidejob: lost hiker at "), std::string::npos) << r.out;
    const tvtest::Shot& s = lost;
    ASSERT_GT(s.w, 0) << r.out;
    keep(s, "side_lost_hiker.png");
    // The figure stands a few metres ahead, right of the hiker seen from behind.
    const int n = warm_pixels(s, 0.36f, 0.5f, 0.35f, 0.65f, 150);
    printf("sidejob: %d jacket pixels on the lost hiker\n", n);
    EXPECT_GT(n, s.w * s.h / 1000);
}

TEST_F(SideJobShot, CrateNearItsSign) {
    const tvtest::CmdRun& r = run;
    ASSERT_NE(r.out.find("sidejob: crate at "), std::string::npos) << r.out;
    const tvtest::Shot& s = cache;
    ASSERT_GT(s.w, 0) << r.out;
    keep(s, "side_cache.png");
    const int n = warm_pixels(s, 0.34f, 0.5f, 0.4f, 0.75f, 90);
    printf("sidejob: %d timber pixels on the crate\n", n);
    EXPECT_GT(n, s.w * s.h / 400);
}

}  // namespace
