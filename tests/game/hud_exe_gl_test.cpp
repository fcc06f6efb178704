// The HUD over the play view of the built game at 1920 x 1080 in the busy scenario (eight timed
// effects, the state chips, four gauges), read back and kept as build/hud_busy.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

bool near_colour(const uint8_t* p, int r, int g, int b, int tol) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

TEST(HudExeGl, BusyStackAt1080) {
    // The HUD stands still from frame 6 on: the shot at frame 8.
    tvtest::TmpDir tree("hudbusy");
    const tvtest::CmdRun r =
        tvtest::run_game_in(tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=hudbusy R3D_WINTEST=3 R3D_SHOT=8 R3D_BENCH=9", "--play", tvtest::ShotScene::interface);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string shot = tree.path + "/build/valley.ppm";
    std::error_code ec;
    std::filesystem::copy_file(shot, std::string(TV_BINARY_DIR) + "/hud_busy.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    const tvtest::Shot s = tvtest::read_ppm(shot);
    ASSERT_EQ(s.w, 1920);
    ASSERT_EQ(s.h, 1080);
    // Margin 27; two effect rows from y 927 put the gauges' centres at y 864, x 62 + 76 i.
    const int gauge_x[4] = {62, 138, 214, 290};
    const int gauge_rgb[4][3] = {{250, 128, 46}, {115, 209, 102}, {230, 184, 71}, {128, 194, 255}};
    for (int i = 0; i < 4; ++i) {
        bool ring = false;
        for (int dy = -2; dy <= 2 && !ring; ++dy)
            ring = near_colour(s.at(gauge_x[i], 864 - 29 + dy), gauge_rgb[i][0], gauge_rgb[i][1], gauge_rgb[i][2], 40);
        EXPECT_TRUE(ring) << "gauge " << i;
    }
    // The eighth effect opens the second row at column 0; its ring is blue.
    bool second_row = false;
    for (int dy = -2; dy <= 2 && !second_row; ++dy) second_row = near_colour(s.at(52, 973 + dy), 128, 194, 255, 50);
    EXPECT_TRUE(second_row);
    // Nothing of an effect stands at column 1 of the second row.
    EXPECT_FALSE(near_colour(s.at(52 + 44, 973), 128, 194, 255, 50));
}

}  // namespace
