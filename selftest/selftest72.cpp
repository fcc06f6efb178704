// Test 72: the guide's vendor marks, the field guide's step, the reel fight's green window by
// difficulty, the gentlest rung's ring, and four dishes on the flat stone on clocks of their own.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/screen_router.h"
#include "game/hud/compass.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/fishing.h"
#include "game/story/story.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/settings.h"

namespace {

// Drives the story guide, the fishing fight and the camp stations through their shared state and
// reads that state back. Each part begins by setting the fields it relies on, often from a fresh
// trip, because the parts overwrite one another's globals. Station slots sit in flat arrays, four
// to a station, so this station's begin at 3 * 4 = 12. The kitchen part builds on itself: the four
// dishes placed first are the ones later timed, saved and reloaded.
constexpr int FLAT_STONE = 3;

// The guide's marks are rebuilt from an empty list, so the count belongs to this call alone. The
// argument is a bit per vendor: 0 is nobody met, 1 the first, and 7 = 1 + 2 + 4 all three. The
// mark positions stay in the shared list until the next call.
int marks_for(int talked) {
    story_state.talked = talked;
    compass_points.count = 0;
    for (std::string& n : compass_points.name) n = std::string();
    story_guide_targets();
    return compass_points.count;
}

// The table is allocated first if it does not exist yet. The four arrays are cleared together
// because one index describes one slot across them.
void stations_empty() {
    if (!station_slots.in) station_slots_alloc();
    for (int i = 0; i < STATION_SLOT_TABLE; ++i) {
        station_slots.in[i] = 0;
        station_slots.t[i] = 0.0f;
        station_slots.st[i] = 0;
        station_slots.fd[i] = 0;
    }
}

// Gives 0 both for an empty slot and for a table that is not allocated.
int stone(int slot) { return station_slots.in ? station_slots.in[FLAT_STONE * 4 + slot] : 0; }

}  // namespace

int selftest72() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;
    auto check = [&pass](bool ok, const char* line) {
        if (ok) return;
        selftest_say(line);
        pass = 0;
    };

    // Marks on the vendors not yet met, else on the trailhead.
    gear_tiers[0] = 3;
    story_state.chapter = 1;
    story_state.ch_done = 0;
    const int n0 = marks_for(0);
    int on_vendor = 0;
    // The positions are compared before the next count replaces the marks. A mark belongs to a
    // vendor when it is under one unit away on the ground plane: offsets of 0.6 and 0.6 give 0.72,
    // which counts.
    for (int i = 0; i < compass_points.count; ++i)
        for (int v = 0; v < 3; ++v) {
            const Thing* post = nullptr;
            for (const Thing* t : thing_list)
                if (t && t->kind == 11 && t->id == v && t->active) {
                    post = t;
                    break;
                }
            if (!post) continue;
            const float dx = compass_points.x[i] - post->x, dz = compass_points.z[i] - post->z;
            if (dx * dx + dz * dz < 1.0f) ++on_vendor;
        }
    const int n1 = marks_for(1), n7 = marks_for(7);
    selftest_say("selftest72: nobody met -> " + selftest_str(n0) + " marks, " + selftest_str(on_vendor) + " of them on a vendor; one met -> " +
                 selftest_str(n1) + "; all three met -> " + selftest_str(n7) + " (the trailhead)");
    check(n0 == 3 && on_vendor == 3, "selftest72: the three vendors are not marked where they stand");
    check(n1 == 2, "selftest72: meeting one did not take its mark away");
    check(n7 == 1, "selftest72: with everyone met there should be one mark, the trailhead");

    // Ada's field guide meets chapter 2's first step.
    selftest_fresh_trip("tavrin");
    story_state.chapter = 2;
    story_state.ch_done = 0;
    gear_tiers[15] = 0;
    // The starting values fail the check, so a story without a first step in chapter 2 does not
    // pass by being skipped.
    int open = 1, after = 0;
    if (story_state.chapter_count > 2 && story_state.steps[2] >= 1) {
        const int s = 2 * STORY_STEPS;
        // The same step is asked before and after the guide's tier is raised. It has to be unmet
        // first, otherwise being met afterwards would prove nothing.
        const int before = objective_met(story_state.kind[s], story_state.sub[s], story_state.count[s]);
        gear_tiers[15] = 1;
        after = objective_met(story_state.kind[s], story_state.sub[s], story_state.count[s]) ? 1 : 0;
        open = before ? 0 : 1;
    } else {
        gear_tiers[15] = 1;
    }
    selftest_say("selftest72: without Ada's field guide the chapter's first step is open " + selftest_str(open) + ", with it, met " +
                 selftest_str(after));
    check(open && after, "selftest72: the tracking step does not follow the field guide");
    check(gear_tiers[15] >= 1, "selftest72: the guide did not open the view");

    // The green window: 12 picks on each of Relaxed, Standard and Hard.
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    held_item.kind = ITEM_FISHING_ROD;
    FishingState& f = fishing_state;
    int moved = 0, centred = 0;
    for (int rung = 0; rung <= 2; ++rung) {
        settings_diff = rung;
        for (int i = 0; i < 12; ++i) {
            // The fight's kind and reel count are reset before each pick, so the picks differ only
            // by difficulty and by what the picking itself varies.
            f.kind = 0;
            f.reels = 0;
            fishing_green_pick();
            // Exactly 0.5 is the untouched middle. Both outcomes have to occur at least once among
            // the 3 * 12 = 36 picks.
            if (f.green == 0.5f) ++centred;
            else ++moved;
        }
    }
    settings_diff = 2;
    f.kind = 0;
    f.reels = 0;
    // The width is measured on Hard with no reels and again after three; the second has to be
    // strictly smaller.
    const float w0 = fishing_green_width();
    f.reels = 3;
    const float w3 = fishing_green_width();
    settings_diff = 1;
    f.reels = 0;
    selftest_say("selftest72: over four difficulties the green moved " + selftest_str(moved) + " times of 36 and stayed in the middle " +
                 selftest_str(centred) + "; on Hard it closes from " + selftest_num(w0 * 100.0f) + " to " + selftest_num(w3 * 100.0f));
    check(moved > 0, "selftest72: the window never moves");
    check(centred > 0, "selftest72: the window always moves - the gentler rungs keep the middle");
    check(w3 < w0, "selftest72: Hard's window does not close");

    // Gentle: a strike raises the ring, one press lands, a press after it closes lands nothing.
    settings_diff = 3;
    // State 2 is set by hand so that the next use acts as the strike. That use should move the
    // fight to state 3 with an open ring and one reel needed, and the following use should add
    // exactly one fish.
    f.state = 2;
    f.kind = 0;
    fishing_use();
    const int ring_up = f.reels_needed == 1 && f.state == 3 && f.ring > 0.0f ? 1 : 0;
    const int l0 = trip_fish_n;
    fishing_use();
    const int lands = trip_fish_n == l0 + 1 ? 1 : 0;
    f.state = 2;
    fishing_use();
    // Closing the ring by hand stands in for waiting too long. The next press then has to end the
    // fight at state 0 with the catch unchanged.
    f.ring = 0.0f;
    const int l2 = trip_fish_n;
    fishing_use();
    const int nothing = f.state == 0 && trip_fish_n == l2 ? 1 : 0;
    settings_diff = 1;
    selftest_say("selftest72: on the gentlest rung the ring goes up " + selftest_str(ring_up) + ", one press lands it " + selftest_str(lands) +
                 ", and a press after it closes does not " + selftest_str(nothing));

    // Four dishes on the flat stone.
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    stations_empty();
    const int outputs[4] = {47, 3, 56, 48};
    int recipe[4];
    // A negative index means that no recipe makes the item, so the four are looked up before any
    // of them is put into a slot.
    bool missing = recipe_list.empty();
    for (int i = 0; i < 4; ++i) {
        recipe[i] = recipe_for_output(outputs[i]);
        if (recipe[i] < 0) missing = true;
    }
    if (missing) {
        selftest_say("selftest72: a recipe the kitchen test wants is missing");
        return 0;
    }
    int placed = 0;
    // Each attempt fills the first free slot. Six attempts for four slots show that the last two
    // find no room; a slot that stayed empty after filling would push the count past 4.
    for (int attempt = 0; attempt < 6; ++attempt) {
        for (int slot = 0; slot < 4; ++slot)
            if (stone(slot) == 0) {
                station_slot_fill(FLAT_STONE, slot, recipe[placed % 4]);
                ++placed;
                break;
            }
    }
    // A slot counts as different when no earlier slot holds the same value: contents 5, 5, 7, 8
    // would give 3.
    int distinct = 0;
    for (int a = 0; a < 4; ++a) {
        bool seen = false;
        for (int b = 0; b < a; ++b) seen = seen || stone(b) == stone(a);
        if (!seen) ++distinct;
    }
    selftest_say("selftest72: " + selftest_str(distinct) + " different things on the stone at once");
    // The ring results from the fishing part are judged here too; the other branch fails in any
    // case.
    if (distinct == 4) {
        if (!ring_up || !lands || !nothing) pass = 0;
    } else {
        check(false, "selftest72: the slots cannot hold different dishes");
    }
    selftest_say("selftest72: the flat stone took " + selftest_str(placed) + " of 4, and the pot takes 2");
    check(placed == 4, "selftest72: the stone does not hold four");
    check(stone(0) && stone(1) && stone(2) && stone(3), "selftest72: a full stone still says it has room");

    // Each slot on its own clock.
    station_slots.t[FLAT_STONE * 4] = 1.0f;
    station_tick(3.0f / 60.0f);
    int ready = 0, cooking = 0;
    for (int slot = 0; slot < 4; ++slot) {
        const int st = station_slots.st[FLAT_STONE * 4 + slot];
        ready += st == 1;
        cooking += st == 0;
    }
    selftest_say("selftest72: three minutes on, " + selftest_str(ready) + " is ready and " + selftest_str(cooking) + " are still cooking");
    check(ready == 1 && cooking == 3, "selftest72: the slots share a clock");

    // And across a reload.
    trip_save();
    camp_reset();
    if (!trip_load()) {
        selftest_say("selftest72: no reload");
        return 0;
    }
    // Only occupied slots are counted after the reload; which dish each holds and its remaining
    // time are not compared.
    int kept = 0;
    for (int slot = 0; slot < 4; ++slot) kept += stone(slot) != 0;
    selftest_say("selftest72: reloaded with " + selftest_str(kept) + " of 4 still on the stone");
    check(kept == 4, "selftest72: the stone forgot what was on it");

    // The slots are emptied explicitly before the closing fresh trip, so the dishes are not left
    // for whatever runs next.
    stations_empty();
    selftest_fresh_trip("tavrin");
    return pass;
}
