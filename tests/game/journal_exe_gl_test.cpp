// The whole game in this process at 1920 x 1080, started once: the journal ("journal" with R3D_TAB
// 0 to 4) set up for each tab in turn, its frame kept as build/journal_tab<n>.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/hiker/screen_router.h"
#include "game/quests/journal.h"
#include "game/trip/dev_scenarios.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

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
    tvtest::GameTree tree{"tvjournaltabs"};
    const std::string& home = tree.dir.path;
    tvtest::GameEnv env{home, "1920x1080"};
    tvtest::EnvGuard tab_switch{"R3D_TAB", nullptr};
    tvtest::write_interface_shot_settings(home);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0) << "the game opens on the title";

    // The scenario again for each tab, as a start with R3D_TAB sets it up: from the Records tab on it
    // puts the trip some days under way. The first frames of a tab fade its panel in (four frames of
    // at most 0.05 s); the shot of a fresh start is its ninth frame, as is that of the tab whose trip
    // state moves the day on, the others come after the scene behind has settled.
    struct Case {
        int tab, frames;
    } cases[] = {{0, 9}, {1, 6}, {2, 6}, {3, 9}, {4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab));
        setenv("R3D_GAME", "journal", 1);
        setenv("R3D_TAB", std::to_string(c.tab).c_str(), 1);
        dev_switch_state = -1;
        dev_scenarios_run();
        ASSERT_EQ(screen_id, 10) << "the journal is open";
        ASSERT_EQ(journal_tab, c.tab);
        const tvtest::Shot s =
            tvtest::game_shot_after(c.frames, ("journal_tab" + std::to_string(c.tab) + ".ppm").c_str());
        ASSERT_EQ(s.w, 1920);
        ASSERT_EQ(s.h, 1080);
        EXPECT_EQ(journal_tab, c.tab) << "the tab stays while its frames are drawn";
        EXPECT_GT(light_share(s, 376, 228, 1544, 910), 0.004) << "text in the content rectangle";
        EXPECT_GT(light_share(s, 376, 162, 1544, 212), 0.01) << "the tab bar";
        EXPECT_GT(light_share(s, 1324, 942, 1544, 990), 0.01) << "the footer's button";
    }
}
