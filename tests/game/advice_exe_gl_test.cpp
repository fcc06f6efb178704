// The advice cards over the play view of the built game at 1920 x 1080 in the "tips" scenario with
// the first card open: the rail at the right edge and the advice screen of "Water, now", read back
// and kept as build/advice_tips.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

bool near_colour(const uint8_t* p, int r, int g, int b, int tol) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

TEST(AdviceExeGl, RailAndOpenCardAt1080) {
    tvtest::TmpDir tree("advicetips");
    // From the sixth frame on the card and the rail are drawn the same; later frames differ only where
    // the grass sways.
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=tips R3D_TIP=0 R3D_WINTEST=3 R3D_SHOT=6 R3D_BENCH=7", "--play", tvtest::ShotScene::interface);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string shot = tree.path + "/build/valley.ppm";
    std::error_code ec;
    std::filesystem::copy_file(shot, std::string(TV_BINARY_DIR) + "/advice_tips.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    const tvtest::Shot s = tvtest::read_ppm(shot);
    ASSERT_EQ(s.w, 1920);
    ASSERT_EQ(s.h, 1080);
    // The panel of 760 x 436 centred in the window carries the amber bar along its top edge.
    bool bar = false;
    for (int y = 321; y <= 326 && !bar; ++y) bar = near_colour(s.at(960, y), 245, 168, 51, 40);
    EXPECT_TRUE(bar);
    // The rail's three cards end 210 above the bottom margin of 27; the first, severity 3, has a red
    // stripe at its left edge, somewhere right of the screen's middle, dimmed with the rest of the view.
    const int top = 1080 - 27 - 210 - 3 * 38;
    bool stripe = false;
    for (int x = 1200; x < 1920 - 27 && !stripe; ++x) stripe = near_colour(s.at(x, top + 16), 133, 45, 36, 30);
    EXPECT_TRUE(stripe);
}

}  // namespace
