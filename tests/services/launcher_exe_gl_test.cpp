// The launcher window of the built game: its pages, the child game it starts, a crashed child and
// the rescue start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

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
    // The child game draws the interface shots' scene in a 960 x 540 window: only its ending is looked at.
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_ACT=play R3D_WINTEST=0 R3D_BENCH=5", "",
        tvtest::ShotScene::interface);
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
    for (int i = 0; i < 3000 && !pid; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pid = find_child(tag);
    }
    ASSERT_GT(pid, 0);
    // The child keeps its queue file within a few seconds of a change, without an exit: what it had
    // queued before the kill is on disk.
    const std::string child_queue = tree / "home/Tavrin Vero/telemetry-queue.txt";
    for (int i = 0; i < 300 && !file_exists(child_queue); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGKILL);
    run.join();
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("launcher: the game ended with 137\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("launcher: shot build/launcher.ppm\n"), std::string::npos) << r.out;
    keep_shot(tree, "launcher-page3.ppm");
    const std::string q = read_file(tree / "home/Tavrin Vero/telemetry-queue-launcher.txt");
    EXPECT_NE(q.find("\"event\":\"game_crashed\""), std::string::npos) << q;
    EXPECT_NE(q.find("\"exit_code\":137"), std::string::npos) << q;
    const std::string cq = read_file(child_queue);
    EXPECT_NE(cq.find("\"event\":\"app_start\""), std::string::npos) << cq;
    EXPECT_EQ(cq.find("\"event\":\"app_quit\""), std::string::npos) << cq;
}

TEST(LauncherExeGl, TwoUnfinishedStartsOpenTheRescuePage) {
    tvtest::TmpDir tree("tvlaunch");
    fs::create_directories(tree / "home/Tavrin Vero");
    file_write_atomic(tree / "home/Tavrin Vero/boot.pending", "2");
    tvtest::CmdRun r = tvtest::run_game_in(
        tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_ACT=rescue R3D_WINTEST=0 R3D_BENCH=5",
        "", tvtest::ShotScene::interface);
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("launcher: the game ended with 0\n"), std::string::npos) << r.out;
    const std::string q = read_file(tree / "home/Tavrin Vero/telemetry-queue-launcher.txt");
    EXPECT_NE(q.find("\"mode\":\"rescue\""), std::string::npos) << q;
}

// Runs the launcher under the program path of a stand-in game script (bash's exec -a); the launcher
// starts its own executable whatever it was started as, so the script records a child only in error.
tvtest::CmdRun run_launcher_named_as_script(const tvtest::TmpDir& tree, const std::string& env) {
    const std::string script = tree / "fakegame.sh";
    file_write_atomic(script, "#!/bin/sh\necho \"$@\" >> '" + (tree / "child-args.txt") + "'\nexit 0\n");
    chmod(script.c_str(), 0755);
    std::error_code ec;
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, tree / d, ec);
    fs::create_directories(tree / "build", ec);
    fs::create_directories(tree / "home/Tavrin Vero", ec);
    const std::string home = tree / "home";
    const std::string cmd = "cd '" + tree.path + "' && env APPDATA='" + home + "' HOME='" + home +
                            "' SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher " + env + " bash -c \"exec -a '" +
                            script + "' '" TV_GAME_EXE "'\" 2>&1";
    return tvtest::run_command(cmd);
}

// Started as a bare name through PATH, in a working folder that is not the executable's and has an
// Update program one folder up: the rescue start runs the game itself with "--play --safe-mode".
TEST(LauncherExeGl, RescueStartFromAnotherFolderThroughPath) {
    tvtest::TmpDir tree("tvpath");
    const std::string run = tree / "run";
    std::error_code ec;
    fs::create_directories(run + "/build", ec);
    fs::create_directories(run + "/home/Tavrin Vero", ec);
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, run + "/" + d, ec);
    tvtest::write_interface_shot_settings(run + "/home");
    file_write_atomic(run + "/home/Tavrin Vero/boot.pending", "2");
    const std::string trap = tree / "Update";
    file_write_atomic(trap, "#!/bin/sh\necho \"$@\" >> '" + (tree / "update-calls.txt") + "'\n");
    chmod(trap.c_str(), 0755);
    const std::string bin = fs::path(TV_GAME_EXE).parent_path().string();
    const std::string name = fs::path(TV_GAME_EXE).filename().string();
    const std::string cmd = "cd '" + run + "' && env APPDATA='" + run + "/home' HOME='" + run + "/home' PATH='" + bin +
                            "':\"$PATH\" SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_LAUNCHER_ACT=rescue "
                            "R3D_WINTEST=0 R3D_BENCH=5 '" TV_GAME_SLOT "' " + name + " 2>&1";
    tvtest::CmdRun r = tvtest::run_command(cmd);
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("launcher: started the game (0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: 5 frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("launcher: the game ended with 0\n"), std::string::npos) << r.out;
    EXPECT_FALSE(file_exists(run + "/home/Tavrin Vero/boot.pending"));
    // The child saved its queue at its end: it ran in rescue mode.
    const std::string q = read_file(run + "/home/Tavrin Vero/telemetry-queue.txt");
    EXPECT_NE(q.find("\"event\":\"app_start\""), std::string::npos) << q;
    EXPECT_NE(q.find("\"rescue\":1"), std::string::npos) << q;
    EXPECT_FALSE(file_exists(tree / "update-calls.txt"));
}

TEST(LauncherExeGl, KeyTestBindsAKeyOnTheSettingsPage) {
    tvtest::TmpDir tree("tvkeys");
    tvtest::CmdRun r = run_launcher_named_as_script(tree, "R3D_KEYTEST=1 R3D_LAUNCHER_LOG='" + (tree / "log.txt") + "'");
    EXPECT_EQ(r.rc, 0) << r.out;
    const std::string line = "key test: use=103 gear=101 capture=-1 page=1 1\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_EQ(read_file(tree / "log.txt"), line);
    EXPECT_FALSE(file_exists(tree / "child-args.txt"));
}

}  // namespace
