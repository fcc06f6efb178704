// Fixed views of the "tavrin" valley from the built game, kept under the build folder as
// valley_<name>.ppm for a person to look at: the start view toward the Tavrin Bells, the main lake
// from 300 m up, the camp seen from across the fire, and the start view at dusk (the camp view is the
// lake tests' start run). Each frame must show the ground's relief: light and shade that change
// across the picture, not a flat wall. Where a view looks across at the far slope, the slope shows no
// specks: single pixels far brighter than all around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "support/game_shot.h"
#include "support/relief.h"
#include "support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

struct View {
    const char* name;
    const char* env;
    float min_spread;  // least spread of luminance over the frame
    float min_relief;  // least mean luminance step between neighbouring pixels in the upper half
    float slope_top, slope_bottom;  // rows of the far slope as fractions of the height, 0 0 for none
};

// Pixels of the rows top..bottom (fractions of the height), clear of the interface's side panels,
// brighter by more than 30 than each of their eight neighbours.
int specks(const tvtest::Shot& s, float top, float bottom) {
    auto lum = [&](int x, int y) {
        const uint8_t* p = s.at(x, y);
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    };
    int n = 0;
    for (int y = std::max(1, (int)(top * s.h)); y < std::min(s.h - 1, (int)(bottom * s.h)); ++y)
        for (int x = s.w / 20; x < s.w * 3 / 4; ++x) {
            float around = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy) around = std::max(around, lum(x + dx, y + dy));
            n += lum(x, y) - around > 30.0f;
        }
    return n;
}

class ValleyView : public ::testing::TestWithParam<View> {};

TEST_P(ValleyView, ShowsTheGroundsRelief) {
    const View& v = GetParam();
    tvtest::TmpDir work("tvvalleyview");
    std::string env = std::string("R3D_DEV=1 R3D_GAME=play R3D_NOGRAIN=1 R3D_SHOT=3 R3D_BENCH=4 ") + v.env;
    tvtest::CmdRun r = tvtest::run_game_in(work, env, "--play", tvtest::ShotScene::full);
    EXPECT_EQ(r.rc, 0) << r.out;
    tvtest::Shot s = tvtest::read_ppm(work / "build/valley.ppm");
    ASSERT_GT(s.w, 0) << r.out;
    std::error_code ec;
    fs::copy_file(work / "build/valley.ppm", fs::path(TV_BINARY_DIR) / (std::string("valley_") + v.name + ".ppm"),
                  fs::copy_options::overwrite_existing, ec);

    const tvtest::Relief rel = tvtest::shot_relief(s);
    const double mean = rel.mean, spread = rel.spread, step = rel.step;
    printf("%s: mean %.1f spread %.1f relief %.2f\n", v.name, mean, spread, step);
    EXPECT_GT(spread, v.min_spread) << v.name;
    EXPECT_GT(step, v.min_relief) << v.name;
    EXPECT_LT(mean, 235.0) << v.name << ": washed out";
    if (v.slope_bottom > v.slope_top) {
        const int n = specks(s, v.slope_top, v.slope_bottom);
        printf("%s: %d specks on the far slope\n", v.name, n);
        EXPECT_LT(n, 40) << v.name << ": the far slope sparkles";
    }
}

const View views[] = {
    {"start", "R3D_FLY=1", 25.0f, 2.0f, 0.38f, 0.57f},
    {"lake_above", "R3D_FLY=1 R3D_CAM_H=300 R3D_CAM_PITCH=-32", 30.0f, 2.0f, 0.0f, 0.0f},
    {"camp_orbit", "R3D_ORBIT_YAW=300 R3D_ORBIT_PITCH=-18 R3D_ORBIT_DIST=18", 20.0f, 2.0f, 0.0f, 0.0f},
    {"start_dusk", "R3D_FLY=1 R3D_HOUR=20.5", 20.0f, 1.5f, 0.0f, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(ValleyViewsExeGl, ValleyView, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<View>& i) { return std::string(i.param.name); });

}  // namespace
