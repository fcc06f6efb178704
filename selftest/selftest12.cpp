// Test 12: the forest as the hiker meets it: every conifer planted is indexed, trunks push the body
// out without flinging it, a tree by the camp is offered by the crosshair and never by nearness, a
// short press gives nothing while a full hold breaks off deadwood, which is gone straight after and
// back two days later; and an ankle-high stone is a step while a head-high one is a wall.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/thing_use.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/party_play.h"
#include "render3d/models/forest.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_FIREWOOD = 0;

// How far collider_overlap moves a body of 0.35 m standing at (x, z), over every height.
float trunk_push(float x, float z) {
    collider_overlap(x, z, q16(0.35), -COLLIDER_COLUMN, COLLIDER_COLUMN);
    return std::hypot(collider_out[0] - x, collider_out[1] - z);
}

// Stage 2: a trunk of the last conifer species pushes out, by a body's width and not across the map.
int selftest_trunk(int last_layer) {
    int tree = -1;
    for (int i = 0; i < tree_table.count && tree < 0; ++i)
        if (tree_table.layer[(size_t)i] == last_layer) tree = i;
    if (tree < 0) {
        selftest_say("selftest12: the last conifer species indexed no trunk at all");
        return 0;
    }
    int ok = 1;
    const float tx = tree_table.x[(size_t)tree], tz = tree_table.z[(size_t)tree];
    const float off = trunk_push(tx + q16(0.1), tz + q16(0.1));
    selftest_say("selftest12: standing in the last species' trunk pushes out " + selftest_num(off * 100.0f) + " cm");
    if (off < q16(0.05)) {
        selftest_say("selftest12: that species has no collider - you walk through it");
        ok = 0;
    }
    const float centre = trunk_push(tx, tz);
    selftest_say("selftest12: dead centre on that trunk pushes out " + selftest_num(centre * 100.0f) + " cm");
    if (centre < q16(0.05)) {
        selftest_say("selftest12: dead centre does not push out at all");
        ok = 0;
    } else if (centre > 2.0f) {
        selftest_say("selftest12: dead centre threw the body across the valley");
        ok = 0;
    }
    return ok;
}

// Stage 6: two stones in the far corner, one ankle-high and one over the head.
int selftest_stones() {
    const float X = terrain_frame.origin_x + (float)terrain_frame.half - 120.0f;
    const float Z = terrain_frame.origin_z + (float)terrain_frame.half - 120.0f;
    const float G = terrain_height(X, Z);
    const float r = q16(0.35), step = 0.55f;
    collider_add(X, Z, q16(0.8), G - 1.0f, G + q16(0.3));
    collider_add(X + 6.0f, Z, q16(0.8), G - 1.0f, G + 3.0f);
    collider_grid_build();
    const int is_step = collider_floor(X, Z, r, G, step, G) > G + 0.25f;
    const int is_wall = collider_floor(X + 6.0f, Z, r, G, step, G) == G;
    const int blocks = collider_overlap(X, Z, r, G, G + 1.8f);
    const int on_top = !collider_overlap(X, Z, r, G + q16(0.4), G + q16(2.2));
    const int tall = collider_overlap(X + 6.0f, Z, r, G, G + 1.8f);
    selftest_say("selftest12: a stone at the ankle is a step " + selftest_str(is_step) + ", one over your head is a wall " +
                 selftest_str(is_wall) + "; it blocks from the ground " + selftest_str(blocks) + ", and not once you are on it " +
                 selftest_str(on_top) + "; the tall one always blocks " + selftest_str(tall));
    return is_step && is_wall && blocks && on_top && tall;
}

}  // namespace

int selftest12() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;

    // 0. Enough trees to talk of a forest.
    if (tree_table.count < 1000) {
        selftest_say("selftest12: only " + selftest_str(tree_table.count) + " trees indexed");
        return 0;
    }

    // 1. The conifers planted against those indexed. The index also holds the aspens, registered
    // after the conifers; the conifer layers must sit first, in planting order.
    int pass = 1;
    const int layers = (int)conifer_layers.size();
    long long planted = 0;
    for (const Layer* l : conifer_layers)
        if (l) planted += l->count;
    int registered = 0;
    for (int i = 0; i < layers && i < (int)tree_table.layers.size(); ++i)
        if (tree_table.layers[(size_t)i] == conifer_layers[(size_t)i]) ++registered;
    long long indexed = 0;
    for (int i = 0; i < tree_table.count; ++i)
        if (tree_table.layer[(size_t)i] >= 0 && tree_table.layer[(size_t)i] < registered) ++indexed;
    selftest_say("selftest12: " + selftest_str(layers) + " conifer species, " + selftest_str(planted) + " planted, " + selftest_str(indexed) +
                 " indexed, " + selftest_str(registered) + " layers indexed");
    if (planted != indexed) {
        selftest_say("selftest12: PLANTED AND INDEXED DISAGREE - some species is a ghost");
        pass = 0;
    }
    if (registered != layers) {
        selftest_say("selftest12: a conifer layer was never indexed");
        pass = 0;
    }

    // 2. Trunk colliders.
    if (!selftest_trunk(layers - 1)) pass = 0;

    // 3. A tree by the camp, under the crosshair.
    const int tree = tree_nearest(camp_spawn.x, camp_spawn.z, 400.0f);
    if (tree < 0) {
        selftest_say("selftest12: no tree within 400 m of the camp");
        return 0;
    }
    const float tx = tree_table.x[(size_t)tree], tz = tree_table.z[(size_t)tree];
    hiker_place(tx + 6.0f, tz + 6.0f, hiker_state.yaw);
    aim_find_view(tx, tz, 2.0f, 29);
    const Thing* target = aim_thing();
    Thing* proxy = tree_proxy;
    const float away = proxy ? std::hypot(proxy->x - hiker_state.x, proxy->z - hiker_state.z) : 0.0f;
    selftest_say("selftest12: " + selftest_str(tree_table.count) + " trees indexed, the nearest is " + selftest_num(away) +
                 " m away, prompt '" + (proxy ? thing_prompt(proxy) : std::string()) + "'");
    if (!target || target->kind != 29 || !proxy) {
        selftest_say("selftest12: the crosshair is not on the trunk");
        return 0;
    }
    const Thing* near = usable_thing();
    const int proximity = near && near->kind == 29 ? 1 : 0;
    selftest_say("selftest12: standing at the trunk, proximity alone offers a tree " + selftest_str(proximity));
    if (proximity) pass = 0;

    // 4. A short press, let go after 0.4 s.
    pack_counts[K_FIREWOOD] = 0;
    trip_wood = 0;
    const float hold = thing_hold_seconds(proxy);
    const int started = hold_use_start(proxy);
    for (int i = 0; i < 4; ++i) hold_use_progress(q16(0.1));
    const int early = pack_counts[K_FIREWOOD];
    hold_use_refuse("Let go");
    selftest_say("selftest12: the hold is " + selftest_num(hold * 10.0f) + "/10 s, started " + selftest_str(started) +
                 ", released after 0.4 s -> wood " + selftest_str(early));
    if (!started || early != 0 || hold < q16(0.5) || hold > q16(4.01)) pass = 0;

    // 5. Held to the end.
    hold_use_start(proxy);
    for (int i = 0; i < 40; ++i) hold_use_progress(q16(0.1));
    const int chopped = pack_counts[K_FIREWOOD];
    const int standing = tree_near == tree ? 1 : 0;
    selftest_say("selftest12: held to the end -> " + selftest_str(chopped) + " firewood, the tree still standing " +
                 selftest_str(standing));
    if (chopped < 1 || chopped > 3 || !standing) pass = 0;

    // 6. Stones as step and wall; they come out of the world again before the test returns.
    const int colliders_before = collider_table.count;
    if (!selftest_stones()) pass = 0;

    // 7. Straight back to the same tree: nothing dead left on it.
    tree_aim_update();
    aim_update();
    const int holds = hold_use_start(tree_proxy);
    hold_use_cancel();
    const int wood_before = pack_counts[K_FIREWOOD];
    if (tree_proxy && claim_request(tree_proxy)) {
        thing_use(tree_proxy);
        claim_done();
    }
    selftest_say("selftest12: straight back to it -> holds " + selftest_str(holds) + ", wood " + selftest_str(wood_before) + " -> " +
                 selftest_str(pack_counts[K_FIREWOOD]) + ", prompt '" + (tree_proxy ? thing_prompt(tree_proxy) : std::string()) +
                 "'");
    if (holds || pack_counts[K_FIREWOOD] != wood_before || !(tree_table.back[(size_t)tree] > hour_stamp())) pass = 0;

    // 8. Two days on the deadwood is back.
    clock_day += 2;
    tree_aim_update();
    aim_update();
    const int holds_again = hold_use_start(tree_proxy);
    for (int i = 0; i < 40; ++i) hold_use_progress(q16(0.1));
    selftest_say("selftest12: two days on -> holds " + selftest_str(holds_again) + ", wood " + selftest_str(wood_before) + " -> " +
                 selftest_str(pack_counts[K_FIREWOOD]));
    if (!holds_again || pack_counts[K_FIREWOOD] <= wood_before) pass = 0;

    collider_table.count = colliders_before;
    collider_grid_build();
    return pass;
}
