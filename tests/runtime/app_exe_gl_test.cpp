// The built game on the display: an installer hook ends it before any window opens. (Its plain run of
// frames to the benchmark's end shares the developer captures' run, in devcam_gl_test.cpp.)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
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

// SIGTERM while a frame holds the main thread (a dev switch stalls frame 5 for 20 s): the game ends
// within 2 s and leaves the trip saved as a closed window's quit does (the file is removed first, so
// only the closing save can have written it).
TEST(GameExeGl, StopDuringALongFrameSavesTheTripAndEnds) {
    tvtest::TmpDir home("tvexeterm");
    const std::string out = home / "out.txt", trip = home / "Tavrin Vero/trip.json";
    const std::string script =
        "env APPDATA='" + home.path + "' HOME='" + home.path + "' R3D_DEV=1 R3D_GAME=play R3D_STALL_AT=5 '" TV_GAME_SLOT
        "' '" TV_GAME_EXE "' --play > '" + out + "' 2>&1 &\n"
        "for i in $(seq 1 1800); do grep -q 'stalls for' '" + out + "' && break; sleep 0.1; done\n"
        "pid=''; for p in $(pgrep -x tavrin-vero); do tr '\\0' '\\n' < /proc/$p/environ 2>/dev/null | "
        "grep -qx 'HOME=" + home.path + "' && pid=$p; done\n"
        "[ -n \"$pid\" ] || { echo nopid; exit 1; }\n"
        "rm -f '" + trip + "'\n"
        "t0=$(date +%s%N); kill -TERM $pid\n"
        "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done\n"
        "t1=$(date +%s%N); kill -0 $pid 2>/dev/null && { echo alive; kill -KILL $pid; }\n"
        "wait; echo \"ended_ms $(( (t1 - t0) / 1000000 ))\"\n";
    const std::string sh = home / "stop.sh";
    FILE* f = fopen(sh.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(script.c_str(), f);
    fclose(f);
    tvtest::CmdRun c = tvtest::run_command("bash '" + sh + "'");
    ASSERT_EQ(c.out.find("nopid"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("alive"), std::string::npos) << c.out;
    int ms = -1;
    const size_t at = c.out.find("ended_ms ");
    if (at != std::string::npos) ms = atoi(c.out.c_str() + at + 9);
    EXPECT_GE(ms, 0) << c.out;
    EXPECT_LE(ms, 2000) << c.out;
    std::string saved;
    FILE* t = fopen(trip.c_str(), "rb");
    ASSERT_NE(t, nullptr) << "no trip saved";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, t)) > 0) saved.append(buf, n);
    fclose(t);
    EXPECT_GT(saved.size(), 32u);
    EXPECT_EQ(saved.rfind("{\"version\":", 0), 0u) << saved.substr(0, 200);
    EXPECT_NE(saved.find("\"game\":\"tavrin-lake\""), std::string::npos) << saved.substr(0, 200);
}

}  // namespace
