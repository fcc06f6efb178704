// Test 67: what the hiker can reach and where the hiker can stand: the crosshair on a branch, the
// use key between the aim and what is at the feet, the step rule, a hillside wall, a landing spot,
// the drinking reach and a dry hilltop.
#include <cmath>
#include <string>

#include "game/camp/tree_index.h"
#include "game/camp/thing_use.h"
#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Stands the hiker on real terrain around camp_spawn, puts a few test Things nearby, and compares
// what the aim, movement, landing and water code answers with what the spot allows. Flat ground
// for the aim stage is required, but the cliff, deep water and hilltop are searched for, and their
// checks are skipped if the search finds none. A yaw faces (-sin, -cos), so a point reached by
// going out along (+sin, +cos) with the same angle faces back to the camp. Things from make() are
// recorded in made and taken out on both the normal and the failing way out.
constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

// Two nulls are not the same Thing, so an empty answer cannot pass for a match.
bool same(const Thing* a, const Thing* b) { return a && b && a->uid == b->uid; }

// The test's own Things leave the list again: the trip's camp reset would bring them back, and the
// fresh trip's switch to the current map rebuilds nothing.
struct Made {
    // Room for the branch, the bush and the pool. A fourth Thing would be made but not recorded,
    // and so not taken out; a new one needs a larger array and a higher limit in make().
    int uid[3];
    int n;
};
Made made;

Thing* make(int kind, const char* model, float x, float z, float sink, float reach, int id) {
    Thing* t = thing_new(kind, model, x, z, 0.0f, sink, reach, id);
    if (made.n < 3) made.uid[made.n++] = t->uid;
    return t;
}

void made_take_out() {
    // Walks backwards so that an erase moves only entries already visited.
    for (int i = (int)thing_list.size() - 1; i >= 0 && made.n > 0; --i) {
        Thing* t = thing_list[(size_t)i];
        bool ours = false;
        for (int k = 0; k < made.n; ++k) ours = ours || (t && t->uid == made.uid[k]);
        if (!ours) continue;
        if (t->actor) t->actor->visible = 0;
        t->active = 0;
        // The aim holds a plain pointer, so it is cleared before the Thing leaves the list.
        if (aim_target.thing == t) aim_target.thing = nullptr;
        thing_list.erase(thing_list.begin() + i);
    }
    made.n = 0;
}

int fail(const char* line) {
    selftest_say(line);
    made_take_out();
    return 0;
}

}  // namespace

float selftest_ground_slope(float x, float z) {
    const float dx = terrain_height(x + 2.0f, z) - terrain_height(x - 2.0f, z);
    const float dz = terrain_height(x, z + 2.0f) - terrain_height(x, z - 2.0f);
    // Each difference spans 4 m, so the result is rise over run: 1 m higher across x and level
    // across z gives 0.25.
    return std::sqrt(dx * dx + dz * dz) / 4.0f;
}

std::string selftest_thing_label(const Thing* t) {
    if (!t) return "nothing";
    if (t->kind == 4) return "branch";
    if (t->kind == 5) return "bush";
    return "kind " + std::to_string(t->kind);
}

// Finds open, gentle ground and leaves the hiker standing on it with yaw 0; 0 means nothing suited
// and the hiker was not moved. It tries rings from 36 m to 300 m around the camp, nearest first,
// with a point every 15 degrees.
int selftest_slope_probe() {
    for (int r = 3; r <= 25; ++r) {
        const float radius = 12.0f * (float)r;
        for (int k = 0; k < 24; ++k) {
            const float a = (float)k * 15.0f * DEG;
            const float px = camp_spawn.x + radius * std::sin(a), pz = camp_spawn.z + radius * std::cos(a);
            if (terrain_height(px, pz) < water_level_at(px, pz) + 2.0f) continue;
            if (selftest_ground_slope(px, pz) > 0.25f) continue;
            bool crowded = false;
            for (const Thing* t : thing_list) {
                // Things that are inactive or have no reach are passed over; any other closer than
                // 20 m (400 is the square) rules the point out, so only the test's own Things can
                // answer.
                if (!t || !t->active || t->reach == 0.0f) continue;
                const float dx = t->x - px, dz = t->z - pz;
                if (dx * dx + dz * dz < 400.0f) {
                    crowded = true;
                    break;
                }
            }
            if (crowded || tree_nearest(px, pz, 14.0f) >= 0) continue;
            hiker_place(px, pz, 0.0f);
            return 1;
        }
    }
    return 0;
}

int selftest67() {
    made.n = 0;
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;
    HikerState& h = hiker_state;

    if (!selftest_slope_probe()) return fail("selftest67: no clear ground found to test the aim in");

    // A branch 2.5 m off, its own reach 1.9 m.
    Thing* branch = make(4, "branch", h.x + 2.5f, h.z, q16(0.01), 124518.0f / 65536.0f, 9001);
    aim_find_view(branch->x, branch->z, 2.5f, 4);
    const int on_branch = aim_target.kind == 1 && same(aim_target.thing, branch) ? 1 : 0;
    selftest_say("selftest67: the crosshair is on the branch " + selftest_str(on_branch) + " at " +
                 selftest_num(aim_target.distance * 100.0f) + " cm, its own reach is 190 cm, in reach " +
                 selftest_str(aim_target.in_reach ? 1 : 0));
    if (!on_branch) return fail("selftest67: the crosshair would not go on the branch");
    // The branch lies 2.5 m off with a reach of 1.9 m, so this holds only if the aim reaches
    // further than the Thing's own radius.
    if (!aim_target.in_reach) {
        selftest_say("selftest67: a branch at two and a half metres is still out of reach");
        pass = 0;
    }

    // A bush 1.2 m to the hiker's side.
    const float side = h.yaw + 90.0f * DEG, off = 78643.0f / 65536.0f;
    // The bush is 1.2 m away with a reach of 2.2 m, while the branch is outside its own 1.9 m.
    // Proximity can therefore offer only the bush, which tells the two answers apart below.
    Thing* bush = make(5, "bush", h.x - std::sin(side) * off, h.z - std::cos(side) * off, q16(0.02),
                       144179.0f / 65536.0f, 9002);
    if (!same(usable_thing(), bush))
        return fail("selftest67: the test's own setup is wrong - proximity does not offer the bush");

    // The aim against what is at the feet.
    struct AimCase {
        int kind;
        Thing* thing;
        float distance;
        int in_reach;
    };
    // The aim is written by hand, so only the choice in aim_thing is tested. In reach at 2.5 m
    // gives the branch; 5 m off gives nothing, so the key does not jump to the bush; at 15 m the
    // aimed Thing no longer counts and proximity gives the bush, as it does with no aim.
    const AimCase cases[4] = {{1, branch, 2.5f, 1}, {1, branch, 5.0f, 0}, {1, branch, 15.0f, 0}, {0, nullptr, 0.0f, 0}};
    const Thing* got[4];
    for (int i = 0; i < 4; ++i) {
        aim_target.kind = cases[i].kind;
        aim_target.thing = cases[i].thing;
        aim_target.distance = cases[i].distance;
        aim_target.in_reach = cases[i].in_reach;
        got[i] = aim_thing();
    }
    selftest_say("selftest67: aimed and in reach -> " + selftest_thing_label(got[0]) + "; aimed and too far -> " +
                 selftest_thing_label(got[1]) + "; aimed 15 m off -> " + selftest_thing_label(got[2]) +
                 "; aimed at nothing -> " + selftest_thing_label(got[3]));
    const struct {
        bool ok;
        const char* line;
    } aim_checks[4] = {
        {same(got[0], branch), "selftest67: the nearest thing took the key from the aimed one"},
        {got[1] == nullptr, "selftest67: a thing out of reach handed the key to whatever was nearest"},
        {same(got[2], bush), "selftest67: looking across the valley stopped the key reaching what is at the feet"},
        {same(got[3], bush), "selftest67: with nothing aimed at, proximity stopped answering"},
    };
    for (const auto& c : aim_checks)
        if (!c.ok) {
            selftest_say(c.line);
            pass = 0;
        }
    thing_hide(bush);
    thing_hide(branch);

    // A 50 cm step and a 70 cm wall, at a run and at a crawl.
    hiker_place(camp_spawn.x, camp_spawn.z, h.yaw);
    float fx = -std::sin(h.yaw), fz = -std::cos(h.yaw);
    // The first argument is the height to step up to, not the rise, and a nonzero answer is a
    // refusal.
    const int step = hiker_step_too_steep(h.y + 0.5f, fx, fz);
    const int wall = hiker_step_too_steep(h.y + q16(0.7), fx, fz);
    selftest_say("selftest67: a 50 cm step is taken " + selftest_str(step == 0 ? 1 : 0) + ", a 70 cm wall is refused " +
                 selftest_str(wall ? 1 : 0) + " (HK_STEP " + selftest_num(HK_STEP * 100.0f) + " cm)");
    if (step || !wall) {
        selftest_say("selftest67: the step-up rule is wrong");
        pass = 0;
    }
    // The same 50 cm is asked at speeds 6.0 and 0.2; the answers must agree, whatever they are.
    h.speed = 6.0f;
    const int fast = hiker_step_too_steep(h.y + 0.5f, fx, fz);
    h.speed = q16(0.2);
    const int slow = hiker_step_too_steep(h.y + 0.5f, fx, fz);
    if (fast != slow) {
        selftest_say("selftest67: the slope rule changed with the pace");
        pass = 0;
    }
    h.speed = 0.0f;

    // A real hillside wall, faced from below.
    int found = 0, refused = 0;
    for (int k = 0; k < 36 && !found; ++k) {
        const float a = (float)k * 10.0f * DEG;
        fx = -std::sin(a);
        fz = -std::cos(a);
        for (int d = 12; d <= 468; d += 12) {
            const float px = camp_spawn.x + (float)d * std::sin(a), pz = camp_spawn.z + (float)d * std::cos(a);
            // More than 0.62 m of rise within 0.6 m, a little steeper than 45 degrees, measured
            // towards the camp.
            if (!(terrain_height(px + 0.6f * fx, pz + 0.6f * fz) - terrain_height(px, pz) > q16(0.62))) continue;
            found = 1;
            hiker_place(px, pz, a);
            // Only 5 cm ahead. On an even slope of this kind that is about 5 cm of rise, far below
            // the 50 cm step accepted above, so a refusal has to come from the steepness.
            const float qx = px + q16(0.05) * fx, qz = pz + q16(0.05) * fz;
            const float g = hiker_ground_height(qx, qz);
            const float target = collider_floor(qx, qz, q16(0.35), h.y > g ? h.y : g, HK_STEP, g);
            refused = hiker_step_too_steep(target, fx, fz) ? 1 : 0;
            break;
        }
    }
    selftest_say("selftest67: found a wall of a hillside " + selftest_str(found) + ", and the boots refuse it " + selftest_str(refused));
    if (found && !refused) {
        selftest_say("selftest67: the slope limit stopped refusing real cliffs");
        pass = 0;
    }

    // A landing at the camp: dry and clear of colliders.
    hiker_place(camp_spawn.x, camp_spawn.z, h.yaw);
    const int landing = body_safe_spot(h.x, h.z, h.y, 0.0f) ? 1 : 0;
    int dry = 0, clear = 0;
    // The spot is handed over in h.safe_x and h.safe_z, which are read only after a success.
    // Without one, dry and clear stay 0 and the check below fails.
    if (landing) {
        const float sx = h.safe_x, sz = h.safe_z, g = hiker_ground_height(sx, sz);
        dry = water_level_at(sx, sz) - g > 0.0f ? 0 : 1;
        clear = collider_overlap(sx, sz, q16(0.4), g, g + 1.8f) ? 0 : 1;
    }
    selftest_say("selftest67: a landing at the camp found " + selftest_str(landing) + ", dry " + selftest_str(dry) +
                 ", clear of every collider " + selftest_str(clear));
    if (!landing || !dry || !clear) {
        selftest_say("selftest67: body_safe_spot handed back somewhere unusable");
        pass = 0;
    }

    // Six metres of water along the facing offer no landing.
    for (int d = 12; d <= 708; d += 12) {
        const float px = camp_spawn.x + (float)d * std::sin(h.yaw), pz = camp_spawn.z + (float)d * std::cos(h.yaw);
        const float level = water_level_at(px, pz);
        if (!(level - hiker_ground_height(px, pz) > 6.0f)) continue;
        // Asked from the water's surface, as for a body in a boat. Any landing counts as a failure
        // here.
        const int lake_bed = body_safe_spot(px, pz, level, 0.0f) ? 1 : 0;
        selftest_say("selftest67: six metres of water under the boat offers a dry landing " + selftest_str(lake_bed));
        if (lake_bed) {
            selftest_say("selftest67: it put the body on the lake bed");
            pass = 0;
        }
        // The first deep point settles it; if the facing meets no deep water, nothing is checked.
        break;
    }

    // Drinking reach from the feet.
    hiker_place(camp_spawn.x, camp_spawn.z, h.yaw);
    // Heights are taken from the hiker's feet: 0.6 m below is within reach, 3 m below and 1.2 m
    // above are not.
    const int at_feet = thing_height_ok(h.y - q16(0.6)) ? 1 : 0;
    const int down_bank = thing_height_ok(h.y - 3.0f) ? 1 : 0;
    const int overhead = thing_height_ok(h.y + q16(1.2)) ? 1 : 0;
    selftest_say("selftest67: water at the feet " + selftest_str(at_feet) + ", three metres down the bank " + selftest_str(down_bank) +
                 ", over your head " + selftest_str(overhead));
    if (!at_feet || down_bank || overhead) {
        selftest_say("selftest67: the drinking reach is wrong");
        pass = 0;
    }

    // Twelve metres above the water: nothing to drink but a pool at the feet.
    bool high = false;
    float hx = 0.0f, hz = 0.0f;
    for (int k = 0; k < 36 && !high; ++k) {
        const float a = (float)k * 10.0f * DEG;
        for (int d = 30; d <= 870; d += 30) {
            hx = camp_spawn.x + (float)d * std::sin(a);
            hz = camp_spawn.z + (float)d * std::cos(a);
            // hx and hz keep the last point tried, so they are a hilltop only when high is set.
            if (terrain_height(hx, hz) - water_level_at(hx, hz) > 12.0f) {
                high = true;
                break;
            }
        }
    }
    if (high) {
        hiker_place(hx, hz, h.yaw);
        needs.water = 40.0f;
        const int none = water_reachable();
        Thing* spot = make(25, "", h.x + 2.0f, h.z, 0.0f, 0.0f, 0);
        // Set level with the feet, since the ground 2 m to the side may be higher or lower.
        spot->y = h.y;
        const int pool = water_reachable();
        // Only the height changes, so a refusal now comes from the 3 m drop and not from the
        // distance.
        spot->y -= 3.0f;
        const int low = water_reachable();
        spot->active = 0;
        selftest_say("selftest67: twelve metres above the lake there is nothing to drink " + selftest_str(none == 0 ? 1 : 0) +
                     "; a pool at the feet is offered " + selftest_str(pool ? 1 : 0) + "; the same pool three metres down is not " +
                     selftest_str(low == 0 ? 1 : 0));
        if (none || !pool || low) {
            selftest_say("selftest67: the game offered water it could not reach");
            pass = 0;
        }
    }

    made_take_out();
    selftest_fresh_trip("tavrin");
    return pass;
}
