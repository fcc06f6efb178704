// One start of the built game into the kitchen scenario: the fire lit, four dishes on the camp's flat
// stone (one ready, three cooking) and the hiker beside it; the frame with the cooking timers over the
// stone is kept as build/cooking_timers.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

// Pixels within d of a colour in every channel, inside the box.
int near_colour(const tvtest::Shot& s, int r, int g, int b, int d, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < s.h; ++y)
        for (int x = x0; x < x1 && x < s.w; ++x) {
            const uint8_t* p = s.at(x, y);
            n += std::abs(p[0] - r) <= d && std::abs(p[1] - g) <= d && std::abs(p[2] - b) <= d;
        }
    return n;
}

TEST(CookingExeGl, TimersOverTheFlatStone) {
    tvtest::TmpDir tree("cooking");
    const tvtest::CmdRun r =
        tvtest::run_game_in(tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=kitchen R3D_RES=960x540 R3D_SHOT=5 R3D_BENCH=6");
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string shot = tree.path + "/build/valley.ppm";
    const tvtest::Shot s = tvtest::read_ppm(shot);
    ASSERT_GT(s.w, 0) << r.out;
    std::error_code ec;
    std::filesystem::copy_file(shot, std::string(TV_BINARY_DIR) + "/cooking_timers.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The cooking arcs (palette 12, a warm yellow) and the ready one (palette 6, green) stand in the
    // upper middle of the frame, over the stone the view is aimed at.
    const int yellow = near_colour(s, 250, 214, 107, 30, s.w / 5, 0, s.w * 4 / 5, s.h * 3 / 4);
    const int green = near_colour(s, 128, 220, 115, 30, s.w / 5, 0, s.w * 4 / 5, s.h * 3 / 4);
    EXPECT_GT(yellow, 20) << "cooking arcs";
    EXPECT_GT(green, 20) << "the ready dish's ring";
}

}  // namespace
