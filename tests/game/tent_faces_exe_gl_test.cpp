// The camp's tent seen from beside it (R3D_LOOK=tent) at the default preset's quality, on each
// backend, kept under the build folder as tent_<backend>.ppm: its blue fly shows no fine pattern of
// streaks or dots. The pattern is the mean difference of each fly pixel's luminance from its 3 x 3
// neighbourhood's; before the fly's inner faces were set apart from its outer ones it was 0.92
// (OpenGL), with the fly drawn clean about half that.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/game_shot.h"
#include "support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

float lum(const tvtest::Shot& s, int x, int y) {
    const uint8_t* p = s.at(x, y);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

bool fly(const tvtest::Shot& s, int x, int y) {
    const uint8_t* p = s.at(x, y);
    return p[2] > p[0] + 35 && p[2] > p[1] + 20;
}

// The mean of |luminance - its 3 x 3 mean| over the pixels well inside the fly; *n their count.
double fine_pattern(const tvtest::Shot& s, int* n) {
    double sum = 0;
    *n = 0;
    for (int y = 2; y < s.h - 2; ++y)
        for (int x = 2; x < s.w - 2; ++x) {
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; dy += 2)
                for (int dx = -2; dx <= 2 && inside; dx += 2) inside = fly(s, x + dx, y + dy);
            if (!inside) continue;
            float m = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) m += lum(s, x + dx, y + dy);
            sum += std::fabs(lum(s, x, y) - m / 9.0f);
            ++*n;
        }
    return *n ? sum / *n : 0.0;
}

struct Backend {
    const char* name;
    const char* env;
    const char* settings;
};

class TentFaces : public ::testing::TestWithParam<Backend> {};

TEST_P(TentFaces, FlyShowsNoStreaksOrDots) {
    const Backend& b = GetParam();
    tvtest::TmpDir tree("tvtentfaces");
    const std::string env = std::string(b.env) +
                            " R3D_DEV=1 R3D_GAME=play R3D_NOGRAIN=1 R3D_NOHUD=1 R3D_LOOK=tent R3D_SHOT=4 R3D_BENCH=5";
    const std::string settings = std::string(b.settings) +
                                 "\"preset\":1,\"rscale\":780,\"shadow_q\":2,\"terrain_q\":2,\"veg_q\":2,\"grass_q\":2,"
                                 "\"water_q\":1,\"gi_q\":1,\"aniso\":2,\"shadow_res\":1,\"lod_q\":2,\"light_q\":1,\"fps_target\":0";
    const tvtest::CmdRun r = tvtest::run_game_in(tree, env, "--play", tvtest::ShotScene::interface, settings);
    ASSERT_EQ(r.rc, 0) << r.out;
    std::error_code ec;
    fs::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/tent_" + b.name + ".ppm",
                  fs::copy_options::overwrite_existing, ec);
    const tvtest::Shot shot = tvtest::read_ppm(tree / "build/valley.ppm");
    ASSERT_GT(shot.w, 0) << r.out;
    int n = 0;
    const double pattern = fine_pattern(shot, &n);
    printf("tent %s: fine pattern %.2f over %d pixels of the fly\n", b.name, pattern, n);
    EXPECT_GT(n, shot.w * shot.h / 50) << "the tent is not in view";
    EXPECT_LT(pattern, 0.65) << b.name << ": streaks or dots on the tent's fly";
}

const Backend backends[] = {
    {"opengl", "", ""},
    {"vulkan", "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", "\"renderer\":1,"},
};

INSTANTIATE_TEST_SUITE_P(TentFacesExeGl, TentFaces, ::testing::ValuesIn(backends),
                         [](const ::testing::TestParamInfo<Backend>& i) { return std::string(i.param.name); });

}  // namespace
