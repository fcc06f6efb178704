// Test 11: the shape of the home map and how the valley refills: the land share of the shore field,
// the camp on land and the rim at sea, distances past the field's edge, a swimmer held near the swim
// limit and swimming back, the ranges filled and an emptied deer range restocked, and six weeks of
// stripping the plants with the branches and the animals still there at the end.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

bool ordinary(const Animal* a) { return a && a->alive && !a->legend && a->sp >= 0 && a->sp < SPECIES_COUNT; }

int live_ordinary(int range) {
    int n = 0;
    for (const Animal* a : animal_list)
        if (ordinary(a) && (range < 0 || a->rg == range)) ++n;
    return n;
}

int active_of_kind(int kind) {
    int n = 0;
    for (const Thing* t : thing_list)
        if (t && t->kind == kind && t->active) ++n;
    return n;
}

float here_from_land() { return shore_distance(hiker_state.x, hiker_state.z); }

// One morning of stripping: about half the standing plants picked, the camp's respawn, the plants
// whose day has not come hidden again, spreading and the ranges' restock.
void selftest_strip_day() {
    clock_day += 1;
    const float day = (float)clock_day;
    for (Thing* t : thing_list) {
        if (!t || t->kind != 23 || !t->active) continue;
        if (rand_unit() < 0.5f) {
            t->active = 0;
            t->timer = day + (float)plant_regrow_days(t->used);
        }
    }
    camp_daily_respawn();
    for (Thing* t : thing_list) {
        if (!t || t->kind != 23 || !(t->timer > day)) continue;
        t->active = 0;
        if (t->actor) t->actor->visible = 0;
    }
    plants_spread();
    ranges_refill();
}

}  // namespace

int selftest11() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;

    // 1. Land share, the camp and the rim.
    int land = 0;
    if (shore_grid.d)
        for (int i = 0; i < SHORE_CELLS; ++i)
            if (shore_grid.d[i] == 0.0f) ++land;
    const int share = (int)((double)land * 100.0 / SHORE_CELLS);
    const float x0 = terrain_frame.origin_x, z0 = terrain_frame.origin_z;
    const float camp = shore_distance(camp_spawn.x, camp_spawn.z);
    const float rim = shore_distance(x0 + 3600.0f, z0 + 3600.0f);
    selftest_say("selftest11: " + selftest_str(share) + "% of the survey is land; the camp is " + selftest_num(camp) +
                 " m from water, the rim at 3600 m is " + selftest_num(rim) + " m from land");

    // 2. Across the field's edge.
    const float inside = shore_distance(x0 + 4000.0f, z0), outside = shore_distance(x0 + 4300.0f, z0);
    selftest_say("selftest11: " + selftest_num(inside) + " m from land just inside the boundary, " +
                 selftest_num(outside) + " m just outside it");
    if (!(outside >= inside && share >= 60 && rim > 0.0f && camp == 0.0f && outside - inside <= 500.0f)) pass = 0;

    // 3. Out to sea from the west coast.
    const MapDef* m = map_current;
    const float cx = m ? m->isle_cx : 0.0f, cz = m ? m->isle_cz : 0.0f;
    float coast_x = 0.0f;
    bool coast = false;
    for (float d = 600.0f; d < 4200.0f && !coast; d += 25.0f) {
        const float x = cx - d;
        if (d > 1500.0f && shore_distance(x, cz) > 0.0f) {
            coast_x = x;
            coast = true;
        }
    }
    if (!coast) {
        selftest_say("selftest11: no west coast found");
        return 0;
    }
    hiker_place(coast_x + 60.0f, cz, hiker_state.yaw);
    const float pi = 3.14159265358979f;
    hiker_state.cam_yaw = std::atan2(-std::cos(pi), -std::sin(pi));
    const float dt = q16(0.05);
    float farthest = 0.0f;
    for (int i = 0; i < 9000; ++i) {
        hiker_move(0.0f, 1.0f, 1, 0, 0.0f, 0.0f, dt);
        farthest = std::fmax(farthest, here_from_land());
    }
    const float limit = m ? m->swim_r : 9999.0f;
    selftest_say("selftest11: swam out to " + selftest_num(farthest) + " m from land (the limit is " +
                 selftest_num(limit) + "), still swimming " + selftest_str(hiker_state.swimming ? 1 : 0) + ", speed now " +
                 selftest_num(hiker_state.speed * 100.0f) + "/100 m/s");
    if (!(farthest >= q16(0.7) * limit && farthest <= limit + 60.0f && hiker_state.speed <= 0.5f)) pass = 0;

    // 4. Turning back.
    const float start = here_from_land();
    for (int i = 0; i < 3000; ++i) hiker_move(0.0f, -1.0f, 1, 0, 0.0f, 0.0f, dt);
    const float end = here_from_land();
    selftest_say("selftest11: turned back from " + selftest_num(start) + " m -> " + selftest_num(end) + " m from land");
    if (!(end < start - 200.0f)) pass = 0;

    // 5. The ranges filled.
    const int ranges = (int)range_list.size();
    int occupied = 0;
    for (int j = 0; j < ranges; ++j)
        if (live_ordinary(j) > 0) ++occupied;
    const int animals = live_ordinary(-1);
    selftest_say("selftest11: " + selftest_str(animals) + " animals over " + selftest_str(ranges) + " ranges, " + selftest_str(occupied) +
                 " of them occupied");
    if (animals < 90 || occupied < ranges * 3 / 4) pass = 0;

    // 6. A deer range emptied, then eight mornings of restocking.
    int deer_range = -1, emptied = 0;
    for (int j = 0; j < ranges && deer_range < 0; ++j)
        if (range_list[(size_t)j] && range_list[(size_t)j]->sp == 0 && (emptied = live_ordinary(j)) > 0) deer_range = j;
    if (deer_range < 0) {
        selftest_say("selftest11: no deer range");
        return 0;
    }
    for (Animal* a : animal_list) {
        if (!a || a->rg != deer_range) continue;
        a->alive = 0;
        if (a->actor) a->actor->visible = 0;
    }
    hiker_place(camp_spawn.x, camp_spawn.z, hiker_state.yaw);
    for (int i = 0; i < 8; ++i) ranges_refill();
    const int back = live_ordinary(deer_range);
    selftest_say("selftest11: emptied a range of " + selftest_str(emptied) + " and gave it eight mornings -> " + selftest_str(back) +
                 " back");
    if (back <= 0) pass = 0;

    // 7. Six weeks of stripping half the plants every day.
    const int plants0 = active_of_kind(23);
    for (int d = 0; d < 21; ++d) selftest_strip_day();
    const int plants21 = active_of_kind(23);
    for (int d = 0; d < 21; ++d) selftest_strip_day();
    const int plants42 = active_of_kind(23);
    const int animals42 = live_ordinary(-1);
    selftest_say("selftest11: stripped half the valley every day for six weeks -> " + selftest_str(plants0) +
                 " patches became " + selftest_str(plants21) + " after three, " + selftest_str(plants42) + " after six; " +
                 selftest_str(animals42) + " animals");
    const int branches = active_of_kind(4);
    selftest_say("selftest11: " + selftest_str(branches) + " branches waiting on day " + selftest_str(clock_day));
    if (plants21 < plants0 / 4 || plants42 < 2 * plants21 / 3 || animals42 < 90 || branches < 20) pass = 0;

    return pass;
}
