// The map-registry checks and the second map's probes on the built world.
#include <cmath>
#include <cstdint>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/fishing.h"
#include "game/life/legends.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/trip/maps.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

const char* lake_name(const MapDef* m, int i) {
    // An index without a name gives an empty text, so messages can still be built. The pointer is
    // into the map's own string and holds only while that string is unchanged.
    return i >= 0 && i < (int)m->lk_names.size() ? m->lk_names[(size_t)i].c_str() : "";
}

// Checks a to j of one map; 0 when any failed.
int maps_check_record(const MapDef* m) {
    int ok = 1;
    const std::string head = "maps: " + m->key;
    // A failure is reported and the checks carry on, so one run lists all that is wrong with a
    // map. The texts passed in begin with a space because head ends right after the key.
    auto fail = [&](const std::string& text) {
        selftest_say(head + text);
        ok = 0;
    };
    if (m->fish.size() != 3 || m->legend.empty() || m->sea_name.empty()) fail(" fish or names incomplete");
    const float west = m->origin_x - (float)m->half, east = m->origin_x + (float)m->half;
    // The survey reaches half to either side of origin_x. The eastern limit is not asked of
    // tavrin, whose trees may run past it.
    if (m->tree_x0 < west || (m->key != "tavrin" && m->tree_x1 > east)) fail(" trees outside the survey");
    if (std::fabs(m->start_x - m->origin_x) > (float)m->half || std::fabs(m->start_z - m->origin_z) > (float)m->half)
        fail(" starts off its survey");
    // Water levels are kept relative to this datum: maps_selfcheck adds the same 2958 to a lake's
    // level to print its height.
    if (m->dem_base != 2958.0f) fail(" is not on the shared datum");
    if (m->ortho.empty() && m->cover.empty()) fail(" has neither a photograph nor a cover mask");
    if (!m->cover.empty() && !file_exists(m->cover)) fail(" cover mask " + m->cover + " is missing");
    // A body past the lakes (check h) reflects the sea here.
    if (m->fog_base != mapdef_reflect_level(m) + 38.5f) fail(" fog base is not its water's offset from the datum");
    // Both ends are allowed: with lk_n 4, bodies 0 to 4 pass and 5 fails.
    if (m->reflect_body < 0 || m->reflect_body > m->lk_n) fail(" reflects a body it does not have");
    uint32_t animals = 0;
    // A species adds its population times its number of ranges, so one with either at zero adds
    // nothing. The sum is unsigned, which makes an overflow wrap instead of being undefined.
    for (int k = 0; k < MAP_SPECIES; ++k) animals += (uint32_t)m->pop[k] * (uint32_t)m->ranges[k];
    if ((int32_t)animals == 0) fail(" has no animals");
    for (int i = 0; i < mapdef_lakes(m); ++i)
        if (!(m->lk_lvl[i] > m->sea)) fail(" lake " + std::to_string(i) + " is not above its sea");
    return ok;
}

// Lakes whose bounding boxes overlap or touch; 0 when any pair does.
int maps_check_overlap(const MapDef* m) {
    int ok = 1;
    const int n = mapdef_lakes(m);
    // j starts past i, so a pair is compared once and no lake is compared with itself.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Two boxes are apart when, on either axis, their centres are further from each other
            // than both half extents together. Centres 100 m apart with extents 60 and 40 only
            // touch on that axis, so the other axis has to separate them.
            const bool apart = std::fabs(m->lk_cx[i] - m->lk_cx[j]) > m->lk_ex[i] + m->lk_ex[j] ||
                               std::fabs(m->lk_cz[i] - m->lk_cz[j]) > m->lk_ez[i] + m->lk_ez[j];
            if (apart) continue;
            selftest_say("maps: " + m->key + " lakes " + lake_name(m, i) + " and " + lake_name(m, j) + " overlap");
            ok = 0;
        }
    return ok;
}

// The second map's water lines and fish; the map is current.
int maps_check_second(const MapDef* v) {
    int ok = 1;
    // Starts false, so a map without a lake fails here, and the lake arrays are read only when
    // there is a lake 0.
    bool lines_ok = false;
    if (mapdef_lakes(v) >= 1) {
        const float a = water_level_at(v->lk_cx[0], v->lk_cz[0]);
        const float b = water_level_at(v->start_x, v->start_z);
        // This point lies just past the eastern rim: with an extent of 100 m it is 105 m from the
        // centre. The lake's level must have given way to the sea's there.
        const float c = water_level_at(v->lk_cx[0] + q16(1.05) * v->lk_ex[0], v->lk_cz[0]);
        lines_ok = a == v->zoza_lvl && b == v->sea && c == b;
    }
    if (!lines_ok) {
        selftest_say("maps: videz's water lines answer in the wrong places");
        ok = 0;
    }
    // The look-ups take no map and answer for the current one, which is why maps_selfcheck
    // switches map_current before calling.
    if (std::string(mapdef_legend_fish()) != "Old Soda Butte" ||
        std::string(mapdef_fish_name(0)) != "Yellowstone cutthroat") {
        selftest_say("maps: videz's fish are not its own");
        ok = 0;
    }
    return ok;
}

// The home map's lakes, rims and sea; the map is current.
int maps_check_home(const MapDef* t) {
    int ok = 1;
    auto fail = [&](const std::string& text) {
        selftest_say("maps: " + text);
        ok = 0;
    };
    // Water bodies are numbered one above the lake index, so lake 0 answers as body 1. The level
    // is compared exactly, as it should be the record's own value and not a computed one.
    if (water_body_at(832.0f, -264.0f) != 1 || water_level_at(832.0f, -264.0f) != t->zoza_lvl)
        fail("tavrin's lake is not its own water");
    if (water_level_at(2400.0f, -1200.0f) != t->sea) fail("tavrin's lower valley is not under the sea's line");
    const int n = mapdef_lakes(t);
    // Lake 0 was probed by the fixed point above, so the loop begins at 1.
    for (int i = 1; i < n; ++i) {
        const std::string name = lake_name(t, i);
        const float cx = t->lk_cx[i], cz = t->lk_cz[i];
        if (water_body_at(cx, cz) != i + 1 || water_level_at(cx, cz) != t->lk_lvl[i])
            fail("tavrin's " + name + " is not its own water");
        // 8 percent beyond the extent on the x axis: a lake reaching 50 m is probed 54 m from its
        // centre.
        if (water_level_at(cx + q16(1.08) * t->lk_ex[i], cz) != t->sea)
            fail("past " + name + "'s rim is not the sea's line");
        if (!(t->lk_lvl[i] > t->sea && t->lk_lvl[i] <= 1400.0f)) fail("tavrin's " + name + " is at an impossible height");
    }
    if (!(t->sea + 150.0f < t->zoza_lvl)) fail("tavrin's lake is not well above its sea");
    if (t->legend != "Old Tavrin") fail("tavrin's legend moved");
    return ok;
}

}  // namespace

int maps_selfcheck() {
    MapDef* home = nullptr;
    MapDef* second = nullptr;
    for (MapDef* m : map_list) {
        if (!m) continue;
        // The first record with a key is kept, should the list hold two. Null entries are skipped
        // here and in the loops below.
        if (!home && m->key == "tavrin") home = m;
        if (!second && m->key == "videz") second = m;
    }
    // Everything below dereferences both records, so this is the one failure that ends the check
    // early.
    if (!home || !second) {
        selftest_say("maps: a map is missing from the registry");
        return 0;
    }
    int ok = 1;
    // Different keys can still hash to the same number, and then a save's id could not tell the
    // two maps apart.
    if (map_id_hash(home->key) == map_id_hash(second->key)) {
        selftest_say("maps: two maps share a save id");
        ok = 0;
    }
    // The loop does not stop at a failing map, so the others are still reported.
    for (MapDef* m : map_list)
        if (m && !maps_check_record(m)) ok = 0;
    // The message prints lk_n + 1 because the sea counts as a body beside the lakes: 4 is reported
    // as 5 bodies.
    if (home->lk_n != 4 || second->lk_n != 1) {
        selftest_say("maps: water bodies tavrin " + std::to_string(home->lk_n + 1) + " videz " +
             std::to_string(second->lk_n + 1));
        ok = 0;
    }
    for (MapDef* m : map_list)
        if (m && !maps_check_overlap(m)) ok = 0;

    // Only the record changes for the probes: the id text, terrain and world stay.
    MapDef* const entry = map_current;
    map_current = second;
    if (!maps_check_second(second)) ok = 0;
    map_current = home;
    if (!maps_check_home(home)) ok = 0;
    // The probes between the switch and this line must not return early, or the game would go on
    // with another map's record.
    map_current = entry;

    selftest_say("maps: " + std::to_string(map_list.size()) + " maps, water tavrin " + std::to_string(home->lk_n + 1) +
         " videz " + std::to_string(second->lk_n + 1) + ", videz lake " + selftest_num(second->zoza_lvl - second->sea) +
         " m over its sea");
    std::string lakes = "maps: tavrin's lakes - ";
    for (int i = 0; i < mapdef_lakes(home); ++i) {
        if (i > 0) lakes += ", ";
        lakes += std::string(lake_name(home, i)) + " " + selftest_num(home->lk_lvl[i] + 2958.0f) + " m";
    }
    selftest_say(lakes);
    return ok;
}

namespace {

constexpr float VIDEZ_PI = 3.14159265358979f;

// The first active trail sign with that id, or null.
Thing* videz_sign(int id) {
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->active && t->id == id) return t;
    return nullptr;
}

// One metre along the hiker's facing, through hiker_place.
void videz_step() {
    const HikerState& h = hiker_state;
    const float yaw = h.yaw;
    // Forward is (-sin yaw, -cos yaw), so yaw 0 walks towards negative z. Both coordinates are
    // worked out from the old position before hiker_place changes the state h refers to.
    hiker_place(h.x - std::sin(yaw), h.z - std::cos(yaw), yaw);
}

// Steps forward until water lies ahead for a cast or the limit is reached; the steps taken.
int videz_walk_to_water(int limit) {
    int s = 0;
    // Water is tested before a step, so a hiker already facing it takes 0. A result equal to the
    // limit does not tell whether the last step found water; a caller who needs to know must test
    // again.
    while (!fishing_water_ahead() && s < limit) {
        videz_step();
        ++s;
    }
    return s;
}

}  // namespace

// Works on the live game state: it moves the hiker, changes the pack and the held item, and casts.
// The probes build on each other, the lake's results gathering in one flag, and the end puts back
// pack, hand and screen. Another map counts as a pass, since there is nothing to probe.
int videz_selfcheck() {
    const MapDef* m = map_current;
    if (!m || map_current_id != "videz") {
        selftest_say("videz: not the built map - skipped");
        return 1;
    }
    const int saved_screen = screen_id;
    screen_id = 1;
    const float sea = m->sea;
    const float l0 = m->lk_lvl[0], cx = m->lk_cx[0], cz = m->lk_cz[0];

    // The water lines at the camp and in the lake.
    const float ws = water_level_at(m->start_x, m->start_z);
    const float wl = water_level_at(cx, cz);
    const float depth = l0 - terrain_height(cx, cz);
    selftest_say("videz: water line at camp " + selftest_num(ws - sea) + " m over the sea, in Trout Vero " + selftest_num(wl - sea) +
         " m; bed " + selftest_num(depth) + " m deep");
    bool lake = m->lk_n >= 1 && ws == sea && wl == l0 && depth > 1.5f;

    // Into the lake from its shore on the side of the start.
    float ux = m->start_x - cx, uz = m->start_z - cz;
    const float ul = std::sqrt(ux * ux + uz * uz);
    // The offset becomes a unit vector, so d below is in metres. A start exactly on the lake's
    // centre has no direction, and east is taken to avoid dividing by zero.
    if (ul > 0.0f) {
        ux /= ul;
        uz /= ul;
    } else {
        ux = 1.0f;
        uz = 0.0f;
    }
    int d = 0;
    // Goes outward from the centre in 2 m steps until the ground is no longer below the water
    // line. Reaching 260 means no shore was found, which fails the lake check.
    for (; d < 260; d += 2) {
        const float px = cx + (float)d * ux, pz = cz + (float)d * uz;
        if (!(terrain_height(px, pz) < water_level_at(px, pz))) break;
    }
    const bool shore = d < 260;
    // The hiker stands 4 m beyond the first dry sample, facing the centre: a shore at 120 m puts
    // him at 124 m.
    const float px = cx + (float)(d + 4) * ux, pz = cz + (float)(d + 4) * uz;
    const float stand_yaw = yaw_toward(px, pz, cx, cz);
    hiker_place(px, pz, stand_yaw);
    int n = 0;
    // The walk uses the game's own movement, so entering the water is tested as in play. The 400
    // moves are a limit for a hiker who does not come to swim.
    while (!hiker_state.swimming && n < 400) {
        hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, q16(0.05));
        ++n;
    }
    const int swimming = hiker_state.swimming ? 1 : 0;
    const int on_lake = hiker_state.water_here == l0 ? 1 : 0;
    const float under = hiker_state.water_here - hiker_state.y;
    selftest_say("videz: shore " + std::to_string(d) + " m out, walked in after " + std::to_string(n) + " steps -> swimming " +
         std::to_string(swimming) + ", the line is the lake's " + std::to_string(on_lake) + ", " + selftest_num(under * 100.0f) +
         "/100 under it");
    // Swimming has to begin with the feet between 0.2 and 0.5 m under the lake's line. A depth of
    // 0.3 m passes and is printed as 30/100.
    lake = lake && shore && swimming && on_lake && under >= q16(0.2) && under <= 0.5f;
    // The swim is ended before the hiker goes back to the dry spot where the casting probe starts.
    if (swimming) water_leave();
    hiker_place(px, pz, stand_yaw);

    // Drinking and a cast at Trout Vero.
    const int saved_bait = pack_counts[ITEM_BAIT], saved_rod = pack_counts[ITEM_FISHING_ROD];
    const int saved_held = held_item.kind;
    pack_counts[ITEM_FISHING_ROD] = 1;
    // The rod is taken up only when it is not already held, because a second hold_item would put
    // it away.
    if (held_item.kind != ITEM_FISHING_ROD) hold_item(ITEM_FISHING_ROD);
    const int s1 = videz_walk_to_water(40);
    const int reach = water_reachable();
    fishing_use();
    const int cast = fishing_state.state;
    // With no bobber actor there is nothing to measure and this part counts as met. Otherwise the
    // bobber must sit within 0.05 m of a point 0.02 m above the lake's level.
    int bobber = 1;
    if (bobber_actor) {
        bobber = std::fabs(bobber_actor->y - (l0 + q16(0.02))) < q16(0.05) ? 1 : 0;
        bobber_actor->visible = 0;
    }
    // The cast is dropped by hand, so that the later fishing_use at the sound begins a new one.
    fishing_state.state = 0;
    const std::string fish = mapdef_fish_name(0), legend = mapdef_legend_fish();
    selftest_say("videz: at Trout Vero drink " + std::to_string(reach) + " cast " + std::to_string(cast == 1 ? 1 : 0) +
         " after " + std::to_string(s1) + " m, bobber on the lake's surface " + std::to_string(bobber) +
         ", the fish are " + fish + " / " + legend);
    lake = lake && bobber && reach == 1 && cast == 1 && fish == "Yellowstone cutthroat" && legend == "Old Soda Butte";

    // Out from the Lakeshore sign to the sound.
    int spot = 0, sea_line = 0, sound = 0, state = -1, s2 = 0;
    if (Thing* sign = videz_sign(0)) {
        // The record keeps the start yaw in degrees, while the hiker and the sine and cosine below
        // take radians.
        const float yaw = (float)m->start_yaw * VIDEZ_PI / 180.0f;
        hiker_place(sign->x, sign->z, yaw);
        std::string profile = "videz: out from the Lakeshore sign every 10 m (dm over the sea):";
        for (int k = 0; k < 16; ++k) {
            // Samples follow the same forward direction as videz_step, from 0 to 150 m out, which
            // is also the limit of the walk below. Heights are in decimetres, so 1.2 m over the
            // sea becomes 12.
            const float ax = sign->x - 10.0f * (float)k * std::sin(yaw);
            const float az = sign->z - 10.0f * (float)k * std::cos(yaw);
            profile += " " + selftest_num(10.0f * height_over_sea(ax, az));
        }
        selftest_say(profile);
        s2 = videz_walk_to_water(150);
        // Tested again because the step count alone cannot say whether water was found.
        spot = fishing_water_ahead() ? 1 : 0;
        fishing_use();
        state = fishing_state.state;
        sea_line = hiker_state.water_here == sea ? 1 : 0;
        // A cast counts for the sound only if the hiker's water line is the sea's, so one into a
        // lake does not pass.
        sound = state == 1 ? sea_line : 0;
        fishing_state.state = 0;
        if (bobber_actor) bobber_actor->visible = 0;
    }

    // The trail signs and the town.
    int dry = 0;
    std::string signs = "videz: signs";
    for (int id = 0; id < 4; ++id) {
        const Thing* t = videz_sign(id);
        // A missing sign is not reported by itself, but it leaves dry below 4, which fails the
        // result.
        if (!t) continue;
        if (dry_ground(t->x, t->z)) ++dry;
        signs += std::string(" ") + trail_sign_names[id] + " (" + selftest_num(t->x) + ", " + selftest_num(t->z) + ") +" +
                 selftest_num(height_over_sea(t->x, t->z)) + " m;";
    }
    selftest_say("videz: cast into the sound from the Lakeshore sign " + std::to_string(sound) + " (spot " +
         std::to_string(spot) + " after " + std::to_string(s2) + " m, state " + std::to_string(state) +
         ", sea's line " + std::to_string(sea_line) + "), signs on dry ground " + std::to_string(dry) + "/4");
    signs += " town (" + selftest_num(town_pos.x) + ", " + selftest_num(town_pos.z) + ") +" + selftest_num(height_over_sea(town_pos.x, town_pos.z)) +
             " m";
    selftest_say(signs);

    // Home ranges of the forest.
    int forest = 0;
    // The species number is checked against the table's size before it is used as an index.
    for (const Range* r : range_list)
        if (r && r->sp >= 0 && r->sp < SPECIES_COUNT && species_table.habitat[r->sp] == 1) ++forest;
    selftest_say("videz: " + std::to_string(range_list.size()) + " ranges, " + std::to_string(forest) +
         " of them in the forest; Old Bruin has a home " + std::to_string(legend_spots.made ? 1 : 0));

    // The camp's tent sites and the ground round the ring.
    int sites = 0;
    for (int p = 0; p < 12; ++p)
        if (dry_ground(camp_tent_x(p), camp_tent_z(p))) ++sites;
    // The score is read back from camp_ring, so this call has to come before rise and wet are
    // copied.
    camp_ground_score(camp_ring.x, camp_ring.z);
    const float rise = camp_ring.rise;
    const int wet = camp_ring.wet;
    selftest_say("videz: the camp at (" + selftest_num(camp_ring.x) + ", " + selftest_num(camp_ring.z) + "), rising " + selftest_num(rise * 100.0f) +
         " cm, " + std::to_string(wet) + " samples by the water, " + std::to_string(sites) + "/12 sites dry");

    // lake already carries the depth, swimming, drinking, casting and fish results. Old Bruin's
    // home is only printed and does not decide the outcome.
    const int ok = lake && dry == 4 && forest >= 1 && sound == 1 && wet == 0 && sites == 12 && rise <= 8.0f;

    pack_counts[ITEM_FISHING_ROD] = saved_rod;
    pack_counts[ITEM_BAIT] = saved_bait;
    // hold_item on the kind already in hand would empty the hands.
    if (held_item.kind != saved_held) hold_item(saved_held);
    // The hiker is left at the map's start, not where he stood before the check.
    hiker_place(m->start_x, m->start_z, (float)m->start_yaw * VIDEZ_PI / 180.0f);
    screen_id = saved_screen;
    return ok;
}
