// The built game on the display: an installer hook ends it before any window opens. (Its plain run of
// frames to the benchmark's end shares the developer captures' run, in devcam_gl_test.cpp.)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game_shot.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

struct GameRun {
    int rc;
    std::string out;
};

GameRun run_game(const std::string& env, const std::string& args) {
    tvtest::TmpDir home("tvexegl");
    tvtest::CmdRun c = tvtest::run_command(tvtest::game_command("", home.path, env, args + " 2>/dev/null"));
    return GameRun{c.rc, c.out};
}

TEST(GameExeGl, InstallerHookOpensNothingEvenWithADisplay) {
    GameRun r = run_game("R3D_DEV=1 R3D_BENCH=5", "--veloapp-install");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
}

// A stop while the game plays: SIGTERM, or the window manager's close of the window (tv_x_close
// sends it as one does), during a frame that a dev switch holds for 20 s, or while frames run. The
// game ends within the bound and leaves the trip saved as a closed window's quit does (the file is
// removed first, so only the closing save can have written it); a stop during the long frame is
// ended from the watch thread.
struct StopCase {
    const char* name;
    const char* stop;  // the shell command that stops the game of process $pid
    int stall_ms;
    int bound_ms;
    bool from_watch;  // ended from the watch thread (between frames either may end it, as the load decides)
};

TEST(GameExeGl, StopOrCloseSavesTheTripAndEndsEvenDuringALongFrame) {
    const std::string x_close = std::string("'") + TV_BINARY_DIR + "/tests/tv_x_close' $pid";
    const StopCase cases[] = {
        {"SIGTERM in a long frame", "kill -TERM $pid", 20000, 2000, true},
        {"window closed in a long frame", x_close.c_str(), 20000, 2000, true},
        {"window closed between frames", x_close.c_str(), 1, 10000, false},
    };
    for (const StopCase& k : cases) {
        SCOPED_TRACE(k.name);
        tvtest::TmpDir home("tvexeterm");
        // What is checked is the stop and the save, not the frames' look.
        tvtest::write_lowest_settings(home.path);
        const std::string out = home / "out.txt", trip = home / "Tavrin Vero/trip.json";
        const std::string script =
            tvtest::game_command("", home.path, "R3D_DEV=1 R3D_GAME=play R3D_STALL_AT=5 R3D_STALL_MS=" + std::to_string(k.stall_ms),
                                 "--play > '" + out + "' 2>&1 &\n") +
            "for i in $(seq 1 1800); do grep -q 'stalls for' '" + out + "' && break; sleep 0.1; done\n"
            // Between frames: the stop comes while the frames after the short stall run.
            + std::string(k.stall_ms < 1000 ? "sleep 1\n" : "") +
            "pid=''; for p in $(pgrep -x tavrin-vero); do tr '\\0' '\\n' < /proc/$p/environ 2>/dev/null | "
            "grep -qx 'HOME=" + home.path + "' && pid=$p; done\n"
            "[ -n \"$pid\" ] || { echo nopid; exit 1; }\n"
            "rm -f '" + trip + "'\n"
            "t0=$(date +%s%N); " + k.stop + " || echo nostop\n"
            "for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done\n"
            "t1=$(date +%s%N); kill -0 $pid 2>/dev/null && { echo alive; kill -KILL $pid; }\n"
            "wait; echo \"ended_ms $(( (t1 - t0) / 1000000 ))\"\n";
        const std::string sh = home / "stop.sh";
        FILE* f = fopen(sh.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(script.c_str(), f);
        fclose(f);
        tvtest::CmdRun c = tvtest::run_command("bash '" + sh + "'");
        ASSERT_EQ(c.out.find("nopid"), std::string::npos) << c.out;
        EXPECT_EQ(c.out.find("nostop"), std::string::npos) << c.out;
        EXPECT_EQ(c.out.find("alive"), std::string::npos) << c.out;
        int ms = -1;
        const size_t at = c.out.find("ended_ms ");
        if (at != std::string::npos) ms = atoi(c.out.c_str() + at + 9);
        EXPECT_GE(ms, 0) << c.out;
        EXPECT_LE(ms, k.bound_ms) << c.out;
        std::string log, saved;
        char buf[4096];
        size_t n;
        if (FILE* l = fopen(out.c_str(), "rb")) {
            while ((n = fread(buf, 1, sizeof buf, l)) > 0) log.append(buf, n);
            fclose(l);
        }
        if (k.from_watch) {
            EXPECT_NE(log.find("ending from the watch"), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        }
        FILE* t = fopen(trip.c_str(), "rb");
        ASSERT_NE(t, nullptr) << "no trip saved";
        while ((n = fread(buf, 1, sizeof buf, t)) > 0) saved.append(buf, n);
        fclose(t);
        EXPECT_GT(saved.size(), 32u);
        EXPECT_EQ(saved.rfind("{\"version\":", 0), 0u) << saved.substr(0, 200);
        EXPECT_NE(saved.find("\"game\":\"tavrin-lake\""), std::string::npos) << saved.substr(0, 200);
    }
}

}  // namespace
