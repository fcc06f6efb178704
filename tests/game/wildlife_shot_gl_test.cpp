// The built game shows its wildlife: the zoo scene's animals standing in a row ahead of the hiker, and
// the herd with the trail scene's deer and its hoof prints. The screenshots are kept as
// build/wildlife_zoo.ppm and build/wildlife_trail.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

// Fur-brown pixels in the band of the view where the animals stand, left of the pine at the right.
int brown_pixels(const tvtest::Shot& s) {
    int n = 0;
    for (int y = s.h / 5; y < s.h / 2; ++y)
        for (int x = 0; x < s.w * 3 / 4; ++x) {
            const uint8_t* p = s.at(x, y);
            const int r = p[0], g = p[1], b = p[2];
            if (r > g + 8 && g > b && r - b > 25 && r - b < 110 && r < 210) ++n;
        }
    return n;
}

void keep(const tvtest::TmpDir& tree, const char* name) {
    std::error_code ec;
    std::filesystem::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

TEST(WildlifeShot, ZooAnimalsStandInARow) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=zoo R3D_SHOT=5 R3D_BENCH=6");
    ASSERT_NE(r.out.find("gltf: assets/kit/animals: "), std::string::npos) << r.out;
    ASSERT_NE(r.out.find("animals: "), std::string::npos) << r.out;
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(tree, "wildlife_zoo.ppm");
    EXPECT_GT(brown_pixels(s), 150);
}

TEST(WildlifeShot, TrailDeerWithItsPrints) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=herd R3D_TRAIL=1 R3D_SHOT=20 R3D_BENCH=21");
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    keep(tree, "wildlife_trail.ppm");
    // Twelve deer of the herd and the trail's deer.
    EXPECT_GT(brown_pixels(s), 600) << r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0);
}

}  // namespace
