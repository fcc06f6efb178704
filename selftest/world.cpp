// The self-tests' shared set-ups: the main story, a fresh trip, play entered, the spawn placement, a
// clean home; and test 13, which is a fresh trip and the aim probe.
#include "selftest/world.h"

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/camp/camp.h"
#include "game/trip/world_step.h"
#include "game/trip/trip_start.h"
#include "render3d/models/world_setup.h"
#include "runtime/files.h"
#include "selftest/selftest.h"

// The survey fields are cleared first because run_start builds the arc from them.
void selftest_main_story() {
    survey_state.arc = 0;
    survey_state.survey_n = 0;
    survey_state.sv_ret = -1;
    survey_state.sv_ret_m = 0;
    run_start();
}

// The map is switched before the trip starts, since the trip begins on the current map.
void selftest_fresh_trip(const char* map_key) {
    map_switch(map_key);
    selftest_main_story();
    trip_start();
    screen_id = 1;
}

void selftest_enter_play() { play_screen_enter(); }

Animal* selftest_first_deer() {
    for (Animal* a : animal_list)
        if (a && a->sp == 0 && a->alive) return a;
    return nullptr;
}

void selftest_spawn_place() { hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw); }

void selftest_pass_hours(float hours) {
    // Part minutes are dropped: 1.5 hours makes 90 steps, while 0.01 hours makes none.
    const int steps = (int)(hours * 60.0f);
    screen_id = 1;
    for (int i = 0; i < steps; ++i) {
        // Refilled before every step, so no need can run down over a long wait.
        needs.warmth = needs.food = needs.water = needs.energy = 100.0f;
        // A lit fire below 30 is raised to 120 ahead of the step; an unlit one stays out.
        if (fire_state.lit && fire_state.fuel < 30.0f) fire_state.fuel = 120.0f;
        world_step_fixed(1.0f);
    }
}

void selftest_clean_home() {
    // The files go as well as the state in memory, so a later load cannot bring the old home back.
    file_delete(home_path());
    file_delete(home_bak_path());
    home_reset();
}

int selftest_aim_wrapper() {
    selftest_fresh_trip("tavrin");
    tree_grid_build();
    return aim_probe();
}
