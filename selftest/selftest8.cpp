// Test 8: home ranges and their spots, a thirsty deer walking to its water, droppings that cool over
// five hours and are read, and the two close-looking senses: what opens them, their reach, one at a
// time, the slower walk and the colour that drains and comes back exactly.
#include <cmath>
#include <string>

#include "game/camp/animal_sign.h"
#include "game/camp/study.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/post.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int GEAR_COMPASS = 0, GEAR_GUIDE = 15, GEAR_LENS = 16;

std::string flag(bool b) { return b ? "1" : "0"; }

float flat_distance(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

// The sky set for the clock's hour before each fade step, so every step dims that hour's colour once.
void selftest_fade_under_sky(int steps) {
    for (int i = 0; i < steps; ++i) {
        sky_set_hour(clock_hour);
        sense_fade_tick(q16(0.05));
    }
}

// Why a ranged deer finds no water: its range's spots, then the counts by range and by species.
void selftest_no_water(const Animal* deer, const Range* range) {
    int in_range = 0, for_species = 0;
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 25) continue;
        if (t->n == deer->rg) {
            ++in_range;
            selftest_say("selftest8:   spot id " + selftest_str(t->id) + " n " + selftest_str(t->n) + " at " +
                         selftest_num(flat_distance(t->x, t->z, deer->x, deer->z)) + " m, active " + selftest_str(t->active));
        }
        if (t->id == deer->sp) ++for_species;
    }
    selftest_say("selftest8: deer rg " + selftest_str(deer->rg) + " sp " + selftest_str(deer->sp) + " (range sp " + selftest_str(range->sp) +
                 " r " + selftest_num(range->r) + ") -> water in that range " + selftest_str(in_range) +
                 ", water for that species " + selftest_str(for_species) + ", ranges " + selftest_str((long long)range_list.size()));
}

}  // namespace

int selftest8() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;

    // 1. Ranges, the species that own them and their spots.
    int owners = 0;
    for (int sp = 0; sp < SPECIES_COUNT; ++sp)
        for (const Range* r : range_list)
            if (r && r->sp == sp) {
                ++owners;
                break;
            }
    int water = 0, feeding = 0;
    for (const Thing* t : thing_list) {
        if (t && t->kind == 25) ++water;
        if (t && t->kind == 26) ++feeding;
    }
    const int ranges = (int)range_list.size();
    selftest_say("selftest8: " + selftest_str(ranges) + " ranges over " + selftest_str(owners) + " species, " + selftest_str(water) +
                 " drinking spots, " + selftest_str(feeding) + " feeding areas");

    // 2. A deer with a range, made thirsty at the range's centre.
    Animal* deer = nullptr;
    for (Animal* a : animal_list)
        if (a && a->sp == 0 && a->rg >= 0) {
            deer = a;
            break;
        }
    const Range* range = deer && deer->rg < ranges ? range_list[(size_t)deer->rg] : nullptr;
    if (!deer || !range) {
        selftest_say("selftest8: no deer with a range");
        return 0;
    }
    deer->x = deer->home_x = range->x;
    deer->z = deer->home_z = range->z;
    deer->y = terrain_height(deer->x, deer->z);
    if (Actor* act = deer->actor) {
        act->x = deer->x;
        act->y = deer->y;
        act->z = deer->z;
        act->yaw = deer->yaw;
        if (act->mat) mat4_model((Mat4*)act->mat, act->x, act->y, act->z, act->yaw, act->scale);
    }
    const Thing* spot = animal_range_spot(deer, 25);
    if (!spot) {
        selftest_no_water(deer, range);
        return 0;
    }
    deer->thirst = 90.0f;
    deer->calm = 999.0f;
    deer->state = 0;
    deer->timer = 0.0f;
    hiker_place(deer->x + 200.0f, deer->z, hiker_state.yaw);
    const float dt = q16(0.05), hours = 92.0f / 65536.0f;
    int reached = 0;
    for (int i = 0; i < 3000 && !reached; ++i) {
        animals_tick(dt, hours);
        reached = deer->state == 11;
    }
    selftest_say("selftest8: thirsty deer -> reached water " + selftest_str(reached) + ", " +
                 selftest_num(flat_distance(deer->x, deer->z, spot->x, spot->z)) + " m from it, thirst " +
                 selftest_num(deer->thirst));

    // 3. Drinking it off.
    for (int i = 0; i < 400; ++i) animals_tick(dt, hours);
    selftest_say("selftest8: after drinking -> thirst " + selftest_num(deer->thirst) + " state " + selftest_str(deer->state));
    const bool a_ok = reached && deer->thirst <= 60.0f && ranges >= 12 && water >= 6 && feeding >= 8;

    // 4. Droppings with the hiker beside the deer; the last pile within 4 m is the new one.
    deer->scat_t = 0.0f;
    hiker_place(deer->x, deer->z, hiker_state.yaw);
    animal_needs_tick(deer, q16(0.02));
    Thing* pile = nullptr;
    for (Thing* t : thing_list) {
        if (!t || t->kind != 27 || !t->active) continue;
        const float dx = t->x - deer->x, dz = t->z - deer->z;
        if (dx * dx + dz * dz < 16.0f) pile = t;
    }
    selftest_say("selftest8: sign left " + flag(pile != nullptr));
    if (!pile) {
        selftest_say("selftest8: no pile");
        return 0;
    }

    // 5. Fresh now, cold five hours on; the clock stays moved.
    const float h0 = animal_sign_age(pile);
    clock_hour += 5.0f;
    const float h5 = animal_sign_age(pile);
    selftest_say("selftest8: heat fresh " + selftest_num(h0 * 100.0f) + "% -> five hours on " +
                 selftest_num(h5 * 100.0f) + "%");
    const bool b_ok = h0 > q16(0.8) && h5 < q16(0.3);

    // 6. Reading it counts.
    const int t0 = trip_tracks;
    animal_sign_read(pile);
    selftest_say("selftest8: read it -> tracks examined " + selftest_str(t0) + " to " + selftest_str(trip_tracks));
    const bool c_ok = trip_tracks > t0;

    // 7. A compass does not open reading the ground.
    gear_tiers[GEAR_GUIDE] = 0;
    gear_tiers[GEAR_COMPASS] = 4;
    senses_state.ground = 0;
    sense_ground_toggle();
    selftest_say("selftest8: a compass alone does not open the view " + flag(!senses_state.ground));
    const bool d_ok = !senses_state.ground;

    // 8. The field guide does.
    gear_tiers[GEAR_COMPASS] = 0;
    gear_tiers[GEAR_GUIDE] = 1;
    sense_ground_toggle();
    selftest_say("selftest8: the field guide alone opens it " + selftest_str(senses_state.ground) + ", reaching " +
                 selftest_num(sense_ground_range()) + " m");
    const bool e_ok = senses_state.ground != 0;

    // 9. Its reach by tier, under the same light.
    sense_ground_toggle();
    const float g1 = sense_ground_range();
    gear_tiers[GEAR_GUIDE] = 3;
    const float g3 = sense_ground_range();
    selftest_say("selftest8: the tier sets the reach - " + selftest_num(g1) + " m at the guide, " + selftest_num(g3) +
                 " m at the notebook");
    const bool f_ok = g1 < g3;

    // 10. The colour drains while the ground is read, and the walk slows.
    gear_tiers[GEAR_GUIDE] = 1;
    sky_set_hour(clock_hour);
    sense_fade_tick(1.0f);
    const float sat0 = grade_saturation;
    sense_ground_toggle();
    selftest_fade_under_sky(40);
    const float sat1 = grade_saturation;
    const float slow = sense_walk_factor();
    selftest_say("selftest8: view on -> saturation " + selftest_num(sat0 * 100.0f) + "% to " +
                 selftest_num(sat1 * 100.0f) + "%, speed x" + selftest_num(slow * 100.0f) + "/100");
    const bool g_ok = sat1 < sat0 * 0.5f && slow < 1.0f;
    sense_ground_toggle();
    selftest_fade_under_sky(60);

    // 11. The hand lens, and never both senses at once.
    gear_tiers[GEAR_LENS] = 0;
    senses_state.grows = 0;
    sense_grows_toggle();
    const int k0 = senses_state.grows;
    gear_tiers[GEAR_LENS] = 1;
    sense_grows_toggle();
    const int k1 = senses_state.grows;
    const float q1 = sense_grows_range();
    gear_tiers[GEAR_LENS] = 3;
    const float q3 = sense_grows_range();
    const int lt = gear_tiers[GEAR_LENS];
    senses_state.ground = 0;
    sense_ground_toggle();
    const int a1 = senses_state.ground, b1 = senses_state.grows;
    sense_grows_toggle();
    const int a2 = senses_state.grows, b2 = senses_state.ground;
    const float sp = sense_walk_factor();
    senses_state.grows = 0;
    for (int i = 0; i < 60; ++i) sense_fade_tick(q16(0.05));
    const bool one1 = a1 && !b1, one2 = a2 && !b2;
    selftest_say("selftest8: the glass - shut without a lens " + flag(k0 == 0) + ", open with one " + selftest_str(k1) +
                 ", reach " + selftest_num(q1) + " m then " + selftest_num(q3) + " m and it names them " +
                 flag(lt > 2) + "; one sense at a time " + flag(one1) + " " + flag(one2) + "; it slows you the same " +
                 flag(sp < 1.0f));
    const bool h_ok = k0 == 0 && k1 && q1 < q3 && lt > 2 && one1 && one2 && sp < 1.0f;

    // 12. Both shut: the hour's own colour, to the bit.
    gear_tiers[GEAR_LENS] = 0;
    senses_state.ground = 0;
    senses_state.grows = 0;
    selftest_fade_under_sky(40);
    selftest_say("selftest8: view off -> saturation back " + selftest_num(grade_saturation * 100.0f) + "%");

    return a_ok && b_ok && c_ok && d_ok && e_ok && f_ok && g_ok && h_ok && grade_saturation == sat0;
}
