// Test 6: walking off the Lakeshore sign into the lake, the cost of swimming, floating, a dive until
// the air is gone, a reload while swimming and the way back onto the shore.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// The level of the water body at a point: its lake's, else the sea's.
float selftest_water_level(float x, float z) {
    const MapDef* m = map_current;
    if (!m) return 0.0f;
    const int lake = water_body_at(x, z);
    return lake >= 1 && lake <= MAP_LAKES ? m->lk_lvl[lake - 1] : m->sea;
}

}  // namespace

int selftest6() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;
    const float dt = q16(0.05);
    HikerState& h = hiker_state;

    Thing* sign = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 0 && t->active) {
            sign = t;
            break;
        }
    if (!sign) {
        selftest_say("selftest6: no Lakeshore sign");
        return 0;
    }
    const float facing = camp_spawn.yaw;

    // 1. Walking straight in from the sign.
    hiker_place(sign->x, sign->z, facing);
    int walked = 0;
    while (!h.swimming && walked < 400) {
        hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, dt);
        ++walked;
    }
    const float offset = h.y - h.water_here;
    selftest_say("selftest6: walked in after " + selftest_str(walked) + " steps -> swimming " + selftest_str(h.swimming) + " y " +
                 selftest_num(offset * 100.0f) + "/100 below the line");
    if (!h.swimming) return 0;
    if (!(-offset >= q16(0.2) && -offset <= 0.5f)) pass = 0;

    // 2. Thirty seconds of swimming from full energy and warmth.
    needs.energy = 100.0f;
    needs.warmth = 100.0f;
    for (int i = 0; i < 600; ++i) {
        hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, dt);
        world_step_fixed(dt);
    }
    selftest_say("selftest6: 30 s of swimming -> energy " + selftest_num(needs.energy) + " warmth " +
                 selftest_num(needs.warmth));
    if (!(needs.energy < 100.0f) || !(needs.warmth < needs.energy)) pass = 0;

    // 3. Three seconds still.
    for (int i = 0; i < 60; ++i) hiker_move(0.0f, 0.0f, 0, 0, 0.0f, 0.0f, dt);
    selftest_say("selftest6: still for three seconds -> float " + selftest_num(h.swim_float * 100.0f) + "%");
    if (!(h.swim_float > 0.5f)) pass = 0;

    // 4. Deep water ahead of the sign along the camp facing, and ten seconds of the dive key.
    hiker_place(camp_spawn.x + 80.0f, camp_spawn.z, h.yaw);
    hiker_place(h.x, h.z, h.yaw);
    float dive_x = 0.0f, dive_z = 0.0f;
    bool deep = false;
    for (int d = 0; d < 200 && !deep; ++d) {
        dive_x = sign->x - (float)d * std::sin(facing);
        dive_z = sign->z - (float)d * std::cos(facing);
        deep = selftest_water_level(dive_x, dive_z) - terrain_height(dive_x, dive_z) > 4.0f;
    }
    if (!deep) {
        selftest_say("selftest6: no deep water found");
        return 0;
    }
    hiker_place(dive_x, dive_z, h.yaw);
    water_enter(dive_x, dive_z);
    const float breath0 = h.breath;
    for (int i = 0; i < 200; ++i) swim_update(0.0f, 0.0f, 1, dt);
    const float depth10 = h.dive_depth;
    selftest_say("selftest6: ten seconds of diving -> depth " + selftest_num(depth10) + " m, breath " +
                 selftest_num(h.breath) + "/" + selftest_num(breath0) + " s");
    if (!(depth10 > 1.0f) || !(h.breath < breath0)) pass = 0;

    // 5. Seventy seconds more: the air runs out and the swimmer comes up.
    for (int i = 0; i < 1400; ++i) swim_update(0.0f, 0.0f, 1, dt);
    selftest_say("selftest6: air gone -> breath " + selftest_num(h.breath) + " depth " +
                 selftest_num(h.dive_depth * 100.0f) + "/100 (was " + selftest_num(depth10) + " m)");
    if (!(h.dive_depth < depth10)) pass = 0;
    h.dive_depth = 0.0f;

    // 6. Saved in the water, placed on land, loaded back into the water.
    trip_save();
    hiker_place(camp_spawn.x, camp_spawn.z, h.yaw);
    const int on_land = h.swimming;
    const int loaded = trip_load() ? 1 : 0;
    selftest_say("selftest6: reload -> swimming " + selftest_str(h.swimming));
    if (on_land || !loaded || !h.swimming) pass = 0;

    // 7. Two seconds still, then back at the sign.
    for (int i = 0; i < 40; ++i) swim_update(0.0f, 0.0f, 0, dt);
    hiker_place(sign->x, sign->z, facing);
    selftest_say("selftest6: back on the shore -> swimming " + selftest_str(h.swimming));
    if (h.swimming) pass = 0;
    return pass;
}
