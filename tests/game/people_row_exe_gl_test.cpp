// The built game's developer row of other hikers: six figures in their six poses stand 4 m ahead of
// the hiker. The frame is kept as build/people_row.ppm, and it must differ from the same view of the
// run before the row came in across the middle of the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/game_shot.h"

namespace {

// One run: the start view at frame 5, then the row put in ("people") and shot five frames after it.
TEST(PeopleRowShot, SixFiguresStandAheadOfTheHiker) {
    tvtest::TmpDir tree;
    // The check compares the two frames where the figures stand: the lowest settings draw them as well.
    tvtest::write_lowest_settings(tree / "home");
    const tvtest::CmdRun r = tvtest::run_game_in(
        tree, "R3D_DEV=1 R3D_GAME=play R3D_SHOT=5 R3D_NEXT=people R3D_NEXT_SHOT=11 R3D_BENCH=12", "--play",
        tvtest::ShotScene::as_is);
    tvtest::Shot s = tvtest::read_ppm(tree / "build/valley-next.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    std::error_code ec;
    std::filesystem::copy_file(tree / "build/valley-next.ppm", std::string(TV_BINARY_DIR) + "/people_row.ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
    tvtest::Shot e = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_EQ(e.w, s.w) << r.out;
    ASSERT_EQ(e.h, s.h);
    // The row spans most of the width a little below the middle of the frame.
    int changed = 0, total = 0;
    for (int y = s.h * 3 / 10; y < s.h * 8 / 10; ++y)
        for (int x = s.w / 8; x < s.w * 7 / 8; ++x, ++total) {
            const uint8_t *p = s.at(x, y), *q = e.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++changed;
        }
    EXPECT_GT(changed, total / 20) << "no figures in the view";
    // Left and right halves both hold figures.
    int left = 0, right = 0;
    for (int y = s.h * 3 / 10; y < s.h * 8 / 10; ++y)
        for (int x = s.w / 8; x < s.w * 7 / 8; ++x) {
            const uint8_t *p = s.at(x, y), *q = e.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) (x < s.w / 2 ? left : right)++;
        }
    EXPECT_GT(left, total / 100);
    EXPECT_GT(right, total / 100);
}

}  // namespace
