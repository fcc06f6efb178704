// The built game shows the hiker in the over-the-shoulder camera: a screenshot of the start view holds
// the default look's rust jacket left of the centre, and is kept as build/hiker_orbit.ppm. The
// creator before a trip shows the hiker's face in the chosen skin colour (build/creator_face.ppm).
#include <gtest/gtest.h>

#include <cstdlib>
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
    // The jacket: strongly rust-red pixels (the logs' wood has far more green than blue), most of them
    // in the left half where the shoulder view puts the hiker.
    int left = 0, right = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[0] > 150 && p[0] > p[1] + 100 && std::abs(p[1] - p[2]) < 40) (x < s.w / 2 ? left : right)++;
        }
    EXPECT_GT(left, 800) << "no jacket in the view";
    EXPECT_GT(left, 4 * right);
}

TEST(HikerShot, CreatorShowsTheFaceInTheSkinColour) {
    tvtest::TmpDir tree;
    // A blue jacket: the only warm pixels about the head are then the face's and the neck's.
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, "R3D_DEV=1 R3D_GAME=custom R3D_RES=960x540 R3D_JACKET=1 R3D_SKIN=0 R3D_SHOT=20 R3D_BENCH=21", "--play");
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_EQ(s.w, 960) << r.out;
    ASSERT_EQ(s.h, 540);
    std::error_code ec;
    std::filesystem::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/creator_face.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The hiker stands in the middle of the room left of the panel (456 px wide, 32 px from the edge).
    const int cx = (s.w - 456 - 32) / 2;
    // Skin swatch 0 (0.86, 0.66, 0.53) has g/r 0.77 and b/r 0.62; a washed-out face reads near white.
    int n = 0;
    double sr = 0, sg = 0, sb = 0;
    for (int y = s.h * 15 / 100; y < s.h * 30 / 100; ++y)
        for (int x = cx - 80; x < cx + 80; ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[0] <= 90 || p[0] <= p[1] || p[1] <= p[2]) continue;
            const float g = (float)p[1] / p[0], b = (float)p[2] / p[0];
            if (g < 0.55f || g > 0.92f || b < 0.40f || b > 0.84f) continue;
            ++n;
            sr += p[0];
            sg += p[1];
            sb += p[2];
        }
    ASSERT_GT(n, 400) << "no skin-coloured face about the head";
    EXPECT_NEAR(sg / sr, 0.77, 0.08);
    EXPECT_NEAR(sb / sr, 0.62, 0.10);
    EXPECT_LT(sr / n, 235.0) << "the face is washed out";
}

}  // namespace
