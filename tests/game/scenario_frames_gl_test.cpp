// One start-up of the whole game in this process, then every developer scenario in turn: each is
// set up from the title screen, runs a few drawn frames and must stand on its screen afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/game_start.h"
#include "party/net_role.h"
#include "platform/input.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "support/game_env.h"
#include "support/game_shot.h"
#include "support/tmpdir.h"

namespace {

void run_frames(int n) {
    for (int i = 0; i < n && !quit_flag; ++i) app_frame();
}

TEST(ScenarioFramesGl, EveryScenarioRunsFramesOnItsScreen) {
    tvtest::TmpDir home("tvscenframes");
    tvtest::GameEnv env{home.path, "480x270"};
    tvtest::EnvGuard tab{"R3D_TAB", nullptr};
    // These frames are checked for running, not for their looks.
    tvtest::write_lowest_settings(home.path);

    gfx2d_init();
    app_text_defaults();
    tvtest::hold_game_slot();
    app_startup();
    frame_hooks_run(5);
    run_frames(2);
    ASSERT_EQ(screen_id, 0) << "the game opens on the title";

    // -1: the scenario's screen depends on what the valley holds; it only has to draw and not fall over.
    struct Case {
        const char* name;
        int screen;
    } cases[] = {
        {"continue", 0}, {"continue_map", 0}, {"play", 1},      {"track", 1},     {"kitchen", 1},  {"tips", 1},
        {"forage", 1},   {"pause", 2},        {"radial", 1},    {"hudbusy", 1},   {"settings", 3}, {"over", 4},
        {"win", 5},      {"pack", 6},         {"craft", 6},     {"shop", -1},     {"host", 18},    {"join", 19},
        {"netlost", 16}, {"party", 17},       {"partyhud", -1}, {"sleepwait", -1}, {"stash", 15},  {"town", 1},
        {"herd", 1},     {"zoo", 1},          {"stalk", 1},     {"ranger", -1},   {"fish", -1},    {"hold", -1},
        {"custom", 8},   {"mapzoom", 9},      {"map", 9},       {"journal", 10},  {"camera", -1},  {"photo", -1},
        {"gear", -1},    {"talk", -1},        {"yard", 13},     {"summary", -1},  {"home", 13},    {"offer", -1},
        {"survey", 10},  {"hud", 1},          {"no-such-scenario", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the title, as a fresh start leaves the game.
        trip_state_reset();
        party_mode = 0;
        net_role = 0;
        title_return();
        hiker_state.control = 0;
        setenv("R3D_GAME", c.name, 1);
        dev_switch_state = -1;
        dev_scenarios_run();
        run_frames(2);
        fprintf(stderr, "scenario %s: screen %d\n", c.name, screen_id);
        ASSERT_FALSE(quit_flag) << c.name << " ended the game";
        if (c.screen >= 0) {
            EXPECT_EQ(screen_id, c.screen) << c.name;
        }
    }
}

}  // namespace
