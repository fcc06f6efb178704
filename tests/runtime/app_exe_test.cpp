// The built game, run as its own process without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "support/tmpdir.h"

namespace {

struct GameRun {
    int rc;
    std::string out;
};

// Runs the game with the given environment assignments and arguments; stdout only.
GameRun run_game(const std::string& env, const std::string& args) {
    tvtest::TmpDir home("tvexe");
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY APPDATA='" + home.path + "' HOME='" + home.path + "' " + env +
                      " '" TV_GAME_EXE "' " + args + " 2>/dev/null";
    GameRun r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(GameExe, InstallerHookEndsAtOnceAndOtherArgumentsStart) {
    for (const char* hook : {"--veloapp-install", "--veloapp-updated 1.2.3", "--play --veloapp-uninstall"}) {
        GameRun r = run_game("R3D_DEV=1", hook);
        EXPECT_EQ(r.rc, 0) << hook;
        EXPECT_EQ(r.out, "") << hook;
    }
    // Nine characters are no hook: the start-up runs (and ends, with no display for a context).
    GameRun r = run_game("", "--veloapp");
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("r3d: no OpenGL context"), std::string::npos) << r.out;
}

}  // namespace
