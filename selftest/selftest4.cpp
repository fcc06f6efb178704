// Test 4: freed from a collider, a branch taken at once, a plant let go early and held to the end, the
// longest hold, and a picked branch across a reload.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/party_play.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_FIREWOOD = 0;

// Collider queries over every height.
bool overlap_any_height(float x, float z, float r) { return collider_overlap(x, z, r, -COLLIDER_COLUMN, COLLIDER_COLUMN); }

// Stands the hiker by a Thing as the use step does, at x + 0.9, z + 0.9 with the current yaw.
void stand_by(const Thing* t) { hiker_place(t->x + q16(0.9), t->z + q16(0.9), hiker_state.yaw); }

// Stage 1: 1 when a collider by the camp was found and the hiker came clear of it.
int selftest_unstuck() {
    const ColliderTable& c = collider_table;
    int found = -1;
    for (int i = 0; i < c.count && c.x && c.z && c.r; ++i) {
        const float dx = c.x[i] - camp_spawn.x, dz = c.z[i] - camp_spawn.z;
        if (dx * dx + dz * dz < 10000.0f && c.r[i] > q16(0.4)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        selftest_say("selftest4: no collider near the camp");
        return 0;
    }
    const float cx = c.x[found], cz = c.z[found];
    hiker_place(cx, cz, hiker_state.yaw);
    const int stuck = overlap_any_height(hiker_state.x, hiker_state.z, q16(0.35)) ? 1 : 0;
    unstuck();
    const int clear = overlap_any_height(hiker_state.x, hiker_state.z, q16(0.6)) ? 0 : 1;
    const float moved = std::hypot(hiker_state.x - cx, hiker_state.z - cz);
    selftest_say("selftest4: unstuck from a collider (was stuck " + selftest_str(stuck) + ") -> moved " + selftest_num(moved) +
         " m, clear " + selftest_str(clear));
    return clear;
}

Thing* first_active(int kind, int min_id) {
    for (Thing* t : thing_list)
        if (t && t->kind == kind && t->active && t->id > min_id) return t;
    return nullptr;
}

}  // namespace

int selftest4() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = selftest_unstuck();

    // A branch needs no hold and goes into the pack at once.
    pack_counts[K_FIREWOOD] = 0;
    trip_wood = 0;
    stat_wood = 0;
    Thing* branch = first_active(4, -2147483647 - 1);
    int holds = 0;
    if (branch) {
        stand_by(branch);
        holds = hold_use_start(usable_thing());
        hold_use_cancel();
        thing_use_claimed(usable_thing());
    }
    const int wood = pack_counts[K_FIREWOOD];
    const int gone = branch && !branch->active ? 1 : 0;
    selftest_say("selftest4: a branch is instant (holds " + selftest_str(holds) + ") -> wood " + selftest_str(wood) + ", gone " + selftest_str(gone));
    if (!branch || holds != 0 || wood < 1 || wood > 3 || !gone) pass = 0;

    // A plant that takes holding: let go after 0.4 s, then held to the end.
    Thing* plant = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 23 && t->active && thing_hold_seconds(t) > 0.5f) {
            plant = t;
            break;
        }
    if (!plant) {
        selftest_say("selftest4: nothing in the valley takes holding");
        return 0;
    }
    const int item = plant_item(plant->used);
    int* held = item >= 0 && item < ITEM_KINDS ? &pack_counts[item] : nullptr;
    if (held) *held = 0;
    stand_by(plant);
    const int started = hold_use_start(usable_thing());
    for (int i = 0; i < 4; ++i) hold_use_progress(q16(0.1));
    const int early = held ? *held : 0;
    hold_use_refuse("Let go");
    selftest_say("selftest4: " + std::string(item_name(item)) + " started " + selftest_str(started) + ", released after 0.4 s -> " +
         selftest_str(early) + ", patch still there " + selftest_str(plant->active) + ", said '" + hold_use.refusal + "'");
    if (!started || early != 0 || !plant->active) pass = 0;
    const bool told = hold_use.refusal_t > 0.0f;

    hold_use_start(usable_thing());
    for (int i = 0; i < 60; ++i) hold_use_progress(q16(0.1));
    const int got = held ? *held : 0;
    selftest_say("selftest4: held to the end -> " + selftest_str(got) + " " + item_name(item) + ", patch gone " +
         selftest_str(plant->active ? 0 : 1));
    if (got < 1 || plant->active || !told) pass = 0;

    // The longest hold of any Thing, the first of equals kept.
    float longest = 0.0f;
    std::string longest_name;
    for (const Thing* t : thing_list) {
        if (!t) continue;
        const float s = thing_hold_seconds(t);
        if (s > longest) {
            longest = s;
            longest_name = thing_display_name(t);
        }
    }
    selftest_say("selftest4: the longest hold in the valley is " + selftest_num(longest * 10.0f) + "/10 s (" +
         longest_name + ")");
    if (longest > q16(4.01)) pass = 0;

    // A branch picked by hand stays gone across a save, a camp reset and a load.
    Thing* far = first_active(4, 20);
    if (!far) {
        selftest_say("selftest4: no branch out in the valley");
        return 0;
    }
    const int id = far->id;
    thing_hide(far);
    trip_save();
    camp_reset();
    const bool loaded = trip_load();
    const Thing* last = nullptr;
    for (const Thing* t : thing_list)
        if (t && t->kind == 4 && t->id == id) last = t;
    const int still_gone = last && !last->active ? 1 : 0;
    selftest_say("selftest4: branch " + selftest_str(id) + " picked, reloaded -> still gone " + selftest_str(still_gone));
    return pass && loaded && still_gone;
}
