// The launcher window of the built game: its pages, the child game it starts, a crashed child and
// the rescue start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/files.h"
#include "support/game_shot.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The pid of a running game started with "--play" whose environment holds tag, 0 when none.
int find_child(const std::string& tag) {
    DIR* d = opendir("/proc");
    if (!d) return 0;
    int found = 0;
    while (dirent* e = readdir(d)) {
        const int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        const std::string base = std::string("/proc/") + e->d_name;
        std::string cmd = read_file(base + "/cmdline");
        std::string env = read_file(base + "/environ");
        if (cmd.find("tavrin-vero") == std::string::npos || cmd.find(std::string("--play\0", 7)) == std::string::npos)
            continue;
        if (env.find(tag) == std::string::npos) continue;
        found = pid;
        break;
    }
    closedir(d);
    return found;
}

void keep_shot(const tvtest::TmpDir& tree, const char* name) {
    std::error_code ec;
    fs::copy_file(tree / "build/launcher.ppm", std::string(TV_BINARY_DIR) + "/" + name,
                  fs::copy_options::overwrite_existing, ec);
}

TEST(LauncherExeGl, PagesAreDrawnAndShot) {
    for (int page : {0, 2}) {
        tvtest::TmpDir tree("tvlaunch");
        tvtest::CmdRun r = tvtest::run_game_in(
            tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_SHOT=12 R3D_LAUNCHER_PAGE=" +
                      std::to_string(page),
            "");
        EXPECT_EQ(r.rc, 0) << r.out;
        EXPECT_NE(r.out.find("launcher: shot build/launcher.ppm\n"), std::string::npos) << r.out;
        // The launcher counts no start and asks for OpenGL.
        EXPECT_FALSE(file_exists(tree / "home/Tavrin Vero/boot.pending"));
        EXPECT_EQ(r.out.find("vulkan"), std::string::npos) << r.out;
        EXPECT_GT(file_size(tree / "build/launcher.ppm"), 100000);
        keep_shot(tree, ("launcher-page" + std::to_string(page) + ".ppm").c_str());
    }
}

TEST(LauncherExeGl, ChildEndingWellEndsTheLauncher) {
    tvtest::TmpDir tree("tvlaunch");
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_ACT=play R3D_BENCH=5", "");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("launcher: started the game (0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: 5 frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("launcher: the game ended with 0\n"), std::string::npos) << r.out;
    const std::string q = read_file(tree / "home/Tavrin Vero/telemetry-queue-launcher.txt");
    EXPECT_NE(q.find("\"event\":\"launcher_play\""), std::string::npos) << q;
    EXPECT_NE(q.find("\"mode\":\"play\""), std::string::npos) << q;
}

TEST(LauncherExeGl, KilledChildShowsTheCrashPage) {
    tvtest::TmpDir tree("tvlaunch");
    const std::string tag = "TV_LAUNCH_TAG=" + std::to_string(getpid()) + "-" + std::to_string(time(nullptr));
    tvtest::CmdRun r;
    std::thread run([&] {
        r = tvtest::run_game_in(tree,
                                "SDL_AUDIODRIVER=dummy " + tag +
                                    " R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_ACT=play R3D_LAUNCHER_SHOT=12",
                                "");
    });
    int pid = 0;
    for (int i = 0; i < 1200 && !pid; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pid = find_child(tag);
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGKILL);
    run.join();
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("launcher: the game ended with 137\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("launcher: shot build/launcher.ppm\n"), std::string::npos) << r.out;
    keep_shot(tree, "launcher-page3.ppm");
    const std::string q = read_file(tree / "home/Tavrin Vero/telemetry-queue-launcher.txt");
    EXPECT_NE(q.find("\"event\":\"game_crashed\""), std::string::npos) << q;
    EXPECT_NE(q.find("\"exit_code\":137"), std::string::npos) << q;
}

TEST(LauncherExeGl, TwoUnfinishedStartsOpenTheRescuePage) {
    tvtest::TmpDir tree("tvlaunch");
    fs::create_directories(tree / "home/Tavrin Vero");
    file_write_atomic(tree / "home/Tavrin Vero/boot.pending", "2");
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_ACT=rescue R3D_BENCH=5", "");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("launcher: the game ended with 0\n"), std::string::npos) << r.out;
    const std::string q = read_file(tree / "home/Tavrin Vero/telemetry-queue-launcher.txt");
    EXPECT_NE(q.find("\"mode\":\"rescue\""), std::string::npos) << q;
}

}  // namespace
