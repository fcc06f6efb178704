// The whole game in this process at 1920 x 1080, started once: the journal ("journal" with R3D_TAB
// 0 to 4) set up for each tab in turn, its frame kept as build/journal_tab<n>.ppm.
#include <gtest/gtest.h>

#include <cstdio>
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
    tvtest::TmpDir home{"tvjournaltabs"};
    tvtest::EnvGuard appdata{"APPDATA", home.path.c_str()};
    tvtest::EnvGuard homevar{"HOME", home.path.c_str()};
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    tvtest::EnvGuard no_launcher{"R3D_NO_LAUNCHER", "1"};
    tvtest::EnvGuard res{"R3D_RES", "1920x1080"};
    tvtest::EnvGuard game{"R3D_GAME", nullptr};
    tvtest::EnvGuard tab_switch{"R3D_TAB", nullptr};
    tvtest::write_interface_shot_settings(home.path);
    gfx2d_init();
    app_text_defaults();
    tvtest::hold_game_slot();
    app_startup();
    frame_hooks_run(5);
    tvtest::run_frames(2);
    ASSERT_EQ(screen_id, 0) << "the game opens on the title";

    for (int tab : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        // The scenario again for each tab: from the Records tab on it sets a trip some days under way.
        setenv("R3D_GAME", "journal", 1);
        setenv("R3D_TAB", std::to_string(tab).c_str(), 1);
        dev_switch_state = -1;
        dev_scenarios_run();
        ASSERT_EQ(screen_id, 10) << "the journal is open";
        ASSERT_EQ(journal_tab, tab);
        const int frames = getenv("TVX_FRAMES") ? atoi(getenv("TVX_FRAMES")) : 9;
        if (getenv("TVX_FRAMES")) tvtest::game_shot_after(2, ("journal_x2_tab" + std::to_string(tab) + ".ppm").c_str());
        const tvtest::Shot s = tvtest::game_shot_after(getenv("TVX_FRAMES") ? frames - 2 : frames, ("journal_tab" + std::to_string(tab) + ".ppm").c_str());
        ASSERT_EQ(s.w, 1920);
        ASSERT_EQ(s.h, 1080);
        EXPECT_EQ(journal_tab, tab) << "the tab stays while its frames are drawn";
        EXPECT_GT(light_share(s, 376, 228, 1544, 910), 0.004) << "text in the content rectangle";
        EXPECT_GT(light_share(s, 376, 162, 1544, 212), 0.01) << "the tab bar";
        EXPECT_GT(light_share(s, 1324, 942, 1544, 990), 0.01) << "the footer's button";
    }
}
