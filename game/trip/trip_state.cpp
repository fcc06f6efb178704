/*
 * Holds the trip statistics and puts the trip's globals back to their new-trip values, some by
 * assignment and some through the reset functions of other modules. trip_start and trip_restart
 * both call the reset before camp_reset and before placing the hiker. The shared random state is
 * advanced here, not reseeded, so trips started one after another get different moons.
 */
#include "game/trip/trip_state.h"

float trip_dist = 0.0f;
int trip_wood = 0;
int trip_signs = 0;
int trip_nights = 0;
int trip_collapses = 0;
int trip_finished = 0;
int trip_fish_n = 0;
int trip_fish_big = 0;
int trip_fish_legend = 0;
int trip_tracks = 0;
int trip_qdone = 0;
int trip_fed = 0;
int trip_fire_late = 0;
int stat_photos = 0;

#include <cmath>

#include "game/camp/camp.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/trip/home.h"
#include "game/trip/needs.h"
#include "game/trip/trip_start.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "render3d/scene/sun.h"
#include "runtime/rnd.h"

void trip_state_reset() {
    clock_day = 1;
    clock_hour = 8.0f;
    // One xorshift step on the shared state. Zero maps to itself, so the state must never be zero
    // or the draws would stop varying.
    uint32_t x = rnd_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rnd_state = x;
    const float r = (float)((x & 0x7FFFFFFFu) % 10000) / 10000.0f;
    // The fractions are about 0.18 and 0.64, so the phase runs from 0.18 to just under 0.82; r =
    // 0.5 gives 0.5.
    moon_phase = std::fmod(11796.0f / 65536.0f + 41943.0f / 65536.0f * r, 1.0f);
    sky_set_moon_phase(moon_phase);
    needs = {100.0f, 100.0f, 70.0f, 85.0f};
    wildlife_masks.legends_party = 0;
    trip_wood = trip_signs = trip_nights = trip_collapses = trip_finished = 0;
    first_day_checklist = 0;
    fire_state = {0, 0.0f};
    trip_fire_late = 0;
    trip_dist = 0.0f;
    stat_wood = stat_photos = 0;
    collapse_countdown = {0.0f, 0};
    pack_new_trip();
    party_rep = 0;
    hold_item(-1);
    // Overwrites the whole struct, so its other two fields are zero whatever hold_item left there.
    held_item = {-1, 0, 0};
    jacket_worn = 0;
    wildlife_masks.shot = wildlife_masks.legend_shot = 0;
    effects_clear();
    trip_qdone = trip_tracks = trip_fed = trip_fish_n = trip_fish_big = trip_fish_legend = 0;
    wildlife_masks.fed_mask = 0;
    gear_reset();
    run_pending_clear();
    for (int i = 0; i < SIDE_JOB_SLOTS; ++i) side_job_state.state[i] = side_job_state.progress[i] = 0;
    side_job_state.done = 0;
    // The same start values as weather_reset, so a change to one belongs in the other. Ground
    // wetness and the lightning timer are left alone: ground still wet from the last trip dries
    // out through weather_wetness_step.
    weather_state.state = 0;
    weather_state.next = 0;
    weather_state.left = 30.0f;
    weather_state.intensity = 0.0f;
    weather_state.flash = 0.0f;
    weather_state.rain_h = 0.0f;
    weather_state.wind = 13107.0f / 65536.0f;
    weather_state.dir = 0.0f;
    weather_state.target_dir = 0.0f;
    weather_state.wet_yesterday = 0;
    weather_state.fresh_air = 0.0f;
    weather_state.forecast = 0;
    weather_state.forced = 0;
    weather_state.forced_day = -1;
    records_reset();
    // A wait of 3 lets the first chance draw happen on the third roll; a story request can come
    // sooner.
    valley_event = {-1, 0, 3, 0};
    sky_set_hour(clock_hour);
}
