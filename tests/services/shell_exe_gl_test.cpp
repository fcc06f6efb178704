// The built game's own start-up around the shell: a rescue start from the start counter that leaves
// the player's settings file alone, and the restart test's relaunch.
#include <gtest/gtest.h>

#include <string>

#include "runtime/files.h"
#include "support/game_shot.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

TEST(ShellExeGl, TwoUnfinishedStartsGiveARescueStartThatWritesNothing) {
    tvtest::TmpDir tree("tvrescue");
    const std::string dir = tree / "home/Tavrin Vero";
    mkdir_p(dir);
    // The player's own file asks for Vulkan and full scale; interface-shot quality keeps frames cheap.
    const std::string mine = "{\"renderer\":1,\"preset\":4,\"rscale\":1000,\"fps_target\":0,\"shadow_q\":1,"
                             "\"terrain_q\":1,\"veg_q\":1,\"grass_q\":1,\"water_q\":0,\"gi_q\":0,\"shadow_res\":0,"
                             "\"lod_q\":1,\"light_q\":1,\"aa\":0,\"win\":3}\n";
    file_write_atomic(dir + "/settings.json", mine);
    file_write_atomic(dir + "/boot.pending", "2");
    tvtest::CmdRun r = tvtest::run_game_in(tree, "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_BENCH=5", "",
                                           tvtest::ShotScene::as_is);
    EXPECT_EQ(r.rc, 0) << r.out;
    // OpenGL whatever the file asks for, and the file untouched.
    EXPECT_EQ(r.out.find("vulkan"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("r3d: "), std::string::npos) << r.out;
    EXPECT_EQ(file_read_text(dir + "/settings.json"), mine);
    // The count was raised to 3; it goes once frames have been drawn for 3 s.
    const std::string left = file_read_text(dir + "/boot.pending");
    EXPECT_TRUE(left == "3" || !file_exists(dir + "/boot.pending")) << left;
}

TEST(ShellExeGl, RestartTestRelaunchesOnceAndReports) {
    tvtest::TmpDir tree("tvrestart");
    // An early frame, in a 960 x 540 window rather than the interface settings' 1920 x 1080, as a
    // frame of the game costs seconds under the software renderer. TEMP holds the marker and the
    // result; the relaunched copy inherits it with the rest of the environment, and its output goes
    // to the same pipe, so the run ends when both copies have.
    tvtest::CmdRun r = tvtest::run_game_in(tree,
                                           "SDL_AUDIODRIVER=dummy TEMP='" + tree.path +
                                               "' R3D_DEV=1 R3D_NO_LAUNCHER=1 R3D_WINTEST=0 R3D_RESTART_AT=3 R3D_BENCH=4",
                                           "", tvtest::ShotScene::interface);
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("restart test: relaunching at frame 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("restart test: this is the relaunched game - it started, and will not restart again\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(file_read_text(tree / "tavrin-lake-restart-ok"), "relaunched and running on opengl");
    EXPECT_FALSE(file_exists(tree / "tavrin-lake-restart-test"));
    // One relaunch only.
    EXPECT_EQ(r.out.find("restart test: relaunching"), r.out.rfind("restart test: relaunching"));
}

}  // namespace
