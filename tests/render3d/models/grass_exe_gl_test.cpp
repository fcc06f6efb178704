// The built game at its start point: the ground in front of the camp is covered with grass blades,
// which taking the blades away (as R3D_NOBLADES does) removes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/game_shot.h"

namespace {

using tvtest::Shot;

// Pixels of the lowest quarter whose green clearly leads red and blue.
int green_pixels(const Shot& s) {
    int n = 0;
    for (int y = s.h * 3 / 4; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* p = &s.rgb[((size_t)y * s.w + x) * 3];
            if (p[1] > p[0] + 12 && p[1] > p[2] + 12) ++n;
        }
    return n;
}

// Pixels of the lowest quarter that differ between two shots by more than a faint shift.
int changed_pixels(const Shot& a, const Shot& b) {
    if (a.w != b.w || a.h != b.h) return 0;
    int n = 0;
    for (int y = a.h * 3 / 4; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const unsigned char* p = &a.rgb[((size_t)y * a.w + x) * 3];
            const unsigned char* q = &b.rgb[((size_t)y * b.w + x) * 3];
            int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (d > 24) ++n;
        }
    return n;
}

// One run: the start view at frame 3, then the blades taken away ("noblades") and the same view again
// three frames later.
TEST(GrassExeGl, TheStartViewShowsGrassThatNoBladesRemoves) {
    tvtest::TmpDir tree("tvgrass");
    const tvtest::CmdRun r = tvtest::run_game_in(tree, "R3D_DEV=1 R3D_SHOT=3 R3D_NEXT=noblades R3D_NEXT_SHOT=6 R3D_BENCH=7");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out.find("program failed: grass"), std::string::npos) << r.out;
    Shot with = tvtest::read_ppm(tree / "build/valley.ppm");
    Shot without = tvtest::read_ppm(tree / "build/valley-next.ppm");
    ASSERT_GT(with.w, 0);
    ASSERT_GT(without.w, 0);
    const int quarter = with.w * (with.h / 4);
    EXPECT_GT(green_pixels(with), quarter / 2);
    // The bare ground is grass-green too: the blades show as pixels they change.
    EXPECT_GT(changed_pixels(with, without), quarter / 2);
}

}  // namespace
