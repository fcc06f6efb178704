// The built game on the Vulkan backend (lavapipe) under Xvfb: start-up with "renderer" 1, the
// swapchain, the compute probe, the per-frame statistics, resizes, the restart test, and the same
// fixed frame through OpenGL and Vulkan compared pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

// The long runs, started once for all their checks and side by side (the game slots bound how many
// run at once): the same fixed frame through OpenGL and through Vulkan at 960 x 540 with the full
// scene but trilinear filtering, the Vulkan one also with the compute probe (the frame agrees as well
// from the twelfth frame on as from the fortieth); and a longer run on Vulkan with the per-frame
// statistics (three windows of 60 frames and some: the start-up makes its pipelines within the first
// ten frames and the scene has streamed in by about the hundredth), whose scene is the interface
// shots' with the shadows and light shafts put back, so that the steady state covers their pipelines
// too, and whose window is 960 x 540 once the settings are read (R3D_WINTEST), so that its frames stay
// cheap on a loaded software renderer. Its last frames, after the third window, go through the resize
// cycle.
struct VkGameRuns : public ::testing::Test {
    static constexpr int kShotFrame = 12;
    static constexpr int kStatsFrames = 60;
    static constexpr int kLongFrames = 202;
    static constexpr int kResizeAt = 196;
    static tvtest::CmdRun gl, vk, longrun;
    static tvtest::Shot shots[2];

    static void SetUpTestSuite() {
        const std::string fixed = kEnv + "R3D_FIXEDDT=1 R3D_RES=960x540 R3D_SHOT=" + std::to_string(kShotFrame) +
                                  " R3D_BENCH=" + std::to_string(kShotFrame + 1) + " ";
        tvtest::TmpDir trees[3];
        std::thread runs[3] = {
            std::thread([&] { gl = tvtest::run_game_in(trees[0], fixed, "--play", tvtest::ShotScene::scene,
                                                       "\"renderer\":0"); }),
            std::thread([&] { vk = tvtest::run_game_in(trees[1], fixed + "R3D_VK_PROBE=1", "--play",
                                                       tvtest::ShotScene::scene, kVulkan); }),
            std::thread([&] {
                longrun = tvtest::run_game_in(trees[2],
                                              kEnv + "R3D_RES=480x270 R3D_WINTEST=0 R3D_VK_PROF=1 R3D_VK_PROF_FRAMES=" +
                                                  std::to_string(kStatsFrames) + " R3D_RESIZE_AT=" +
                                                  std::to_string(kResizeAt) + " R3D_BENCH=" +
                                                  std::to_string(kLongFrames),
                                              "--play", tvtest::ShotScene::interface,
                                              std::string(kVulkan) + ",\"shadow_q\":1,\"vol\":2");
            })};
        for (std::thread& t : runs) t.join();
        for (int backend = 0; backend < 2; backend++) {
            const std::string shot = trees[backend] / "build/valley.ppm";
            std::error_code ec;
            const std::string name =
                std::string(TV_BINARY_DIR) + (backend ? "/parity_vulkan.ppm" : "/parity_gl.ppm");
            std::filesystem::copy_file(shot, name, std::filesystem::copy_options::overwrite_existing, ec);
            shots[backend] = tvtest::read_ppm(shot);
        }
    }
};
tvtest::CmdRun VkGameRuns::gl, VkGameRuns::vk, VkGameRuns::longrun;
tvtest::Shot VkGameRuns::shots[2];

TEST_F(VkGameRuns, StartsOnVulkanAndDrawsItsFramesCleanly) {
    const std::string& out = vk.out;
    EXPECT_NE(out.find("r3d: 960x540 on "), std::string::npos) << out;
    EXPECT_NE(out.find(" (Vulkan)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("; using opengl"), std::string::npos) << out;
    EXPECT_NE(out.find("r3d: vulkan swapchain 960x540, "), std::string::npos) << out;
    EXPECT_NE(out.find(" images, fifo, SDR\n"), std::string::npos) << out;
    EXPECT_NE(out.find("r3d: vulkan compute probe OK (1000 values)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("app: ready in "), std::string::npos) << out;
    // lavapipe partitions the tree layers on the CPU, as OpenGL does, and says so; OpenGL says nothing.
    EXPECT_EQ(count_of(out, "r3d: scatter: tree layers are partitioned on the CPU (a software device)\n"), 1) << out;
    EXPECT_EQ(out.find("tree layers are culled on the GPU"), std::string::npos) << out;
    EXPECT_EQ(gl.out.find("r3d: scatter: tree layers"), std::string::npos) << gl.out;
    // Grass blades are culled on the GPU on both.
    for (const std::string* run : {&vk.out, &gl.out})
        EXPECT_NE(run->find("r3d: grass: blades are culled on the GPU\n"), std::string::npos) << *run;
    // The full load and its frames, and the long run's frames, draw everything they ask for.
    for (const std::string* run : {&vk.out, &longrun.out})
        for (const char* bad : {"no SPIR-V variant for", "no pipeline for", "uniform ring is full",
                                "r3d: no OpenGL context", "; using opengl", "were asked for and not made"})
            EXPECT_EQ(run->find(bad), std::string::npos) << bad << "\n" << *run;
    EXPECT_NE(vk.out.find("bench: " + std::to_string(kShotFrame + 1) + " frames"), std::string::npos) << vk.out;
    EXPECT_NE(longrun.out.find("bench: " + std::to_string(kLongFrames) + " frames"), std::string::npos)
        << longrun.out;
    // After the first window (start-up and warm-up) the start view makes no pipelines and needs no
    // flushes within a frame.
    std::vector<std::string> stats = lines_with(longrun.out, "r3d: vulkan per frame: ");
    ASSERT_GE(stats.size(), (size_t)(kLongFrames / kStatsFrames)) << longrun.out;
    for (size_t i = 1; i < stats.size(); i++) {
        EXPECT_NE(stats[i].find(" 0 flushes;"), std::string::npos) << stats[i];
        EXPECT_NE(stats[i].find("; 0 pipelines made"), std::string::npos) << stats[i];
    }
}

TEST_F(VkGameRuns, TheSameFrameThroughOpenGlAndVulkanMatches) {
    for (int backend = 0; backend < 2; backend++) {
        const tvtest::CmdRun& r = backend ? vk : gl;
        ASSERT_EQ(shots[backend].w, 960) << r.out;
        ASSERT_EQ(shots[backend].h, 540) << r.out;
        ASSERT_EQ(shots[backend].rgb.size(), 1555200u);
    }
    const tvtest::Shot &a = shots[0], &b = shots[1];
    double se = 0;
    std::vector<uint8_t> diff(a.rgb.size());
    for (size_t i = 0; i < a.rgb.size(); i++) {
        int d = std::abs((int)a.rgb[i] - (int)b.rgb[i]);
        se += (double)d * d;
        diff[i] = (uint8_t)std::min(255, d * 8);
    }
    write_ppm(std::string(TV_BINARY_DIR) + "/parity_diff.ppm", 960, 540, diff);
    const double mse = se / (double)a.rgb.size();
    const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    // The 32 x 32 tile that differs most on average.
    double worst = 0;
    int wx = 0, wy = 0;
    for (int ty = 0; ty + 32 <= 540; ty += 32)
        for (int tx = 0; tx + 32 <= 960; tx += 32) {
            double sum = 0;
            for (int y = ty; y < ty + 32; y++)
                for (int x = tx; x < tx + 32; x++)
                    for (int c = 0; c < 3; c++) sum += std::abs((int)a.at(x, y)[c] - (int)b.at(x, y)[c]);
            double mean = sum / (32.0 * 32.0 * 3.0);
            if (mean > worst) {
                worst = mean;
                wx = tx;
                wy = ty;
            }
        }
    printf("parity: PSNR %.1f dB, worst 32 x 32 tile %.2f/255 at %d,%d\n", psnr, worst, wx, wy);
    // Blades are placed in integer arithmetic, so both backends draw the same grass; what remains are
    // single pixels where a blade edge or a dither lands a rounding apart.
    EXPECT_GE(psnr, 35.0);
    EXPECT_LE(worst, 6.0) << "tile at " << wx << "," << wy << "; PSNR " << psnr;
}

TEST_F(VkGameRuns, ResizesRebuildTheBackBufferAndTheSwapchain) {
    const std::string& out = longrun.out;
    EXPECT_EQ(out.find("; using opengl"), std::string::npos) << out;
    // The first swapchain, and after each resize of the cycle the scene's targets at the new size and
    // the swapchain made again (at the window's own size); the frames after them are drawn to the
    // benchmark's end.
    EXPECT_EQ(count_of(out, "r3d: vulkan swapchain 480x270, "), 1) << out;
    for (const char* size : {"1440x810", "2560x1440"}) {
        const size_t at = out.find(std::string("r3d: resized to ") + size + "\n");
        ASSERT_NE(at, std::string::npos) << size << "\n" << out;
        EXPECT_NE(out.find("r3d: vulkan swapchain ", at), std::string::npos) << size << "\n" << out;
        EXPECT_LT(at, out.find("bench: " + std::to_string(kLongFrames) + " frames")) << size << "\n" << out;
    }
}

TEST(VkGame, TheRestartTestRelaunchesOnVulkan) {
    // The game relaunches itself at frame 3; the copy finds the marker, notes which backend it runs
    // on in the temporary folder, and ends after its own frames. Both copies draw 960 x 540 frames
    // rather than the interface settings' 1920 x 1080.
    tvtest::TmpDir tree;
    const std::string tmp = tree.path;
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, kEnv + "TEMP='" + tmp + "' R3D_NO_LAUNCHER=1 R3D_WINTEST=0 R3D_RESTART_AT=3 R3D_BENCH=5", "--play",
        tvtest::ShotScene::interface, kVulkan);
    EXPECT_NE(r.out.find("restart test: relaunching at frame 3"), std::string::npos) << r.out;
    std::ifstream ok(tmp + "/tavrin-lake-restart-ok");
    std::string text((std::istreambuf_iterator<char>(ok)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "relaunched and running on vulkan") << r.out;
}

TEST(VkGame, TheWarmUpKeptByOneStartIsDrawnAheadByTheNextWithTheSameFirstFrame) {
    // Two starts in turn over one cache folder whose Vulkan folder is new: the first keeps what its
    // warm-up frames drew with, the second makes those pipelines and draws each once while it plants,
    // and its first frame is the first start's to the byte. The bake caches and the driver's shader
    // cache are the shared ones, linked in, so that both starts take their usual path.
    namespace fs = std::filesystem;
    tvtest::TmpDir cache;
    const char* shared = getenv("XDG_CACHE_HOME");
    std::error_code ec;
    fs::create_directories(cache / "Tavrin Vero", ec);
    if (shared && *shared) {
        fs::create_symlink(std::string(shared) + "/Tavrin Vero/impostors", cache / "Tavrin Vero/impostors", ec);
        fs::create_symlink(std::string(shared) + "/mesa_shader_cache", cache / "mesa_shader_cache", ec);
    }
    const std::string env = kEnv + "XDG_CACHE_HOME='" + cache.path +
                            "' R3D_VK_PROF=1 R3D_FIXEDDT=1 R3D_RES=480x270 R3D_WINTEST=0 R3D_SHOT=1 R3D_BENCH=1";
    tvtest::CmdRun runs[2];
    tvtest::Shot shots[2], loads[2];
    for (int i = 0; i < 2; i++) {
        tvtest::TmpDir tree;
        // The second loading frame is drawn in full and copied; the tenth puts the copy back.
        runs[i] = tvtest::run_game_in(tree, env + (i ? " R3D_LOADSHOT=9" : " R3D_LOADSHOT=1"), "--play",
                                      tvtest::ShotScene::interface, kVulkan);
        shots[i] = tvtest::read_ppm(tree / "build/valley.ppm");
        loads[i] = tvtest::read_ppm(tree / "build/loading.ppm");
        ASSERT_NE(runs[i].out.find("bench: 1 frames"), std::string::npos) << runs[i].out;
        for (const char* bad : {"no pipeline for", "; using opengl", "vkCreateGraphicsPipelines"})
            EXPECT_EQ(runs[i].out.find(bad), std::string::npos) << bad << "\n" << runs[i].out;
    }
    EXPECT_EQ(runs[0].out.find("drawn ahead"), std::string::npos) << runs[0].out;
    const std::string& second = runs[1].out;
    const size_t ahead = second.find(" pipelines drawn ahead from the last start");
    ASSERT_NE(ahead, std::string::npos) << second;
    const size_t head = second.rfind("r3d: vulkan: ", ahead);
    ASSERT_NE(head, std::string::npos) << second;
    const int drawn = atoi(second.c_str() + head + 13);
    EXPECT_GE(drawn, 10) << runs[1].out;
    // The pipelines the warm-up frames make: all of them in the first start, those whose programs
    // came after the planting in the second (a bake that missed its cache). The exposure's programs
    // are made with the screen's, so its two passes are drawn ahead.
    int made[2], exposure[2];
    for (int i = 0; i < 2; i++) {
        const std::string& out = runs[i].out;
        const size_t from = out.find("load: Opening the ledger"), to = out.find("load: Warming up the renderer");
        ASSERT_NE(from, std::string::npos) << out;
        ASSERT_NE(to, std::string::npos) << out;
        made[i] = count_of(out.substr(from, to - from), "r3d: vulkan pipeline ");
        exposure[i] = count_of(out.substr(from, to - from), "+ adapt.frag");
    }
    EXPECT_GE(made[0], 10) << runs[0].out;
    EXPECT_LE(made[1] * 4, made[0]) << runs[1].out;
    EXPECT_EQ(exposure[1], 0) << runs[1].out;
    // The first frame of play's draws are kept with the warm-up's: the second start's first frame
    // makes no pipeline of its own.
    const size_t played = second.find("load: Warming up the renderer");
    ASSERT_NE(played, std::string::npos) << second;
    EXPECT_EQ(count_of(second.substr(played), "r3d: vulkan pipeline "), 0) << second;
    // Above the band of the title and the bar, the copied backdrop is the one drawn in full.
    ASSERT_EQ(loads[0].w, 480) << runs[0].out;
    ASSERT_EQ(loads[1].w, 480) << runs[1].out;
    ASSERT_EQ(loads[0].h, loads[1].h);
    const size_t above = (size_t)(loads[0].h - 21 * loads[0].h / 100 - loads[0].h / 50) * 480 * 3;
    EXPECT_TRUE(std::equal(loads[0].rgb.begin(), loads[0].rgb.begin() + (long)above, loads[1].rgb.begin()));
    ASSERT_GT(shots[0].w, 0) << runs[0].out;
    EXPECT_EQ(shots[0].w, shots[1].w);
    EXPECT_EQ(shots[0].h, shots[1].h);
    EXPECT_TRUE(shots[0].rgb == shots[1].rgb);
}
