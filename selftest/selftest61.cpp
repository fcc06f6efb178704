// Test 61: camp furniture set out from the pack, kept through a night and a reload, packed back in
// full; the camp's own pieces never packable; a busy pot and a burning ring refuse.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/campfire.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Item numbers, used to index pack_counts. Thing kinds are a separate numbering: item 10 is the
// snare, while selftest62 looks for its stump under thing kind 10.
constexpr int K_SNARE = 10, K_BEAR_BOX = 23, K_TARP = 24, K_POT = 42, K_SMOKER = 44, K_BEDROLL = 45, K_CHAIR = 46;
constexpr int K_BOILED_WATER = 58, K_FIRE_RING = 59;

// Kind 2 is split by id: id 1 may be packed, id 0 belongs to the camp.
bool packable(const Thing* t) {
    switch (t->kind) {
    case 9: case 15: case 16: case 18: case 19: case 20: case 21: case 24: return true;
    case 2: return t->id == 1;
    default: return false;
    }
}

// Kind 20 is in the packable list too, so the count made from both lists reads 0 only when no such
// thing with owner 0 is still active.
bool camp_builtin(const Thing* t) {
    return t->kind == 3 || t->kind == 22 || t->kind == 20 || t->kind == 10 || (t->kind == 2 && t->id == 0);
}

void stand_at(float x, float z) { hiker_place(x, z, camp_spawn.yaw); }

// Tarp and hide up, the bear box and the second ring there (and active when asked), one each of
// the counted kinds.
int camp_out(bool active, bool smoker) {
    // The two pointers are tested for null here, before the active flags behind them are read.
    if (!tarp_up || !hide_pitched || !camp_objects.bearbox || !ring2_thing) return 0;
    if (active && (!camp_objects.bearbox->active || !ring2_thing->active)) return 0;
    // Exactly one of each kind is wanted, so a copy doubled by the reload fails just as a lost one
    // does. Kind 21 is skipped when smoker is false.
    const int kinds[] = {19, 21, 18, 24, 9};
    for (int k : kinds)
        if ((k != 21 || smoker) && selftest_count_things(k) != 1) return 0;
    return 1;
}

Thing* first_packable() {
    for (Thing* t : thing_list)
        if (t && t->active && t->owner == 0 && packable(t)) return t;
    return nullptr;
}

}  // namespace

int selftest_count_things(int kind) {
    int n = 0;
    for (const Thing* t : thing_list)
        if (t && t->active && t->kind == kind && t->owner == 0) ++n;
    return n;
}

// Puts nine objects out, checks them three times with camp_out, then packs them up and counts what
// came back. The two refusals are tried last, on a pot and a ring set out anew. Verdicts are held
// in locals because the closing fresh trip replaces the world they describe.
int selftest61() {
    selftest_fresh_trip("tavrin");
    stand_at(camp_spawn.x, camp_spawn.z);
    const Thing* ring = nearest_fire();
    // The position is copied out, so the later spots do not depend on the ring pointer once the
    // trip has been loaded again.
    const float rx = ring ? ring->x : camp_spawn.x, rz = ring ? ring->z : camp_spawn.z;

    // Setting out.
    stand_at(rx + 1.5f, rz);
    // Two tarps, one placed beside the ring and one 40 units away; camp_out wants both tarp_up and
    // hide_pitched from them.
    pack_counts[K_TARP] = 2;
    pack_counts[K_POT] = 1;
    pack_counts[K_SMOKER] = 1;
    pack_counts[K_BEDROLL] = 1;
    pack_counts[K_CHAIR] = 1;
    pack_counts[K_SNARE] = 1;
    camp_object_place(K_TARP);
    camp_object_place(K_POT);
    camp_object_place(K_SMOKER);
    stand_at(camp_pitch_front_x(0), camp_pitch_front_z(0));
    pack_counts[K_BEAR_BOX] = 1;
    camp_object_place(K_BEAR_BOX);
    stand_at(rx + 20.0f, rz);
    camp_object_place(K_CHAIR);
    camp_object_place(K_BEDROLL);
    camp_object_place(K_SNARE);
    stand_at(rx + 40.0f, rz);
    camp_object_place(K_TARP);
    pack_counts[K_FIRE_RING] = 1;
    stand_at(rx + 80.0f, rz);
    camp_object_place(K_FIRE_RING);
    const int set_out = camp_out(false, true);

    day_rollover();
    const int morning = camp_out(true, false);
    trip_save();
    trip_load();
    const int reloaded = camp_out(true, true);
    selftest_say("selftest61: set out " + selftest_str(set_out) + "; still there after a morning " + selftest_str(morning) +
                 "; after a save and a load " + selftest_str(reloaded));

    // Packing up, one object a turn, the first in the list each time.
    for (int& c : pack_counts) c = 0;
    fire_state.lit = 0;
    int tarps = 0, packed = 0, left = 0;
    // Nine successes leave nothing for the tenth turn, which breaks out with left still 0. An
    // object that refuses stays first in the list and is tried again until turn 11, where the
    // remainder is counted.
    for (int turn = 0; turn < 12; ++turn) {
        // Tarps are moved into their own tally at the start of each turn; the line after the loop
        // collects one packed on the last turn.
        tarps += pack_counts[K_TARP];
        pack_counts[K_TARP] = 0;
        Thing* t = first_packable();
        if (!t) break;
        stand_at(t->x + 0.9f, t->z);
        packed += campobj_pack_up(t) ? 1 : 0;
        if (turn == 11) {
            for (const Thing* u : thing_list)
                if (u && u->active && u->owner == 0 && packable(u)) ++left;
        }
    }
    tarps += pack_counts[K_TARP];
    const int kinds_back[] = {K_POT, K_SMOKER, K_CHAIR, K_BEDROLL, K_SNARE, K_BEAR_BOX, K_FIRE_RING};
    // Two tarps and one each of these seven make the nine that packed must reach.
    int all_back = tarps == 2;
    for (int k : kinds_back)
        if (pack_counts[k] != 1) all_back = 0;
    selftest_say("selftest61: " + selftest_str(packed) + " packed up, " + selftest_str(left) + " left out; the pack holds them all again " +
                 selftest_str(all_back) + "; the tarp is down " + selftest_str(tarp_up ? 0 : 1) + ", the hide " + selftest_str(hide_pitched ? 0 : 1));

    int builtin = 0;
    for (const Thing* t : thing_list)
        if (t && t->active && camp_builtin(t) && t->owner == 0 && packable(t)) ++builtin;
    const int tarp_down = !tarp_up, hide_down = !hide_pitched;

    // A pot with water on the boil.
    pack_counts[K_POT] = 1;
    // Looked up afresh, since the trip was loaded after the first lookup.
    const Thing* ring_now = nearest_fire();
    if (ring_now) stand_at(ring_now->x + 1.5f, ring_now->z);
    camp_object_place(K_POT);
    const Thing* pot = station_thing(2);
    station_slot_fill(2, 0, recipe_for_output(K_BOILED_WATER));
    // A refusal is a non-empty text; asking for it is enough, so no packing is attempted.
    const int busy_pot = pot && !campobj_pack_refusal(pot).empty() ? 1 : 0;
    // Empties slot 0 of station 2, at index 8 with four slots to a station.
    if (station_slots.in) station_slots.in[2 * 4 + 0] = 0;

    // A second ring with the fire burning.
    pack_counts[K_FIRE_RING] = 1;
    stand_at(rx + 80.0f, rz);
    camp_object_place(K_FIRE_RING);
    // Lit only after the ring is down, so the refusal is asked for while the fire burns.
    fire_state.lit = 1;
    int burning = 0;
    if (ring2_thing) {
        stand_at(ring2_thing->x + 0.5f, ring2_thing->z);
        burning = campobj_pack_refusal(ring2_thing).empty() ? 0 : 1;
    }
    fire_state.lit = 0;
    selftest_say("selftest61: camp furniture a player could pack " + selftest_str(builtin) + "; a busy pot waits " +
                 selftest_str(busy_pot) + "; a burning ring waits " + selftest_str(burning));

    selftest_fresh_trip("tavrin");
    return set_out && morning && reloaded && packed == 9 && left == 0 && all_back && tarp_down && hide_down &&
           builtin == 0 && busy_pot && burning;
}
