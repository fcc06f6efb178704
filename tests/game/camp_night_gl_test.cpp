// The built game at night in camp: the hiker's lit torch lights the tarp over the ring, the bear box,
// a chair and a bedroll; the screenshot is kept as build/camp_night.ppm.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_shot.h"

namespace {

TEST(CampNightShot, TorchLightsTheCampObjects) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r =
        tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=campnight R3D_HOUR=22.5 R3D_MODELS_LOG=1 R3D_SHOT=8 R3D_BENCH=9");
    for (const char* node : {"gltf: tarp: ", "gltf: bearbox: ", "gltf: chair: ", "gltf: torch: "})
        EXPECT_NE(r.out.find(node), std::string::npos) << node << "\n" << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    std::error_code ec;
    std::filesystem::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/camp_night.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The torch throws warm light (red over green over blue) on the ground round the hiker's feet,
    // where the moonlit grass is otherwise blue-green.
    int warm = 0, rows = s.h - s.h * 4 / 5;
    for (int y = s.h * 4 / 5; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[0] > 90 && p[0] > p[2] + 50 && p[1] > p[2] + 30) ++warm;
        }
    EXPECT_GT(warm, rows * s.w / 20) << "no torchlight on the ground";
}

}  // namespace
