// The survey summary of the built game at 1920 x 1080 ("summary" scenario: survey 4 finished with
// two optional chapters done), kept as build/survey_summary.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

int luma(const uint8_t* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }

TEST(SurveySummaryExeGl, PanelFiguresAndButtonAt1080) {
    tvtest::TmpDir tree("surveysummary");
    // The panel covers the scene: the interface settings, and the panel stands still from frame 6 on.
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=summary R3D_WINTEST=3 R3D_SHOT=8 R3D_BENCH=9", "--play",
        tvtest::ShotScene::interface);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string shot = tree.path + "/build/valley.ppm";
    std::error_code ec;
    std::filesystem::copy_file(shot, std::string(TV_BINARY_DIR) + "/survey_summary.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    const tvtest::Shot s = tvtest::read_ppm(shot);
    ASSERT_EQ(s.w, 1920);
    ASSERT_EQ(s.h, 1080);
    // The panel (1100 x 880, centred: x 410..1510, y 100..980) is one dark face just inside its edges.
    const int face = luma(s.at(960, 850));
    EXPECT_LT(face, 40);
    const int inside[3][2] = {{416, 540}, {1504, 540}, {700, 974}};
    for (const auto& p : inside) EXPECT_NEAR(luma(s.at(p[0], p[1])), face, 4) << p[0] << "," << p[1];
    // The button's amber face spans (810, 902) to (1110, 950): inside its edges bright, outside the panel.
    EXPECT_GT(luma(s.at(816, 926)), 120);
    EXPECT_GT(luma(s.at(1104, 926)), 120);
    EXPECT_GT(luma(s.at(960, 907)), 120);
    EXPECT_GT(luma(s.at(960, 945)), 120);
    EXPECT_LT(luma(s.at(800, 926)), 60);
    EXPECT_LT(luma(s.at(1120, 926)), 60);
    EXPECT_LT(luma(s.at(960, 894)), 60);
    EXPECT_LT(luma(s.at(960, 958)), 60);
}

}  // namespace
