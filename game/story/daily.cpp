// The day's three tasks: drawn at each rollover from a stream seeded by the day alone, checked and
// paid on every world step with the hiker's own counters.
#include <cstdint>
#include <string>

#include "game/camp/camp.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/calendar.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"

// Base pay in dollars, indexed by task kind. Its eight entries match the range daily_kind_valid
// accepts and the 0..7 that the kind draw can give, so a new kind has to change all three.
static const int kDailyBase[8] = {7, 11, 7, 11, 5, 7, 7, 5};

// Callers here add 2 or 5 to a meter that is already in range, so the sum cannot overflow before
// it is clamped.
static int clamp_meter(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

bool daily_kind_valid(int k) { return k >= 0 && k < 8; }

// Kind -1 marks an empty slot, and daily_tasks stops at once when slot 0 holds it. The counter
// baselines stay as they are, because daily_tasks_roll takes them afresh.
void daily_tasks_clear() {
    DailyTaskFlags& d = daily_task_flags;
    for (int i = 0; i < 3; ++i) {
        d.kind[i] = -1;
        d.sub[i] = 0;
        d.target[i] = 0;
    }
    d.done = 0;
    d.bonus = 0;
}

// The next value of the day's stream: lane 4, masked to 31 bits.
static int32_t daily_next() { return rng_next(4); }

// The range test comes before the index into pop, and with no map loaded no species counts as
// living here.
static bool species_lives_here(int sp) { return map_current && sp >= 0 && sp < MAP_SPECIES && map_current->pop[sp] >= 1; }

// Takes the running counters as baselines so that progress starts from 0, then fills the three
// slots in order. How many values a slot draws depends on its kind, and a shut road skips the
// target draw, so adding or moving a draw changes every later slot.
void daily_tasks_roll() {
    DailyTaskFlags& d = daily_task_flags;
    d.done = 0;
    d.bonus = 0;
    d.base = stat_wood;
    d.fish0 = trip_fish_n;
    d.dist0 = trip_dist;
    d.track0 = trip_tracks;
    d.sold = 0;
    d.visited = 0;
    berries_picked = 0;
    daily_photo_mask = 0;
    rng_streams_init();
    // Unsigned arithmetic wraps, so any day number gives a defined seed. A result of 0 is replaced
    // by a fixed nonzero one.
    uint32_t seed = (uint32_t)clock_day * 884909819u - 1687415443u;
    rng_streams[4] = seed ? seed : 1799596469u;
    const bool road = road_open();
    for (int i = 0; i < 3; ++i) {
        int k = daily_next() & 7;
        if (i >= 1 && k == d.kind[0]) k = (k + 1) & 7;
        if (i == 2 && k == d.kind[1]) k = (k + 1) & 7;
        d.kind[i] = k;
        d.sub[i] = 0;
        // Nobody buys while the road is shut for the winter: the slot gathers firewood instead.
        if (k == 2 && !road) {
            d.kind[i] = 0;
            d.target[i] = 6;
            continue;
        }
        switch (k) {
        // Values from the stream are never negative, so the remainder is 0..4 and the target 4..8.
        case 0: d.target[i] = 4 + daily_next() % 5; break;
        case 1:
            d.sub[i] = daily_next() & 7;
            // A drawn species that is absent from the current map falls back to species 0.
            if (!species_lives_here(d.sub[i])) d.sub[i] = 0;
            d.target[i] = 1;
            break;
        case 2: d.target[i] = 3 + (daily_next() & 3); break;
        case 3: d.target[i] = 1 + daily_next() % 3; break;
        // Gives 1000, 1500, 2000 or 2500 m.
        case 4: d.target[i] = 1000 + 500 * (daily_next() & 3); break;
        case 5: d.target[i] = 2 + (daily_next() & 3); break;
        case 6: d.target[i] = 3; break;
        default: d.target[i] = 1; break;
        }
    }
}

// Running counters are compared with the baselines of the roll, while sales, berries, photos and
// the visit were zeroed there and are read directly. The result may exceed the target.
int daily_task_progress(int i) {
    if (i < 0 || i > 2) return 0;
    const DailyTaskFlags& d = daily_task_flags;
    switch (d.kind[i]) {
    case 0: return stat_wood - d.base;
    // The shift binds before the mask: with mask 5 (binary 101), species 2 gives 1 and species 1
    // gives 0. The range test keeps the shift count valid.
    case 1: return d.sub[i] >= 0 && d.sub[i] < 10 ? daily_photo_mask >> d.sub[i] & 1 : 0;
    case 2: return d.sold;
    case 3: return trip_fish_n - d.fish0;
    case 4: return (int)(trip_dist - d.dist0);
    case 5: return trip_tracks - d.track0;
    case 6: return berries_picked;
    case 7: return d.visited ? 1 : 0;
    default: return 0;
    }
}

int daily_task_reward(int i) {
    if (i < 0 || i > 2 || !daily_kind_valid(daily_task_flags.kind[i])) return 0;
    const int b = kDailyBase[daily_task_flags.kind[i]];
    // Whole-number division, so the extra grows in steps: base 11 at rep 30 pays 11 + 330 / 60 =
    // 16, and at rep 100 it pays 29.
    return b + b * rep / 60;
}

std::string daily_task_text(int i) {
    if (i < 0 || i > 2) return "";
    const DailyTaskFlags& d = daily_task_flags;
    const int k = d.kind[i];
    const std::string n = std::to_string(d.target[i]);
    int p = daily_task_progress(i);
    // Keeps an overshoot out of the text: 7 of 5 reads (5/5).
    if (p > d.target[i]) p = d.target[i];
    const std::string of = " (" + std::to_string(p) + "/" + n + ")";
    switch (k) {
    case 0: return "Gather " + n + " firewood" + of;
    case 1: return std::string("Take a photo of a ") + species_name(d.sub[i] >= 0 && d.sub[i] < 10 ? d.sub[i] : 0);
    case 2: return "Sell " + n + " things at the trailhead" + of;
    case 3: return "Catch " + n + " trout" + of;
    case 4: return "Walk " + n + " m" + of;
    case 5: return "Read " + n + " tracks" + of;
    case 6: return "Eat " + n + " handfuls of berries" + of;
    default: return "Visit the trailhead";
    }
}

// Runs on every step, so a bit in done per slot keeps a finished task from paying twice. Day 1 has
// no tasks to pay.
void daily_tasks() {
    DailyTaskFlags& d = daily_task_flags;
    if (clock_day == 1 || d.kind[0] == -1) return;
    for (int i = 0; i < 3; ++i) {
        if (d.done >> i & 1) continue;
        if (!daily_kind_valid(d.kind[i])) continue;
        if (daily_task_progress(i) < d.target[i]) continue;
        d.done |= 1 << i;
        // Worked out before the reputation rises: base 7 at rep 59 pays 13, though at 61 it would
        // pay 14. A later slot finishing in the same step does see the raised value.
        const int paid = daily_task_reward(i);
        money += paid;
        rep = clamp_meter(rep + 2);
        party_rep = clamp_meter(party_rep + 2);
        toast(("Daily done: +$" + std::to_string(paid) + ", +2 rep").c_str());
        sound_chime();
    }
    // 7 means bits 0, 1 and 2 are all set. The bonus flag makes this a single payment, since done
    // stays 7 on the steps that follow.
    if (d.done == 7 && !d.bonus) {
        d.bonus = 1;
        rep = clamp_meter(rep + 5);
        party_rep = clamp_meter(party_rep + 5);
        toast("All three of the day's tasks. Ada notices.");
    }
}
