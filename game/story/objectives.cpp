// The step kinds: what each measures, when it is met, the figure it shows, how a party combines the
// hikers' values, and the wants that steer the world toward open steps.
#include <algorithm>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hud/map.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/handshake.h"

// Decides when a story step is met, what figure it shows and how a party shares it. A step is a
// kind, sub and count; objective_met tests it against the local hiker's counters and
// story_step_tally turns those counters into a number to show. In a party, story_step_share_value
// gives one hiker's value, and story_step_party_met and story_step_party_tally read the combined
// one. The wants walk the steps not yet marked done.
int story_bit_count(int mask) {
    unsigned m = (unsigned)mask;
    int n = 0;
    // Each pass clears the lowest set bit, so 12 goes to 8 and then 0 and gives 2; the unsigned
    // copy keeps m - 1 defined when only the top bit is set.
    for (; m; m &= m - 1) ++n;
    return n;
}

int story_legends_on_film() { return story_bit_count(wildlife_masks.legend_shot); }

int story_flag(int sub) {
    switch (sub) {
    // Flag 6 has two sources, its bit and night_sky_shot, and either one sets it. Flags 9 to 11
    // are read from variables of their own, not from story_flags.
    case 6: return (story_flags >> 6 & 1) || night_sky_shot ? 1 : 0;
    case 0: case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 12: return story_flags >> sub & 1;
    case 9: return trip_fed ? 1 : 0;
    case 10: return tarp_up ? 1 : 0;
    case 11: return trip_fish_legend ? 1 : 0;
    default: return 0;
    }
}

// Flags 9 to 11 are not packed, so bit 9 is free for flag 12: flags 0 and 12 give 1 + 512 = 513,
// which story_sflags_set turns back into 4097 in story_flags.
int story_sflags() {
    int v = 0;
    for (int n = 0; n <= 8; ++n)
        if (story_flag(n)) v |= 1 << n;
    if (story_flag(12)) v |= 1 << 9;
    return v;
}

void story_sflags_set(int v) {
    story_flags = (v & 0x1FF) | (v >> 9 & 1) << 12;
    night_sky_shot = v >> 6 & 1;
}

// A job is taken: a quest or a side job with a state above 0.
static bool job_taken() {
    if (quest_table)
        for (int i = 0; i < QUEST_COUNT; ++i)
            if (quest_table[i].state > 0) return true;
    return side_jobs_any_started();
}

static int best_photo(int sp) { return sp >= 0 && sp < 10 ? photo_best[sp] : 0; }
static int pack_count(int kind) { return kind >= 0 && kind < ITEM_KINDS ? pack_counts[kind] : 0; }
static int gear_tier(int line) { return line >= 0 && line < GEAR_LINES ? gear_tiers[line] : 0; }
// Bits of a mask against a count: an empty mask meets only a count of 0 or less.
static bool bits_meet(int mask, int count) { return story_bit_count(mask) >= count; }

int objective_met(int kind, int sub, int count) {
    switch (kind) {
    case 0: return stat_wood >= count;
    case 1: return story_flag(sub);
    case 2: return trip_nights >= count;
    case 3: return bits_meet(story_state.talked, count);
    case 4: return job_taken();
    case 5: return gear_tier(sub) >= count;
    case 6: return trip_tracks >= count;
    case 7: return bits_meet(wildlife_masks.shot, count);
    // sub is a mask of signs, and each of its bits must be present: with sub 5, trip_signs 4 is
    // not enough and 7 is. A sub of 0 is met at once.
    case 8: return (trip_signs & sub) == sub;
    case 9: return trip_fish_n >= count;
    case 10: return !(weather_state.rain_h < (float)count);
    case 11: return side_job_state.done + trip_qdone >= count;
    case 12: return rep >= count;
    case 13: return sub >= 0 && sub < 31 && (wildlife_masks.legend_shot >> sub & 1);
    case 14: return side_job_state.done >= count;
    // This holds only while the event is current; chapter_progress keeps the step done afterwards
    // through its bit in ch_done.
    case 15: return valley_event.cur == sub;
    case 16: return map_explored_share() >= count;
    case 17: return best_photo(sub) >= count;
    case 18: return pack_count(sub) >= count;
    case 19: return sub >= 0 && sub < 31 && (story_state.pl_signs >> sub & 1);
    case 20: return sub >= 0 && sub < 31 && (story_state.pl_dawn >> sub & 1);
    case 21: return farthest_night >= count;
    case 22: return bits_meet(story_state.pl_heard, count);
    case 23: return bits_meet(story_state.pl_heard | wildlife_masks.shot, count);
    default: return 0;
    }
}

static bool step_in_range(int c, int i) { return c >= 0 && c < story_state.chapter_count && i >= 0 && i < story_state.steps[c]; }
static int slot_of(int c, int i) { return c * STORY_STEPS + i; }

int story_step_met(int c, int i) {
    if (!step_in_range(c, i)) return 0;
    const int s = slot_of(c, i);
    return objective_met(story_state.kind[s], story_state.sub[s], story_state.count[s]);
}

int story_step_tally(int kind, int sub) {
    switch (kind) {
    case 0: return stat_wood;
    case 2: return trip_nights;
    case 3: return story_bit_count(story_state.talked);
    case 6: return trip_tracks;
    case 7: return story_bit_count(wildlife_masks.shot);
    case 8: return story_bit_count(sub & trip_signs);
    case 9: return trip_fish_n;
    // Truncation keeps the figure below the goal until the step is met: 2.9 against 3 shows 2.
    case 10: return (int)weather_state.rain_h;
    case 11: return side_job_state.done + trip_qdone;
    case 12: return rep;
    case 14: return side_job_state.done;
    case 16: return map_explored_share();
    case 18: return pack_count(sub);
    case 22: return story_bit_count(story_state.pl_heard);
    case 23: return story_bit_count(story_state.pl_heard | wildlife_masks.shot);
    default: return -1;
    }
}

// Kind 8 counts the bits of its sub and ignores count, so sub 7 runs to 3.
int story_step_goal(int kind, int sub, int count) { return kind == 8 ? story_bit_count(sub) : count; }

std::string story_step_count_text(int c, int i) {
    if (!step_in_range(c, i)) return "";
    const int s = slot_of(c, i);
    const int kind = story_state.kind[s], sub = story_state.sub[s];
    int e = story_step_tally(kind, sub);
    // The party's figure replaces the local one only for the first open step of the current
    // chapter, and a negative value leaves the local one.
    if (c == story_state.chapter && net_in_session() && i == story_first_open_step()) {
        const int v = party_obj_step_value(i);
        if (v >= 0) e = v;
    }
    if (e < 0) return "";
    const int n = story_step_goal(kind, sub, story_state.count[s]);
    if (n <= 1) return "";
    return std::to_string(std::min(e, n)) + "/" + std::to_string(n);
}

std::string story_step_progress_text(int c, int i) {
    if (c == story_state.chapter && step_in_range(c, i)) {
        const std::string party = party_obj_step_text(i);
        if (!party.empty()) return party + " in the party";
    }
    return story_step_count_text(c, i);
}

std::string story_open_step_progress() {
    const int i = story_first_open_step();
    return i < 0 ? "" : story_step_progress_text(story_state.chapter, i);
}

// A new kind needs a case here and matching ones in story_step_share_value, story_step_party_met
// and story_step_party_tally; without them it counts as each hiker's own and shares 0.
int story_step_share_mode(int kind) {
    switch (kind) {
    case 2: case 10: return 0;
    case 1: case 4: case 13: case 15: case 19: case 20: return 1;
    case 0: case 6: case 9: case 11: case 14: return 2;
    case 3: case 7: case 8: case 22: case 23: return 3;
    case 12: case 16: case 17: case 21: return 4;
    case 5: case 18: return 5;
    default: return 0;
    }
}

// Masks are given whole, not as counts, so that a union can drop duplicates: 3 and 6 combine to 7,
// three bits rather than four. Kinds 5 and 18 give a yes or no, since every hiker must meet them
// alone. Kinds 2 and 10 give 0 because they are not combined.
int story_step_share_value(int kind, int sub, int count) {
    switch (kind) {
    case 1: case 4: case 13: case 15: case 19: case 20: case 5: case 18: return objective_met(kind, sub, count);
    case 0: return stat_wood;
    case 3: return story_state.talked;
    case 6: return trip_tracks;
    case 7: return wildlife_masks.shot;
    case 8: return trip_signs;
    case 9: return trip_fish_n;
    case 11: return side_job_state.done + trip_qdone;
    case 12: return rep;
    case 14: return side_job_state.done;
    case 16: return map_explored_share();
    case 17: return best_photo(sub);
    case 21: return farthest_night;
    case 22: return story_state.pl_heard;
    case 23: return story_state.pl_heard | wildlife_masks.shot;
    default: return 0;
    }
}

// combined must already be built by the kind's share mode, and meeting is the number of hikers who
// meet the step alone. With 8 and 13 wood against a count of 20, the sum 21 meets it though
// neither hiker does.
int story_step_party_met(int kind, int sub, int count, int combined, int hikers, int meeting) {
    switch (kind) {
    case 1: case 4: case 13: case 15: case 19: case 20: return combined != 0;
    case 2: case 10: return objective_met(kind, sub, count);
    case 0: case 6: case 9: case 11: case 14: case 12: case 16: case 17: case 21: return combined >= count;
    case 3: case 7: case 22: case 23: return bits_meet(combined, count);
    case 8: return (combined & sub) == sub;
    // The second test keeps an empty party from passing as 0 >= 0.
    case 5: case 18: return meeting >= hikers && hikers > 0;
    default: return objective_met(kind, sub, count);
    }
}

int story_step_party_tally(int kind, int sub, int combined) {
    switch (kind) {
    case 0: case 6: case 9: case 11: case 14: case 12: case 16: case 17: case 21: return combined;
    case 3: case 7: case 22: case 23: return story_bit_count(combined);
    case 8: return story_bit_count(sub & combined);
    default: return story_step_tally(kind, sub);
    }
}

// Calls f(kind, sub, count) for every open step of the current chapter.
template <typename F> static void open_steps(F f) {
    const StoryState& s = story_state;
    // A finished arc has chapter equal to chapter_count, so this must come before steps is read; f
    // is then not called.
    if (s.chapter < 0 || s.chapter >= s.chapter_count) return;
    for (int i = 0; i < s.steps[s.chapter]; ++i) {
        if (story_step_done(i)) continue;
        const int slot = slot_of(s.chapter, i);
        f(s.kind[slot], s.sub[slot], s.count[slot]);
    }
}

bool story_wants_kind(int k) {
    bool any = false;
    open_steps([&](int kind, int, int) { any = any || kind == k; });
    return any;
}

// The count is the largest among the open steps but story_want_sub comes from the first, so the
// two can differ in origin: sub 2 count 1, then sub 5 count 3, gives 3 with story_want_sub 2. The
// next call overwrites story_want_sub, so read it before then.
int story_want_count(int k) {
    story_want_sub = -1;
    int best = 0;
    bool found = false;
    open_steps([&](int kind, int sub, int count) {
        if (kind != k) return;
        if (!found) story_want_sub = sub;
        best = found ? std::max(best, count) : count;
        found = true;
    });
    return found ? best : 0;
}

bool story_wants_flag(int s) {
    bool any = false;
    open_steps([&](int kind, int sub, int) { any = any || (kind == 1 && sub == s); });
    return any;
}

void story_sign_visits() {
    StoryState& s = story_state;
    for (int n = 0; n < 4; ++n) {
        // A sign visited by day is still checked until its dawn bit is set as well.
        if ((s.pl_signs >> n & 1) && (s.pl_dawn >> n & 1)) continue;
        const Thing* t = thing_find(6, n);
        if (!t) continue;
        const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z;
        // Compares the squared ground distance with 25 squared, which needs no square root; height
        // plays no part.
        if (dx * dx + dz * dz > 625.0f) continue;
        s.pl_signs |= 1 << n;
        if (clock_hour > 5.0f && clock_hour < 8.0f) s.pl_dawn |= 1 << n;
    }
}

void story_heard_mark(int sp) {
    if (sp >= 0 && sp <= 9) story_state.pl_heard |= 1 << sp;
}
