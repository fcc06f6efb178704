// One start of the built game into the aim probe on the generated valley: its verdict and the
// forgiveness line, then a couple of frames and a clean exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/game_shot.h"

namespace {

TEST(AimProbeExeGl, TheGeneratedValleyPassesTheProbe) {
    tvtest::TmpDir tree("aimprobe");
    const tvtest::CmdRun r =
        tvtest::run_game_in(tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=aimprobe R3D_BENCH=2");
    ASSERT_EQ(r.rc, 0) << r.out;
    const size_t at = r.out.find("aimprobe: the forgiveness around a body is ");
    ASSERT_NE(at, std::string::npos) << r.out;
    int near_cm = -1, far_cm = -1;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "aimprobe: the forgiveness around a body is %d cm at 5 m and %d cm at 25 m",
                     &near_cm, &far_cm),
              2);
    // The pick widens with distance.
    EXPECT_GT(far_cm, near_cm);
    EXPECT_NE(r.out.find("aimprobe: 6480 of 6480 views agree"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("aimprobe: OK\n"), std::string::npos) << r.out;
}

}  // namespace
