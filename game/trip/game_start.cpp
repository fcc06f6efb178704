/*
 * Sets up the game modules at startup and puts the shared trip state back to the first morning of
 * a new trip. Startup builds the tables first, then reads the settings, profile and home, looks
 * for a saved trip, and finally runs the trip reset, so the title screen opens over a state at day
 * 1, 08:00. The reset writes globals that belong to many modules and calls their own reset
 * functions; a per-trip value left out of it carries over into the next trip.
 */
#include "game/trip/game_start.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/compass.h"
#include "game/hud/map.h"
#include "game/items/gear.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/items/photo_roll.h"
#include "game/camp/camp.h"
#include "game/camp/stash.h"
#include "game/life/fishing.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/quests/house.h"
#include "game/quests/records.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/home.h"
#include "game/trip/needs.h"
#include "game/trip/profile.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/animal_copies.h"
#include "party/claims.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/people_copies.h"
#include "render3d/scene/sun.h"
#include "runtime/devswitch.h"
#include "runtime/rnd.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "game/life/legends.h"
#include "services/boot_counter.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

void trip_state_reset() {
    clock_day = 1;
    clock_hour = 8.0f;
    // One step of the shared state for the moon.
    uint32_t x = rnd_state;
    // A xorshift step. The new state is stored back, so the next reset draws another phase; a
    // state of 0 would stay 0.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rnd_state = x;
    // r runs from 0 to 0.9999, which puts the phase between about 0.18 and 0.82. A remainder of
    // 5000 gives r = 0.5 and a phase of about 0.5.
    const float r = (float)((x & 0x7FFFFFFFu) % 10000u) / 10000.0f;
    moon_phase = 11796.0f / 65536.0f + 41943.0f / 65536.0f * r;
    if (moon_phase >= 1.0f) moon_phase -= 1.0f;
    sky_set_moon_phase(moon_phase);
    needs = Needs{100.0f, 100.0f, 70.0f, 85.0f};
    // The run latch follows the needs: a trip that ended spent must not leave the new one unable to run
    // until its first world step.
    can_run = 1;
    party_flags.downed = 0;
    trip_wood = trip_signs = trip_nights = trip_collapses = trip_finished = 0;
    trip_dist = 0.0f;
    first_day_checklist = 0;
    stat_wood = 0;
    collapse_countdown = CollapseCountdown{0.0f, 0};
    pack_new_trip();
    party_rep = 0;
    tools_reset();
    stash_clear();
    pcrate_clear();
    claims_reset();
    animal_copies_forget();
    people_copies_forget();
    jacket_worn = 0;
    effects_clear();
    for (int& t : gear_tiers) t = 0;
    // Index 1 is the one gear entry that starts at tier 1, so this must follow the loop that
    // zeroes them.
    gear_tiers[1] = 1;
    story_reset();
    // These two are read before the whole struct is replaced and put back after it: wetness and
    // the bolt timer run on across a new trip.
    const float wetness = weather_state.wetness, bolt = weather_state.bolt_timer;
    weather_state = WeatherState{};
    weather_state.left = 30.0f;
    weather_state.wind = 13107.0f / 65536.0f;
    weather_state.forced_day = -1;
    weather_state.wetness = wetness;
    weather_state.bolt_timer = bolt;
    map_state_reset();
    valley_events_reset();
    // The seen mask is passed through; the other four masks start empty.
    wildlife_masks = WildlifeMasks{0, 0, wildlife_masks.seen, 0, 0};
    trip_fire_late = 0;
    stat_photos = 0;
    trip_fish_n = trip_fish_big = trip_fish_legend = trip_tracks = trip_qdone = trip_fed = 0;
    quests_reset();
    contracts_reset();
    fishing_stop();
    side_jobs_reset();
    people_clear();
    // A run still waiting to be banked belongs to the old trip and must not be credited from the
    // new one.
    run_pending_clear();
    legends_reset();
    records_reset();
    photos_reset();
    sky_set_hour(clock_hour);
}

void game_module_init() {
    toast_clear();
    time_rate = 60.0f;
    ply_init();
    ui_theme_load();
    map_state_init();
    compass_points_init();
    items_init();
    effects_init();
    recipes_init();
    gear_table_init();
    story_init();
    vendor_stock_init();
    fishing_bobber_make();
    photos_init();
    tools_init();
    look_palettes_init();
    looks_init();
    people_init();
    // One copy of the game writes this folder's saves; the temporary files of a killed one go.
    if (userdir_lock()) userdir_tmp_sweep();
    else toast(trip_save_failed_text());
    settings_load();
    // Copied only after the settings are loaded, or the view would start from the value held
    // before the file was read.
    hiker_state.first_person = settings_first_person;
    profile_read();
    home_load();
    // Status 2 covers both a damaged home and one opened from its backup; the message says which.
    if (home_state.status == 2) {
        printf("save: %s\n", home_state.message.c_str());
        toast(home_state.message.c_str());
    }
    // The town was built before the home was read: its yard now stands as the home has it.
    yard_rebuild();
    quests_init();
    contracts_init();
    side_jobs_init();
    weather_precip_table();
    records_init();
    saved_trip_present = trip_file_exists() ? 1 : 0;
    if (saved_trip_present) saved_trip_summary();
    trip_state_reset();
    look_apply();
    screen_id = 0;
    ui_screen_reset(0);
    if (safe_mode) safe_mode_dialog_pending = 1;
    // Runs after the reset and the title screen, so what a scenario sets up is not wiped by them.
    dev_scenarios_run();
    cursor_mode_refresh();
}
