// The whole game in this process, the hiker beside the own stash with the mouse captured: the left
// click that is the use opens the stash screen and does nothing on it, wherever the captured pointer
// lies (here over the screen's "Store $1" button).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/camp/pitches.h"
#include "game/camp/stash.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/trip_start.h"
#include "render3d/scene/overlay.h"
#include "runtime/devswitch.h"
#include "support/game_frames.h"
#include "support/sdl_events.h"
#include "support/tmpdir.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

float store_x = -1.0f, store_y = -1.0f;
void keep_store_label(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text && std::string(r.text) == "Store $1") {
        store_x = r.x0;
        store_y = r.y0;
    }
}

void click() {
    tvtest::push_button(true, SDL_BUTTON_LEFT);
    tvtest::run_frames(1);
    tvtest::push_button(false, SDL_BUTTON_LEFT);
    tvtest::run_frames(2);
}

}  // namespace

TEST(StashClickExeGl, TheClickThatOpensTheStashDoesNothingOnIt) {
    tvtest::GameTree tree{"tvstashclick"};
    const std::string& home = tree.dir.path;
    tvtest::GameEnv env{home, "1280x720"};
    tvtest::write_interface_shot_settings(home);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0) << "the game opens on the title";
    SDL_SetEventFilter(tvtest::drop_real_focus, nullptr);

    setenv("R3D_GAME", "play", 1);
    dev_switch_state = -1;
    dev_scenarios_run();
    ASSERT_EQ(screen_id, 1);
    Thing* stash = nullptr;
    for (Thing* t : thing_list)
        if (t && t->active && t->kind == 35 && camp_is_own_pitch_thing(t)) stash = t;
    ASSERT_NE(stash, nullptr) << "the own pitch has its stash";
    hiker_place(stash->x + 1.2f, stash->z, yaw_toward(stash->x + 1.2f, stash->z, stash->x, stash->z));
    settings_look_always = 1;
    money = 40;
    tvtest::run_frames(2);
    ASSERT_EQ(usable_thing(), stash);

    // The first click opens the screen; where it draws its button is noted, and the screen closed.
    overlay_record_hook = keep_store_label;
    click();
    overlay_record_hook = nullptr;
    ASSERT_EQ(screen_id, 15);
    ASSERT_GE(store_x, 0.0f) << "the screen shows its Store button";
    play_screen_enter();
    tvtest::run_frames(1);
    ASSERT_EQ(screen_id, 1);

    // The captured pointer moved over that button, and a second click.
    tvtest::push_motion(0, 0, (int)store_x + 10 - ui_input.mouse_x, (int)store_y + 5 - ui_input.mouse_y);
    tvtest::run_frames(1);
    ASSERT_EQ(screen_id, 1);
    // The motion also turned the view (and the window may have grown to the display meanwhile): the
    // hiker faces the stash again, level, so the click's use falls on it whatever the turn aimed at.
    hiker_place(stash->x + 1.2f, stash->z, yaw_toward(stash->x + 1.2f, stash->z, stash->x, stash->z));
    hiker_state.cam_pitch = 0.0f;
    tvtest::run_frames(2);
    ASSERT_EQ(aim_thing(), stash);
    click();
    EXPECT_EQ(screen_id, 15) << "the stash screen is open";
    EXPECT_EQ(money, 40) << "no dollar went into the stash";
    EXPECT_EQ(stash_state.money, 0);
}
