// The built game's storage screen on the stash and its tool wheel forced open on Eat & drink with the
// third slot lit, read back and kept as build/storage_stash.ppm and build/radial_wheel.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_shot.h"

namespace {

// Keeps a shot of the run as build/<keep>.ppm and reads it back.
tvtest::Shot keep_shot(const tvtest::TmpDir& tree, const char* file, const char* keep) {
    const std::string shot = tree / file;
    std::error_code ec;
    std::filesystem::copy_file(shot, std::string(TV_BINARY_DIR) + "/" + keep + ".ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    return tvtest::read_ppm(shot);
}

// The share of pixels in a box that are near a colour.
double share_near(const tvtest::Shot& s, int x0, int y0, int x1, int y1, int r, int g, int b, int tol) {
    int n = 0, hit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const uint8_t* p = s.at(x, y);
            hit += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
        }
    return n ? (double)hit / n : 0.0;
}

TEST(StorageWheelExeGl, TheStashScreenAndTheForcedWheel) {
    // One run: the stash screen shot at frame 8, then the play view with the wheel forced open
    // ("radial"; the wheel switches act in the play view only), shot four frames after it; both stand
    // as they do from frame 4 on.
    tvtest::TmpDir tree("storagewheel");
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_WINTEST=1 R3D_GAME=stash R3D_RADIAL=2 R3D_RADIAL_CAT=1 R3D_SHOT=8 "
              "R3D_NEXT=radial R3D_NEXT_SHOT=13 R3D_BENCH=14",
        "--play", tvtest::ShotScene::interface);
    EXPECT_EQ(r.rc, 0) << r.out;
    const tvtest::Shot stash = keep_shot(tree, "build/valley.ppm", "storage_stash");
    EXPECT_EQ(stash.w, 1280);
    ASSERT_EQ(stash.h, 720);
    // The panel covers the middle: dark and even, not the sunny valley.
    int bright = 0;
    for (int x = 300; x < 980; x += 10) bright += stash.at(x, 360)[1] > 200;
    EXPECT_LT(bright, 20);

    const tvtest::Shot wheel = keep_shot(tree, "build/valley-next.ppm", "radial_wheel");
    ASSERT_EQ(wheel.w, 1280);
    ASSERT_EQ(wheel.h, 720);
    // The inner disc (palette 0, near 14 18 19) fills the centre of the ring.
    EXPECT_GT(share_near(wheel, 620, 340, 660, 350, 14, 18, 19, 30), 0.5);
}

}  // namespace
