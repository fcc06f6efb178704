// The built game on the display: an installer hook ends it before any window opens. (Its plain run of
// frames to the benchmark's end shares the developer captures' run, in devcam_gl_test.cpp.)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

struct GameRun {
    int rc;
    std::string out;
};

GameRun run_game(const std::string& env, const std::string& args) {
    tvtest::TmpDir home("tvexegl");
    std::string cmd = "env APPDATA='" + home.path + "' HOME='" + home.path + "' " + env + " '" TV_GAME_SLOT "' '" TV_GAME_EXE "' " + args +
                      " 2>/dev/null";
    tvtest::CmdRun c = tvtest::run_command(cmd);
    return GameRun{c.rc, c.out};
}

TEST(GameExeGl, InstallerHookOpensNothingEvenWithADisplay) {
    GameRun r = run_game("R3D_DEV=1 R3D_BENCH=5", "--veloapp-install");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
}

}  // namespace
