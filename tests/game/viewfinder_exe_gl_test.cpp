// One start of the built game into the camera scenario: the viewfinder raised over the valley, its
// corner marks, reading row and key hints drawn over the scene. The frame is kept as
// build/viewfinder_valley.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

int white_pixels(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s.w, x1); ++x) {
            const uint8_t* p = s.at(x, y);
            n += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return n;
}

TEST(ViewfinderExeGl, RaisedOverTheValley) {
    tvtest::TmpDir tree("viewfinder");
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=camera R3D_WINTEST=0 R3D_SHOT=8 R3D_BENCH=9", "--play",
        tvtest::ShotScene::interface);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string shot = tree.path + "/build/valley.ppm";
    const tvtest::Shot s = tvtest::read_ppm(shot);
    ASSERT_GT(s.w, 0) << r.out;
    std::error_code ec;
    std::filesystem::copy_file(shot, std::string(TV_BINARY_DIR) + "/viewfinder_valley.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The interface scale follows the height: at 540 rows the 90-pixel margin is 45 and a mark 26 long.
    const int m = 90 * s.h / 1080, len = 52 * s.h / 1080;
    EXPECT_GT(white_pixels(s, m, m, m + len, m + len), len) << "the top left corner mark";
    EXPECT_GT(white_pixels(s, s.w - m - len, s.h - m - len, s.w - m, s.h - m), len) << "the bottom right mark";
    // The valley shows through: the middle of the frame is neither blank nor one flat colour.
    int lo = 255 * 3, hi = 0;
    for (int y = s.h / 3; y < s.h * 2 / 3; y += 4)
        for (int x = s.w / 4; x < s.w * 3 / 4; x += 4) {
            const uint8_t* p = s.at(x, y);
            const int v = p[0] + p[1] + p[2];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_GT(hi - lo, 60) << "a scene behind the frame";
}

}  // namespace
