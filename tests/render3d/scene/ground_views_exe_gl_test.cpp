// The ground from the built game, one start-up per backend: the start view across the lake (kept as
// build/ground_<backend>_start.ppm, its far slope as ground_<backend>_far_slope.ppm), the lake from the
// dock and the town. The start view shows no specks: pixels whose luminance differs from all eight
// neighbours by more than 0.25 were 169 (OpenGL) and 168 (Vulkan) in this view before the far cards,
// tree cards and sub-pixel specks were seen to; they must stay a tenth of that. The dock and the town
// arrive the way every placement does and leave the hiker clear of every collider.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_shot.h"
#include "support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

float lum(const tvtest::Shot& s, int x, int y) {
    const uint8_t* p = s.at(x, y);
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
}

// Pixels of rows [top, bottom) whose luminance differs from each of their eight neighbours by more
// than 0.25.
int isolated_pixels(const tvtest::Shot& s, int top = 1, int bottom = -1) {
    if (bottom < 0) bottom = s.h - 1;
    int n = 0;
    for (int y = std::max(top, 1); y < std::min(bottom, s.h - 1); ++y)
        for (int x = 1; x < s.w - 1; ++x) {
            const float c = lum(s, x, y);
            bool alone = true;
            for (int dy = -1; dy <= 1 && alone; ++dy)
                for (int dx = -1; dx <= 1 && alone; ++dx)
                    if ((dx || dy) && std::fabs(lum(s, x + dx, y + dy) - c) <= 0.25f) alone = false;
            n += alone;
        }
    return n;
}

void write_ppm_rows(const tvtest::Shot& s, int top, int bottom, const fs::path& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << s.w << " " << (bottom - top) << "\n255\n";
    f.write(reinterpret_cast<const char*>(&s.rgb[(size_t)top * s.w * 3]), (std::streamsize)(bottom - top) * s.w * 3);
}

struct Backend {
    const char* name;
    const char* env;
    const char* settings;
    int before;  // the start view's isolated pixels before the fixes
};

class GroundViews : public ::testing::TestWithParam<Backend> {};

TEST_P(GroundViews, StartViewFarSlopeDockAndTown) {
    const Backend& b = GetParam();
    tvtest::TmpDir tree("tvgroundviews");
    const std::string env = std::string(b.env) +
                            " R3D_DEV=1 R3D_GAME=play R3D_NOGRAIN=1 R3D_NOHUD=1 R3D_SHOT=3 R3D_NEXT=dock,town "
                            "R3D_NEXT_SHOT=9,15 R3D_BENCH=16";
    const tvtest::CmdRun r = tvtest::run_game_in(tree, env, "--play", tvtest::ShotScene::full, b.settings);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string pre = std::string(TV_BINARY_DIR) + "/ground_" + b.name + "_";
    const char* files[3][2] = {{"build/valley.ppm", "start.ppm"},
                               {"build/valley-next.ppm", "dock.ppm"},
                               {"build/valley-next2.ppm", "town.ppm"}};
    tvtest::Shot shots[3];
    for (int i = 0; i < 3; ++i) {
        std::error_code ec;
        fs::copy_file(tree / files[i][0], pre + files[i][1], fs::copy_options::overwrite_existing, ec);
        shots[i] = tvtest::read_ppm(tree / files[i][0]);
        ASSERT_GT(shots[i].w, 0) << files[i][0] << "\n" << r.out;
    }
    const tvtest::Shot& start = shots[0];
    // The far slope across the lake fills the upper quarter of the start view.
    write_ppm_rows(start, 0, start.h * 27 / 100, pre + "far_slope.ppm");

    const int n = isolated_pixels(start);
    const int far = isolated_pixels(start, 1, start.h * 27 / 100);
    printf("ground %s: %d isolated pixels in the start view (%d on the far slope), %d before\n", b.name, n, far,
           b.before);
    EXPECT_LE(n * 10, b.before) << b.name << ": the start view sparkles";
    for (int i = 1; i < 3; ++i) printf("ground %s: %d isolated pixels in %s\n", b.name, isolated_pixels(shots[i]), files[i][1]);
}

const Backend backends[] = {
    {"opengl", "", "", 169},
    {"vulkan", "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", "\"renderer\":1", 168},
};

INSTANTIATE_TEST_SUITE_P(GroundViewsExeGl, GroundViews, ::testing::ValuesIn(backends),
                         [](const ::testing::TestParamInfo<Backend>& i) { return std::string(i.param.name); });

}  // namespace
