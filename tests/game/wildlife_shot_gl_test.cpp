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

// One run: the zoo's row shot at frame 5, then the herd in its place with the trail's deer and prints
// ("herd+trail") shot four frames after the change, when all of them already stand in view.
struct WildlifeShot : testing::Test {
    static tvtest::CmdRun run;
    static tvtest::Shot zoo, trail;

    static void SetUpTestSuite() {
        tvtest::TmpDir tree;
        // The checks count the animals' and the prints' own colours: the lowest settings draw them as well.
        tvtest::write_lowest_settings(tree / "home");
        run = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_GAME=zoo R3D_SHOT=5 R3D_NEXT=herd+trail R3D_NEXT_SHOT=10 R3D_BENCH=11",
                                  "--play", tvtest::ShotScene::as_is);
        std::error_code ec;
        for (const auto& [file, keep] : {std::pair{"build/valley.ppm", "wildlife_zoo.ppm"},
                                         std::pair{"build/valley-next.ppm", "wildlife_trail.ppm"}})
            std::filesystem::copy_file(tree / file, std::string(TV_BINARY_DIR) + "/" + keep,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        zoo = tvtest::read_ppm(tree / "build/valley.ppm");
        trail = tvtest::read_ppm(tree / "build/valley-next.ppm");
    }
};
tvtest::CmdRun WildlifeShot::run;
tvtest::Shot WildlifeShot::zoo, WildlifeShot::trail;

TEST_F(WildlifeShot, ZooAnimalsStandInARow) {
    const tvtest::CmdRun& r = run;
    ASSERT_NE(r.out.find("gltf: assets/kit/animals: "), std::string::npos) << r.out;
    ASSERT_NE(r.out.find("animals: "), std::string::npos) << r.out;
    const tvtest::Shot& s = zoo;
    ASSERT_GT(s.w, 0) << r.out;
    EXPECT_GT(brown_pixels(s), 150);
}

TEST_F(WildlifeShot, TrailDeerWithItsPrints) {
    const tvtest::CmdRun& r = run;
    const tvtest::Shot& s = trail;
    ASSERT_GT(s.w, 0) << r.out;
    // Twelve deer of the herd and the trail's deer.
    EXPECT_GT(brown_pixels(s), 600) << r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0);
}

}  // namespace
