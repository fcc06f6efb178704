// The objective panel over the built game at 1920 x 1080 in the HUD scenario: the panel's gold
// accent line under its text, and with the camera turned away from the target the edge arrow at
// the bottom centre. Kept as build/guide_ahead.ppm and build/guide_behind.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

bool near_colour(const uint8_t* p, int r, int g, int b, int tol) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

// Any pixel of the box in the gold of the guide's accents.
bool gold_in(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (near_colour(s.at(x, y), 250, 214, 107, 50)) return true;
    return false;
}

// The panel and the arrow stand in place from frame 6 on (the arrow pulses); the shot at frame 8.
tvtest::Shot shot(const char* name, int yaw) {
    tvtest::TmpDir tree(name);
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=hud R3D_WINTEST=3 R3D_SHOT=8 R3D_BENCH=9 R3D_ORBIT_YAW=" +
                  std::to_string(yaw),
        "--play", tvtest::ShotScene::interface);
    EXPECT_EQ(r.rc, 0) << r.out;
    const std::string path = tree.path + "/build/valley.ppm";
    std::error_code ec;
    std::filesystem::copy_file(path, std::string(TV_BINARY_DIR) + "/" + name + ".ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    return tvtest::read_ppm(path);
}

TEST(GuideExeGl, PanelAndEdgeArrowAt1080) {
    // The first branch lies 21 m from the start; turned 180 degrees from it, it is straight behind.
    const tvtest::Shot behind = shot("guide_behind", 25);
    ASSERT_EQ(behind.w, 1920);
    ASSERT_EQ(behind.h, 1080);
    // Margin 27: the box from y 135, its accent line at y 180 across the centre.
    EXPECT_TRUE(gold_in(behind, 950, 179, 970, 183));
    // The edge arrow at (960, 928), its upper half clear of the action prompt.
    EXPECT_TRUE(gold_in(behind, 945, 898, 975, 926));
    // Nothing of the arrow at the top centre.
    EXPECT_FALSE(gold_in(behind, 945, 140 + 60, 975, 170 + 60));
}

}  // namespace
