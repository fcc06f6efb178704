// The built game's developer captures, benchmark and draw statistics, run in a scratch working
// folder (the game makes no folders of its own, so each run makes build/ first where it wants one).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/game_shot.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

struct GameRun {
    int rc;
    std::string out;
};

GameRun run_game(const tvtest::TmpDir& work, const std::string& env) {
    // The game reads its assets from the working folder: the run folder's are linked in.
    std::error_code ec;
    for (const char* d : {"assets", "packages"})
        std::filesystem::create_symlink(std::string(TV_RUN_DIR) + "/" + d, work.path + "/" + d, ec);
    // Only the captures' files, sizes and reports are looked at: the interface shots' scene keeps
    // the frames cheap, and R3D_WINTEST=0 keeps the default 960 x 540 window.
    tvtest::write_interface_shot_settings(work.path);
    tvtest::CmdRun c =
        tvtest::run_command(tvtest::game_command(work.path, work.path, "R3D_DEV=1 R3D_WINTEST=0 " + env, "--veloapp 2>/dev/null"));
    return GameRun{c.rc, c.out};
}

int64_t file_size(const std::string& path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? -1 : (int64_t)n;
}

// Width and height from a P6 header, and the header's length.
bool ppm_header(const std::string& path, int* w, int* h, int* header) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxv = 0;
    if (!(f >> magic >> *w >> *h >> maxv) || magic != "P6" || maxv != 255) return false;
    f.get();
    *header = (int)f.tellg();
    return true;
}

// One run serves the single shot, the draw statistics, the benchmark without the profiler and the
// plain run of frames to the benchmark's end: a shot at frame 3, frames 3 and 4 counted, the
// benchmark's end at frame 8.
struct DevCamShotRun : testing::Test {
    static tvtest::TmpDir* work;
    static GameRun r;
    static void SetUpTestSuite() {
        work = new tvtest::TmpDir("tvshot");
        mkdir((*work / "build").c_str(), 0755);
        r = run_game(*work, "R3D_SHOT=3 R3D_DRAWSTATS=2 R3D_DRAWSTATS_FROM=3 R3D_BENCH=8");
    }
    static void TearDownTestSuite() {
        delete work;
        work = nullptr;
    }
};
tvtest::TmpDir* DevCamShotRun::work = nullptr;
GameRun DevCamShotRun::r;

TEST_F(DevCamShotRun, SingleShotIsAWholeP6Frame) {
    EXPECT_EQ(r.rc, 0) << r.out;
    int w = 0, h = 0, header = 0;
    ASSERT_TRUE(ppm_header(*work / "build/valley.ppm", &w, &h, &header)) << r.out;
    EXPECT_EQ(header, 15);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    EXPECT_EQ(file_size(*work / "build/valley.ppm"), 15 + (int64_t)w * h * 3);
    EXPECT_EQ(file_size(*work / "build/valley-1.ppm"), -1);
}

TEST_F(DevCamShotRun, RunsFramesUntilTheBenchmarkEnds) {
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("bench: 8 frames\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("r3d: no OpenGL context"), std::string::npos) << r.out;
}

// One run serves the burst without a shot frame and the benchmark with the profiler: the burst's
// shots fall in the benchmark's warm-up frames, 40 frames in all.
struct DevCamBenchRun : testing::Test {
    static tvtest::TmpDir* work;
    static GameRun r;
    static void SetUpTestSuite() {
        work = new tvtest::TmpDir("tvbench");
        mkdir((*work / "build").c_str(), 0755);
        r = run_game(*work, "R3D_SHOT_BURST=3 R3D_BENCH=40 R3D_PROF=1");
    }
    static void TearDownTestSuite() {
        delete work;
        work = nullptr;
    }
};
tvtest::TmpDir* DevCamBenchRun::work = nullptr;
GameRun DevCamBenchRun::r;

TEST_F(DevCamBenchRun, BurstWithoutAShotFrame) {
    EXPECT_EQ(r.rc, 0) << r.out;
    // Shot frame -1: frames 1 and 2 are k = 2 and 3, and no later frame is shot.
    EXPECT_GT(file_size(*work / "build/valley-2.ppm"), 15);
    EXPECT_GT(file_size(*work / "build/valley-3.ppm"), 15);
    EXPECT_EQ(file_size(*work / "build/valley-1.ppm"), -1);
    EXPECT_EQ(file_size(*work / "build/valley-4.ppm"), -1);
    EXPECT_EQ(file_size(*work / "build/valley.ppm"), -1);
}

TEST(DevCamGl, CapturesIntoMissingFoldersWriteNothing) {
    tvtest::TmpDir work("tvnofolder");
    // 400 m up rather than the orbit's 1500: from that high the lake's mirror pass takes minutes a
    // frame under the software renderer.
    GameRun r = run_game(work, "R3D_SHOT=2 R3D_ORBIT=1 R3D_ORBIT_H=400 R3D_DRAWSTATS=2 R3D_DRAWSTATS_FROM=1");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("orbit: 1 frames written to build/demo\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("r3d: drawstats could not write build/drawstats.csv\n"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(work / "build"));
}

TEST(DevCamGl, OrbitWritesOneFramePerBearingAndQuits) {
    tvtest::TmpDir work("tvorbit");
    mkdir((work / "build").c_str(), 0755);
    mkdir((work / "build/demo").c_str(), 0755);
    GameRun r = run_game(work, "R3D_ORBIT=2 R3D_ORBIT_H=400");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("orbit 0 bearing 0 coast "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("orbit 1 bearing 180 coast "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("orbit: 2 frames written to build/demo\n"), std::string::npos) << r.out;
    int w = 0, h = 0, header = 0;
    for (const char* name : {"build/demo/000.ppm", "build/demo/001.ppm"}) {
        ASSERT_TRUE(ppm_header(work / name, &w, &h, &header)) << name;
        EXPECT_EQ(file_size(work / name), header + (int64_t)w * h * 3) << name;
    }
    EXPECT_EQ(file_size(work / "build/demo/002.ppm"), -1);
}

TEST_F(DevCamBenchRun, BenchmarkWithTheProfilerPrintsTheReports) {
    EXPECT_EQ(r.rc, 0) << r.out;
    const char* in_order[] = {"bench: 40 frames\n",
                              "\nGPU time per pass (mean over the run):\n",
                              "\nground cover generated per frame (the source of walking stutter):\n",
                              "\nREAL frame time (us):\n  median ",
                              "\nMEAN frame ",
                              "\nthe 20 slowest frames (median "};
    size_t at = 0;
    for (const char* text : in_order) {
        size_t i = r.out.find(text, at);
        EXPECT_NE(i, std::string::npos) << text << "\n" << r.out;
        if (i != std::string::npos) at = i;
    }
    // 40 records: 39 dts, 31 from the warm-up on; 40 - 9 frames in the run sums.
    EXPECT_NE(r.out.find("\xE2\x80\x94 of 31\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" us over 31 frames: "), std::string::npos) << r.out;
}

TEST_F(DevCamShotRun, BenchmarkWithoutTheProfilerPrintsNoReport) {
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("bench: 8 frames\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("GPU time per pass"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("REAL frame time"), std::string::npos) << r.out;
}

TEST_F(DevCamShotRun, DrawStatisticsWindowAndCsv) {
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("r3d: drawstats counting frames 3..4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("draw calls per frame (opengl, 960x540, mean of 2 frames from 3): "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  (outside passes)  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  wrote build/drawstats.csv ("), std::string::npos) << r.out;
    std::ifstream f(*work / "build/drawstats.csv", std::ios::binary);
    std::string header;
    ASSERT_TRUE(std::getline(f, header)) << r.out;
    EXPECT_EQ(header,
              "backend,width,height,frames,pass,kind,program,draws_per_frame,instances_per_frame,indices_per_frame,"
              "pass_program_changes_per_frame,pass_texture_binds_per_frame");
    // Counting ended, the game ran on to the benchmark's frame.
    EXPECT_NE(r.out.find("bench: 8 frames\n"), std::string::npos) << r.out;
}

// R3D_DRAW_EVERY=4 draws one frame in four, and the frame a screenshot keeps whatever its number: a
// real picture. The draw statistics number the drawn frames only: of the benchmark's 6 frames, 0 and
// 4 are drawn, and with a shot at the third frame, frame 2 as well.
TEST(DevCamGl, DrawingOneFrameInFourStillDrawsTheScreenshotFrame) {
    struct Case {
        const char* env;
        bool drawn;
    };
    const Case cases[] = {
        {"R3D_DRAWSTATS_FROM=2", true},
        {"R3D_DRAWSTATS_FROM=3", false},
        {"R3D_DRAWSTATS_FROM=3 R3D_SHOT=3", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.env);
        tvtest::TmpDir work("tvdrawevery");
        mkdir((work / "build").c_str(), 0755);
        GameRun r = run_game(work, std::string("R3D_DRAW_EVERY=4 R3D_DRAWSTATS=1 R3D_BENCH=6 ") + k.env);
        EXPECT_EQ(r.rc, 0) << r.out;
        EXPECT_EQ(r.out.find("r3d: drawstats counting frames ") != std::string::npos, k.drawn) << r.out;
        if (std::string(k.env).find("R3D_SHOT") == std::string::npos) continue;
        const tvtest::Shot shot = tvtest::read_ppm(work / "build/valley.ppm");
        ASSERT_EQ(shot.w, 960) << r.out;
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 2 < shot.rgb.size() && colours.size() < 64; i += 3 * 97)
            colours.insert((uint32_t)shot.rgb[i] << 16 | (uint32_t)shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
        EXPECT_GE(colours.size(), 64u) << "a flat screenshot";
    }
}

}  // namespace
