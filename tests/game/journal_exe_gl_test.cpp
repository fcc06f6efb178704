// The built game started on the journal at 1920 x 1080 ("journal" with R3D_TAB 0 to 4); the frames
// are kept as build/journal_tab<n>.ppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_shot.h"

namespace {

tvtest::Shot journal_shot(int tab) {
    namespace fs = std::filesystem;
    tvtest::TmpDir tree("journalshot");
    std::error_code ec;
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, tree / d, ec);
    fs::create_directories(tree / "build", ec);
    const std::string home = tree / "home";
    tvtest::write_interface_shot_settings(home);
    const std::string cmd = "cd '" + tree.path + "' && env APPDATA='" + home + "' HOME='" + home +
                            "' SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_RES=1920x1080 R3D_SHOT=8 R3D_BENCH=9 "
                            "R3D_GAME=journal R3D_TAB=" +
                            std::to_string(tab) + " '" TV_GAME_SLOT "' '" TV_GAME_EXE "' --play 2>&1";
    const tvtest::CmdRun r = tvtest::run_command(cmd);
    EXPECT_EQ(r.rc, 0) << r.out;
    fs::copy_file(tree.path + "/build/valley.ppm",
                  std::string(TV_BINARY_DIR) + "/journal_tab" + std::to_string(tab) + ".ppm",
                  fs::copy_options::overwrite_existing, ec);
    return tvtest::read_ppm(tree.path + "/build/valley.ppm");
}

// The share of pixels in the rectangle that are lighter than the panel: text, icons and boxes.
double light_share(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0, light = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const uint8_t* p = s.at(x, y);
            ++n;
            light += p[0] + p[1] + p[2] > 330;
        }
    return n ? (double)light / n : 0.0;
}

}  // namespace

TEST(JournalExeGl, EachTabDrawsItsBodyInThePanel) {
    for (int tab : {0, 1, 2, 3, 4}) {
        const tvtest::Shot s = journal_shot(tab);
        ASSERT_EQ(s.w, 1920) << tab;
        ASSERT_EQ(s.h, 1080) << tab;
        // Text in the content rectangle, the tab bar and the footer's button.
        EXPECT_GT(light_share(s, 376, 228, 1544, 910), 0.004) << tab;
        EXPECT_GT(light_share(s, 376, 162, 1544, 212), 0.01) << tab;
        EXPECT_GT(light_share(s, 1324, 942, 1544, 990), 0.01) << tab;
    }
}
