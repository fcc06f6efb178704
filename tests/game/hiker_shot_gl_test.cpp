// The built game shows the hiker in the over-the-shoulder camera: a screenshot of the start view holds
// the default look's orange jacket left of the centre, and is kept as build/hiker_orbit.ppm.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_shot.h"

namespace {

TEST(HikerShot, OrbitCameraShowsTheHiker) {
    tvtest::TmpDir tree;
    // The check counts the jacket's own colour: the lowest settings draw it as well.
    tvtest::write_lowest_settings(tree / "home");
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=play R3D_MODELS_LOG=1 R3D_SHOT=5 R3D_BENCH=6", "--play",
                                           tvtest::ShotScene::as_is);
    ASSERT_NE(r.out.find("gltf: hiker_m: "), std::string::npos) << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    // The window takes the size of the "win" setting once the settings are applied.
    ASSERT_GT(s.w, 0) << r.out;
    std::error_code ec;
    std::filesystem::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/hiker_orbit.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The jacket: strongly orange pixels, most of them in the left half where the shoulder view puts the hiker.
    int left = 0, right = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[0] > 150 && p[0] > p[1] + 60 && p[1] > p[2] + 30) (x < s.w / 2 ? left : right)++;
        }
    EXPECT_GT(left, 800) << "no jacket in the view";
    EXPECT_GT(left, 4 * right);
}

}  // namespace
