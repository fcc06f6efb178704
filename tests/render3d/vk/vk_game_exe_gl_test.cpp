// The built game on the Vulkan backend (lavapipe) under Xvfb: start-up with "renderer" 1, the
// swapchain, the compute probe, the per-frame statistics, resizes, the restart test, and the same
// fixed frame through OpenGL and Vulkan compared pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_shot.h"

namespace {

const char* const kVulkan = "\"renderer\":1";
const std::string kEnv = "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json R3D_DEV=1 R3D_GAME=play ";

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The lines of the output that begin with a prefix.
std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

void write_ppm(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    fwrite(rgb.data(), 1, rgb.size(), f);
    fclose(f);
}

}  // namespace

// This run and the backend comparison below take longer than the test run's time limit on a loaded
// software renderer; they run only when asked for (--gtest_also_run_disabled_tests).
TEST(VkGame, DISABLED_StartsOnVulkanAndDrawsItsFramesCleanly) {
    tvtest::TmpDir tree;
    // The interface shots' scene settings keep 250 frames affordable on the software rasteriser.
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, kEnv + "R3D_RES=960x540 R3D_VK_PROBE=1 R3D_VK_PROF=1 R3D_BENCH=250", "--play",
        tvtest::ShotScene::interface, kVulkan);
    const std::string& out = r.out;
    EXPECT_NE(out.find("r3d: 960x540 on "), std::string::npos) << out;
    EXPECT_NE(out.find(" (Vulkan)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("; using opengl"), std::string::npos) << out;
    EXPECT_NE(out.find("r3d: vulkan swapchain 960x540, "), std::string::npos) << out;
    EXPECT_NE(out.find(" images, fifo, SDR\n"), std::string::npos) << out;
    EXPECT_NE(out.find("r3d: vulkan compute probe OK (1000 values)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("app: ready in "), std::string::npos) << out;
    EXPECT_NE(out.find("bench: 250 frames"), std::string::npos) << out;
    for (const char* bad : {"no SPIR-V variant for", "no pipeline for", "uniform ring is full", "r3d: no OpenGL context"})
        EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
    // After the first window of 120 frames (start-up and warm-up) the start view makes no pipelines
    // and needs no flushes within a frame.
    std::vector<std::string> stats = lines_with(out, "r3d: vulkan per frame: ");
    ASSERT_GE(stats.size(), 2u) << out;
    for (size_t i = 1; i < stats.size(); i++) {
        EXPECT_NE(stats[i].find(" 0 flushes;"), std::string::npos) << stats[i];
        EXPECT_NE(stats[i].find("; 0 pipelines made"), std::string::npos) << stats[i];
    }
}

TEST(VkGame, DISABLED_TheSameFrameThroughOpenGlAndVulkanMatches) {
    const std::string env = kEnv + "R3D_FIXEDDT=1 R3D_RES=960x540 R3D_SHOT=40 R3D_BENCH=42";
    tvtest::Shot shots[2];
    for (int backend = 0; backend < 2; backend++) {
        tvtest::TmpDir tree;
        tvtest::CmdRun r = tvtest::run_game_in(tree, env, "--play", tvtest::ShotScene::full,
                                               backend ? kVulkan : "\"renderer\":0");
        std::error_code ec;
        const std::string name = std::string(TV_BINARY_DIR) + (backend ? "/parity_vulkan.ppm" : "/parity_gl.ppm");
        std::filesystem::copy_file(tree / "build/valley.ppm", name, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        shots[backend] = tvtest::read_ppm(tree / "build/valley.ppm");
        ASSERT_EQ(shots[backend].w, 960) << r.out;
        ASSERT_EQ(shots[backend].h, 540) << r.out;
        ASSERT_EQ(shots[backend].rgb.size(), 1555200u);
        if (backend) {
            EXPECT_EQ(r.out.find("; using opengl"), std::string::npos) << r.out;
        }
    }
    const tvtest::Shot &gl = shots[0], &vk = shots[1];
    double se = 0;
    std::vector<uint8_t> diff(gl.rgb.size());
    for (size_t i = 0; i < gl.rgb.size(); i++) {
        int d = std::abs((int)gl.rgb[i] - (int)vk.rgb[i]);
        se += (double)d * d;
        diff[i] = (uint8_t)std::min(255, d * 8);
    }
    write_ppm(std::string(TV_BINARY_DIR) + "/parity_diff.ppm", 960, 540, diff);
    const double mse = se / (double)gl.rgb.size();
    const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    // The two backends still differ in the grass, the far tree line and the hiker's outline; these bounds
    // hold today's agreement so that a new divergence shows.
    EXPECT_GE(psnr, 31.0);
    // No 32 x 32 tile differs by more than 24/255 on average.
    double worst = 0;
    int wx = 0, wy = 0;
    for (int ty = 0; ty + 32 <= 540; ty += 32)
        for (int tx = 0; tx + 32 <= 960; tx += 32) {
            double sum = 0;
            for (int y = ty; y < ty + 32; y++)
                for (int x = tx; x < tx + 32; x++)
                    for (int c = 0; c < 3; c++) sum += std::abs((int)gl.at(x, y)[c] - (int)vk.at(x, y)[c]);
            double mean = sum / (32.0 * 32.0 * 3.0);
            if (mean > worst) {
                worst = mean;
                wx = tx;
                wy = ty;
            }
        }
    EXPECT_LE(worst, 24.0) << "tile at " << wx << "," << wy << "; PSNR " << psnr;
}

TEST(VkGame, ResizesRebuildTheBackBufferAndTheSwapchain) {
    tvtest::TmpDir tree;
    tvtest::CmdRun r = tvtest::run_game_in(tree, kEnv + "R3D_RES=960x540 R3D_RESIZE_AT=8 R3D_BENCH=14", "--play",
                                           tvtest::ShotScene::full, kVulkan);
    EXPECT_EQ(r.out.find("; using opengl"), std::string::npos) << r.out;
    // The first swapchain and at least one more for a new size, and the scene's targets with them.
    EXPECT_GE(count_of(r.out, "r3d: vulkan swapchain "), 2) << r.out;
    EXPECT_NE(r.out.find("r3d: resized to "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: 14 frames"), std::string::npos) << r.out;
}

TEST(VkGame, TheRestartTestRelaunchesOnVulkan) {
    // The game relaunches itself at frame 3; the copy finds the marker, notes which backend it runs
    // on in the temporary folder, and ends after its own frames.
    tvtest::TmpDir tree;
    const std::string tmp = tree.path;
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, kEnv + "TEMP='" + tmp + "' R3D_NO_LAUNCHER=1 R3D_RESTART_AT=3 R3D_BENCH=5", "--play",
        tvtest::ShotScene::interface, kVulkan);
    EXPECT_NE(r.out.find("restart test: relaunching at frame 3"), std::string::npos) << r.out;
    std::ifstream ok(tmp + "/tavrin-lake-restart-ok");
    std::string text((std::istreambuf_iterator<char>(ok)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "relaunched and running on vulkan") << r.out;
}
