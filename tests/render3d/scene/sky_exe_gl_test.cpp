// The built game without its sky: start-up step 0 fails and the program ends cleanly before its
// first frame.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/game_shot.h"
#include "support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

// A run folder like the real one, every asset linked in but the sky image.
void link_run_tree_without_sky(const std::string& dst) {
    const fs::path run = TV_RUN_DIR;
    fs::create_symlink(run / "packages", fs::path(dst) / "packages");
    // These folders are real, not links, so that single entries can be left out; hdri stays empty
    // and the sky file cannot be opened. They must exist before the loops put links in them.
    fs::create_directories(fs::path(dst) / "assets/polyhaven/hdri");
    for (const auto& e : fs::directory_iterator(run / "assets"))
        if (e.path().filename() != "polyhaven") fs::create_symlink(e.path(), fs::path(dst) / "assets" / e.path().filename());
    for (const auto& e : fs::directory_iterator(run / "assets/polyhaven"))
        if (e.path().filename() != "hdri")
            fs::create_symlink(e.path(), fs::path(dst) / "assets/polyhaven" / e.path().filename());
}

TEST(SkyExeGl, MissingSkyEndsTheGameBeforeItsFirstFrame) {
    tvtest::TmpDir tree("tvsky"), home("tvskyhome");
    link_run_tree_without_sky(tree.path);
    // Standard error joins the pipe, so messages from both streams can be searched in one string.
    const std::string cmd = tvtest::game_command(tree.path, home.path, "R3D_DEV=1 R3D_BENCH=5", "--play 2>&1");
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Reached only after reading to the end of output; closing sooner could kill a game still
    // writing. The result is a wait status, hence the macros below.
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st)) << "the game died of a signal\n" << out;
    EXPECT_EQ(WEXITSTATUS(st), 0) << out;
    // The leading newline demands that the message start a line of its own.
    EXPECT_NE(out.find("\nhdr: cannot read assets/polyhaven/hdri/kloofendal_48d_partly_cloudy_puresky_4k.hdr\n"),
              std::string::npos)
        << out;
    // A sky that loads logs a line with this prefix, so its absence shows that the load stopped
    // early.
    EXPECT_EQ(out.find("sky: "), std::string::npos) << out;
    EXPECT_EQ(out.find("bench: "), std::string::npos) << "a frame ran\n" << out;
}

}  // namespace
