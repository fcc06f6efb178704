// The built game, run as its own process on SDL's dummy video driver: a window without GL, so
// the start-up finds no renderer context and ends before its first frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "runtime/files.h"
#include "runtime/packwrite.h"
#include "support/game_shot.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

struct GameRun {
    int rc;
    std::string out;
};

// Runs the game with the given environment assignments and arguments; stdout only. Without a GL
// context a start-up holds a few hundred MB for seconds, so these runs take no game slot (a slot can
// be held by a long game run for minutes).
GameRun run_game(const std::string& env, const std::string& args, const std::string& exe = TV_GAME_EXE,
                 const std::string& home_dir = "") {
    tvtest::TmpDir tmp("tvexe");
    const std::string home = home_dir.empty() ? tmp.path : home_dir;
    // These runs end before their start counts as finished: each starts with a clean count.
    unlink((home + "/Tavrin Vero/boot.pending").c_str());
    std::string cmd = "env SDL_VIDEODRIVER=dummy APPDATA='" + home + "' HOME='" + home + "' R3D_NO_LAUNCHER=1 " + env + " '" + exe +
                      "' " + args + " 2>/dev/null";
    tvtest::CmdRun c = tvtest::run_command(cmd);
    return GameRun{c.rc, c.out};
}

TEST(GameExe, InstallerHookEndsAtOnceAndOtherArgumentsStart) {
    for (const char* hook : {"--veloapp-install", "--veloapp-updated 1.2.3", "--play --veloapp-uninstall"}) {
        GameRun r = run_game("R3D_DEV=1", hook);
        EXPECT_EQ(r.rc, 0) << hook;
        EXPECT_EQ(r.out, "") << hook;
    }
    // Nine characters are no hook: the start-up runs.
    GameRun r = run_game("R3D_DEV=1 R3D_BENCH=3", "--veloapp");
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("r3d: no OpenGL context"), std::string::npos) << r.out;
}

TEST(GameExe, RendererSettingIsNotReadInSafeMode) {
    tvtest::TmpDir home("tvexesafe");
    mkdir_p(home / "Tavrin Vero");
    // Vulkan is asked for, at the lowest quality: the device comes up (its banner), or the fallback
    // line says why not. One frame each: what is checked is settled before the first.
    tvtest::write_lowest_settings(home.path);
    std::string lowest;
    ASSERT_TRUE(file_read_all(home / "Tavrin Vero/settings.json", &lowest));
    file_write_atomic(home / "Tavrin Vero/settings.json", "{\"renderer\":1," + lowest.substr(1));
    GameRun vk = run_game("R3D_DEV=1 R3D_BENCH=1", "", TV_GAME_EXE, home.path);
    EXPECT_EQ(vk.rc, 0);
    EXPECT_NE(vk.out.find("r3d: vulkan "), std::string::npos) << vk.out;
    for (const char* how : {"--safe-mode", "R3D_SAFE=1"}) {
        bool arg = how[0] == '-';
        GameRun r = run_game(std::string("R3D_DEV=1 R3D_BENCH=1 ") + (arg ? "" : how), arg ? how : "", TV_GAME_EXE,
                             home.path);
        EXPECT_EQ(r.rc, 0) << how;
        EXPECT_EQ(r.out.find("vulkan"), std::string::npos) << how << ": " << r.out;
    }
    // Only the whole argument counts.
    GameRun partial = run_game("R3D_DEV=1 R3D_BENCH=1", "--safe-mode-please", TV_GAME_EXE, home.path);
    EXPECT_NE(partial.out.find("r3d: vulkan "), std::string::npos) << partial.out;
    // A settings file that is not an object gives OpenGL, with the settings line.
    file_write_atomic(home / "Tavrin Vero/settings.json", "[1]");
    GameRun bad = run_game("R3D_DEV=1 R3D_BENCH=1", "", TV_GAME_EXE, home.path);
    EXPECT_NE(bad.out.find("settings: settings.json could not be read; using the defaults\n"), std::string::npos)
        << bad.out;
    EXPECT_EQ(bad.out.find("vulkan"), std::string::npos) << bad.out;
}

TEST(GameExe, PacksBesideTheExecutableMountAndDamagedOnesAreRefused) {
    tvtest::TmpDir tmp("tvexepack");
    mkdir_p(tmp / "bin");
    mkdir_p(tmp / "Resources");
    ASSERT_TRUE(file_copy(TV_GAME_EXE, tmp / "bin/tavrin-vero"));
    chmod((tmp / "bin/tavrin-vero").c_str(), 0755);
    std::vector<PackEntry> e;
    e.push_back(PackEntry{"assets/app/note.txt", "packed", "", 0, 0, 0});
    std::string good = pack_bytes(e);
    ASSERT_FALSE(good.empty());
    file_write_atomic(tmp / "Resources/good.kpak", good);
    file_write_atomic(tmp / "Resources/cut.kpak", good.substr(0, 40));
    file_write_atomic(tmp / "Resources/packs.index", "pack cut.kpak\npack good.kpak\n");
    GameRun r = run_game("R3D_DEV=1 R3D_BENCH=3", "", tmp / "bin/tavrin-vero");
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("pack: " + tmp.path + "/bin/../Resources/cut.kpak refused: entry table runs past the end\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("good.kpak"), std::string::npos) << r.out;
}

}  // namespace
