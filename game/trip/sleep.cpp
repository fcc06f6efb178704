/*
 * Turns a night's sleep into its effects on the needs, the pack and the clock. For a hiker outside
 * a party, sleep_now runs night_pass, night_clock and night_outcome in that order: the night is
 * judged on the evening's state, then the fire goes out and the clock moves, then the message
 * names the new day. warm_night and hungry_night carry the verdict from the first step to the
 * last.
 */
#include "game/trip/sleep.h"

#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/house.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_life.h"
#include "render3d/scene/sun.h"
#include "runtime/json.h"
#include "services/telemetry.h"
#include "ui/settings.h"
#include "party/players.h"

int warm_night = 0, hungry_night = 0;

// The fire goes out and the clock moves to 06:30, rolling the day only when that passes midnight.
static void night_clock() {
    fire_state.lit = 0;
    fire_state.fuel = 0.0f;
    clock_wake_at(6.5f);
}

// Moves the clock and sky only; the needs and the pack are untouched.
void night_skip() {
    night_clock();
    sky_set_hour(clock_hour);
}

bool sleep_now() {
    // 1.
    if (!(clock_hour > 18.5f || clock_hour < 5.0f)) {
        // Reached from 05:00 to 18:30 inclusive; the allowed hours wrap over midnight.
        toast("Too early to sleep. Wait for the evening.");
        return false;
    }
    // 2.
    if (party_active()) return party_turn_in();
    // 3.
    night_pass();
    // Must follow night_pass, which counts a lit fire as a warm night; this call puts it out.
    night_clock();
    sky_set_hour(clock_hour);
    night_outcome();
    Val props = json_object();
    telemetry_common_props(props);
    telemetry_event("night_slept", props);
    progress_recheck();
    // Saving comes last so the file holds the morning's state.
    if (autosave_enabled()) trip_save();
    return true;
}

bool night_pass() {
    // 1..2.
    first_day_mark(7);
    trip_nights += 1;
    const int far = (int)std::hypot(hiker_state.x - campsite.x, hiker_state.z - campsite.z);
    if (far > farthest_night) farthest_night = far;
    // 3.
    const float food = needs.food, water = needs.water;
    const bool warm = fire_state.lit || needs.warmth > 45.0f || own_bed_night;
    // A cold night takes 30 off but ends no lower than 8: 40 becomes 10, and 20 becomes 8.
    needs.warmth = warm ? std::fmax(needs.warmth, 60.0f) : std::fmax(needs.warmth - 30.0f, 8.0f);
    // 4. From the values before the night.
    const bool hungry = food < 25.0f, thirsty = water < 25.0f;
    float energy = warm ? 100.0f : 70.0f;
    if (hungry) energy = std::fmin(energy, 80.0f);
    if (thirsty) energy = std::fmin(energy, 75.0f);
    // Caps combine by the lowest: warm but hungry and thirsty gives 75, cold alone 70, cold and
    // hungry 60.
    if (!warm && hungry) energy = 60.0f;
    if (!warm && party_difficulty() == 2) energy = std::fmin(energy, 60.0f);
    needs.energy = energy;
    // 5..6.
    needs.food = std::fmax(food - 10.0f * hunger_rate_mult(), 6.0f);
    if (party_thirst_on()) needs.water = std::fmax(water - 14.0f * hunger_rate_mult(), 5.0f);
    effects_clear();
    // 7.
    side_job_bear_check();
    // 8. A bear at the pack: trout in it, no canister, and a bear about.
    const bool trout = pack_counts[2] > 0 || pack_counts[3] > 0;
    const bool legend_bear = legend_state.bear && legend_state.bear->alive;
    // The clock has not moved yet, so on days 1 and 2 only a living legend bear can bring the raid
    // about.
    if (trout && gear_tiers[13] == 0 && (legend_bear || clock_day > 2)) {
        const int diff = party_difficulty();
        float chance = diff == 0 ? 0.2f : diff == 2 ? 0.7f : diff == 3 ? 0.0f : 0.4f;
        // Overrides the difficulty, even the 0 of setting 3; rng_unit stays below 1, so the raid
        // is then certain.
        if (bear_about()) chance = 1.0f;
        if (rng_unit(0) < chance) {
            pack_counts[2] = pack_counts[3] = 0;
            toast("In the night something tore into the pack. The fish are gone. Mateo sells a bear box.");
            sound_warn();
        }
    }
    // 9.
    warm_night = warm;
    hungry_night = hungry;
    return hungry;
}

void night_outcome() {
    // Read after the clock has moved: sleeping at 22:00 on day 3 reports day 4, and sleeping at
    // 02:00 on day 4 also reports day 4.
    const std::string day = "Day " + std::to_string(clock_day);
    // Cold is tested first, so a night both cold and hungry reports only the shivering.
    if (!warm_night)
        toast((day + ". You shivered through the night.").c_str());
    else if (hungry_night)
        toast((day + ". You slept badly on an empty stomach.").c_str());
    else
        toast((day + ". You slept well.").c_str());
}
