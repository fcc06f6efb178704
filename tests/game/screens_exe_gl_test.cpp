// One start of the built game into the pause scenario: the loading screen's fourteen step lines and
// its captured frame, then the frames of the pause screen.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/game_shot.h"

namespace {

TEST(ScreensExeGl, LoadingStepsAndTheirFrameThenThePause) {
    tvtest::TmpDir tree("screens");
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=pause R3D_WINTEST=0 R3D_LOADSHOT=9 R3D_SHOT=3 R3D_BENCH=4",
        "--play", tvtest::ShotScene::interface);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::regex step("^load: [A-Z][a-z].* [0-9]+ ms$");
    int steps = 0;
    size_t at = 0;
    while (at < r.out.size()) {
        size_t nl = r.out.find('\n', at);
        if (nl == std::string::npos) nl = r.out.size();
        const std::string line = r.out.substr(at, nl - at);
        if (std::regex_match(line, step) && line.find(" steps in ") == std::string::npos) steps++;
        at = nl + 1;
    }
    EXPECT_EQ(steps, 14) << r.out;
    EXPECT_NE(r.out.find("load: 14 steps in "), std::string::npos);

    // The loading frame of step 9: the dark band below 79 % of the height, the bar 9/14 filled.
    const tvtest::Shot s = tvtest::read_ppm(tree.path + "/build/loading.ppm");
    ASSERT_GT(s.w, 0);
    const int H = s.h, W = s.w, m = H - 21 * H / 200, bw = W * 46 / 100, bx = (W - bw) / 2;
    const uint8_t* band = s.at(W / 8, H - 21 * H / 100 + 4);
    EXPECT_LT(band[0] + band[1] + band[2], 60);
    const uint8_t* fill = s.at(bx + bw * 9 / 14 - 3, m + 1);
    EXPECT_GT(fill[0], 180);
    EXPECT_GT(fill[0], fill[2] + 100);
    const uint8_t* track = s.at(bx + bw * 9 / 14 + 6, m + 1);
    EXPECT_LT(track[0], 120);
    EXPECT_GT(tvtest::read_ppm(tree.path + "/build/valley.ppm").w, 0);
}

}  // namespace
