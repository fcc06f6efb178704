// Test 18: how a mule deer senses the hiker: flush distances by wind and sneaking, a deer already put up
// today, a walker 70 m off, sight in the open and behind the ground, the hide, holding still, and the
// scent of fish in the pack.
#include <cmath>
#include <string>

#include "game/camp/camp_objects.h"
#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/trip/trip_start.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/probes.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

// Compares how a deer reacts under paired settings by driving animal_update, animal_can_see and
// animal_notice directly. The shared bearing, worked out from camp and town, fixes the line on
// which hiker and deer are set, so selftest_deer_bearing has to run before the flush probe. The
// probe resets the deer, walks the hiker in and returns a distance; the main test chains several
// probes, then stages scenes for alert, sight, cover, stillness and scent. Hiker, weather, pack
// and deer are shared state that one scene hands on to the next, so the order of the scenes
// matters.
SelftestBearing selftest_bearing;

// Stores the direction from camp to town as a unit vector; an offset of 300 and 400 gives 0.6 and
// 0.8. The length is held to at least 1, so two places at the same point give a zero bearing
// instead of a division by zero.
void selftest_deer_bearing() {
    const float dx = town_pos.x - camp_spawn.x, dz = town_pos.z - camp_spawn.z;
    const float len = std::fmax(std::sqrt(dx * dx + dz * dz), 1.0f);
    selftest_bearing.x = dx / len;
    selftest_bearing.z = dz / len;
}

namespace {

constexpr float TICK = 0.05f;
// These index pack_counts directly, so they have to agree with the order of the item table.
constexpr int K_TROUT_RAW = 2, K_TROUT_COOKED = 3, K_FISH_SCENT = 9;

// Twenty calls make one second; the last argument is the tick over sixty, 0.05 / 60 = 0.00083.
void tick(Animal* deer) { animal_update(deer, TICK, TICK / 60.0f); }

void deer_at(Animal* deer, float x, float z) {
    deer->x = x;
    deer->z = z;
    deer->y = terrain_height(x, z);
}

}  // namespace

// The hiker walks in from the spawn spot towards a deer 170 m out along the bearing, 2 m a second;
// the distance at which it first flees, 0 when it never does.
int selftest_flush_probe(Animal* deer, int sneak_on, int wind_at_back, int stand_still, int spooked) {
    const float bx = selftest_bearing.x, bz = selftest_bearing.z;
    const float sx = camp_spawn.x, sz = camp_spawn.z;
    const float ex = sx + bx * 170.0f, ez = sz + bz * 170.0f;
    deer_at(deer, ex, ez);
    // Clears what an earlier probe left in the deer, so that two probes differ by their arguments
    // and not by the order in which they ran.
    deer->alert = 0.0f;
    deer->calm = 0.0f;
    deer->state = 0;
    deer->resume = 0.0f;
    // Well above the 85 seconds that the longest walk below can take.
    deer->timer = 600.0f;
    deer->thirst = 0.0f;
    deer->hunger = 0.0f;
    deer->spook = spooked ? 300.0f : 0.0f;
    HikerState& h = hiker_state;
    h.sneaking = sneak_on;
    h.run_blend = 0.0f;
    weather_state.wind = 0.5f;
    // The angle points from the deer back to the hiker when the wind is behind, and the other way
    // when walking into it, so dir is used here as the side the wind comes from.
    weather_state.dir = wind_at_back ? std::atan2(-bx, -bz) : std::atan2(bx, bz);
    float d = 170.0f;
    // d falls 170, 168, 166 and so on; the last distance tried is 2 m, on pass 85, so the limit of
    // 200 is not reached.
    for (int i = 0; i < 200; ++i) {
        hiker_place(sx + bx * (170.0f - d), sz + bz * (170.0f - d), 0.0f);
        if (!stand_still) h.speed = 1.2f;
        // One second of deer time for each 2 m step.
        for (int t = 0; t < 20; ++t) tick(deer);
        // Tested before d is lowered, so d is still the distance at which the deer fled.
        if (deer->state == 2) break;
        // Puts the deer back on its mark, since wandering during the second would make d differ
        // from the real distance.
        deer_at(deer, ex, ez);
        d -= 2.0f;
        if (d < 2.0f) break;
    }
    h.sneaking = 0;
    h.sitting = 0;
    h.speed = 0.0f;
    return deer->state == 2 ? (int)d : 0;
}

int selftest18() {
    selftest_enter_play();
    clock_hour = 12.0f;
    sky_set_hour(12.0f);
    timed_effects.count = 0;
    // The scent reading near the end takes this pack as its empty one.
    pack_counts[K_TROUT_RAW] = 0;
    pack_counts[K_TROUT_COOKED] = 0;
    pack_counts[K_FISH_SCENT] = 0;
    fire_state.lit = 0;
    selftest_deer_bearing();
    Animal* deer = selftest_first_deer();
    if (!deer) {
        selftest_say("selftest18: no deer");
        return 0;
    }
    HikerState& h = hiker_state;
    const float bx = selftest_bearing.x, bz = selftest_bearing.z;
    const float sx = camp_spawn.x, sz = camp_spawn.z;

    const int a = selftest_flush_probe(deer, 0, 0, 0, 0), b = selftest_flush_probe(deer, 0, 1, 0, 0);
    const int c = selftest_flush_probe(deer, 1, 0, 0, 0), d = selftest_flush_probe(deer, 1, 1, 0, 0);
    selftest_say("selftest18: a mule deer puts up at, in metres - walking into the wind " + selftest_str(a) +
                 ", walking with it at your back " + selftest_str(b) + ", crouched into the wind " + selftest_str(c) +
                 ", crouched with it at your back " + selftest_str(d));
    // e repeats the settings of a, so that f has a fresh reading beside it that differs in the
    // spook value alone.
    const int e = selftest_flush_probe(deer, 0, 0, 0, 0), f = selftest_flush_probe(deer, 0, 0, 0, 1);
    selftest_say("selftest18: the same deer, fresh " + selftest_str(e) + " m, already put up once today " + selftest_str(f) + " m");
    // A probe that never flushes returns 0 and so ranks as the shortest distance, which lets a
    // crouched approach pass when the deer stays put.
    int pass = a >= c && b >= d && a < b && f >= e;

    // The wind is still the one set by the last probe. The hiker stays on this spot, and the
    // walking is expressed through speed alone.
    hiker_place(deer->x + 70.0f, deer->z, 0.0f);
    deer->alert = 0.0f;
    deer->state = 1;
    deer->calm = 0.0f;
    deer->spook = 0.0f;
    int own = 0, reacting = 0;
    // 1200 ticks of 0.05 s make the minute. States 2, 12 and 13 count as reacting.
    for (int i = 0; i < 1200; ++i) {
        h.speed = 1.2f;
        tick(deer);
        if (deer->state == 2 || deer->state == 12 || deer->state == 13)
            ++reacting;
        else
            ++own;
    }
    h.speed = 0.0f;
    selftest_say("selftest18: a deer 70 m from a walking hiker, over a minute - " + selftest_str(own) +
                 " ticks on its own business, " + selftest_str(reacting) + " reacting (alert ends at " +
                 selftest_num(deer->alert) + ")");
    // 240 ticks are 12 seconds, a fifth of the minute.
    if (!(reacting <= 240 && deer->alert <= 60.0f)) pass = 0;
    deer->alert = 0.0f;
    deer->state = 1;

    weather_state.wind = 0.0f;
    hiker_place(sx, sz, 0.0f);
    h.speed = 0.0f;
    deer->alert = 0.0f;
    deer->spook = 0.0f;
    deer->state = 0;
    deer_at(deer, h.x + bx * 30.0f, h.z + bz * 30.0f);
    const int s1 = animal_can_see(deer, 0) ? 1 : 0;
    const float n1 = animal_notice(deer, 0, 30.0f);
    // Sinking the deer 6 m below the surface puts terrain between it and the hiker while the
    // horizontal distance stays 30 m, so the two pairs of readings differ by the ground alone.
    deer->y = terrain_height(deer->x, deer->z) - 6.0f;
    const int s2 = animal_can_see(deer, 0) ? 1 : 0;
    const float n2 = animal_notice(deer, 0, 30.0f);
    deer->y = terrain_height(deer->x, deer->z);
    selftest_say("selftest18: at 30 m in the open it sees you " + selftest_str(s1) + ", alert climbing " +
                 selftest_num(n1 * 10.0f) + "/10 a second; with the ground between, " + selftest_str(s2) + " and " +
                 selftest_num(n2 * 10.0f) + "/10");
    if (s1 == 0 || s2 == 1 || !(n2 < n1)) pass = 0;

    // The deer is back at ground level, 30 m off. The second reading shows that it was the hide
    // that blocked the view.
    tarp_pitch_here();
    const int h1 = animal_can_see(deer, 0) ? 1 : 0;
    hide_take_down();
    const int h2 = animal_can_see(deer, 0) ? 1 : 0;
    selftest_say("selftest18: from inside the hide it can see you " + selftest_str(h1) + "; with the hide down " + selftest_str(h2));

    // At 600 m the hiker should add nothing to the alert, which leaves its fall to be measured. 60
    // ticks make three seconds.
    deer_at(deer, sx + bx * 600.0f, sz + bz * 600.0f);
    deer->alert = 60.0f;
    deer->state = 0;
    deer->resume = 0.0f;
    h.speed = 0.0f;
    h.sitting = 0;
    for (int i = 0; i < 60; ++i) tick(deer);
    const float t1 = deer->alert;
    // Starts again from the same 60, so t1 and t2 can be compared directly.
    deer->alert = 60.0f;
    deer->state = 0;
    deer->resume = 0.0f;
    h.sitting = 1;
    for (int i = 0; i < 60; ++i) tick(deer);
    const float t2 = deer->alert;
    h.sitting = 0;
    selftest_say("selftest18: three seconds of holding still takes an alert of 60 down to " + selftest_num(t1) +
                 " stood, " + selftest_num(t2) + " sat");

    const float k1 = ply_scent_self();
    pack_counts[K_TROUT_RAW] = 2;
    const float k2 = ply_scent_self();
    pack_counts[K_TROUT_RAW] = 0;
    selftest_say("selftest18: scent carried - an empty pack " + selftest_num(k1 * 100.0f) + ", two trout in it " +
                 selftest_num(k2 * 100.0f) + " (x100)");
    deer->alert = 0.0f;
    deer->state = 0;
    weather_state.wind = 0.2f;
    // The stillness check needs both a fall from 60 while standing and a lower end value while
    // sitting.
    return pass && t1 < 60.0f && t2 < t1 && h1 == 0 && h2 != 0 && k1 < k2;
}
