// Test 43: the world swapped to the second map and back: its terrain, water, colliders, signs and
// animals, the hiker kept and on land, each map's shore sign and dock walk, the second map's probe,
// a survey trip saved there that loads back onto it, and the home map rebuilt the same each time.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "render3d/models/actor.h"
#include "render3d/models/forest.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/water.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/surveys.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

// Takes the running world from the first map to the second and back, measuring each with the same
// helpers and comparing the numbers. selftest_dock_walk drives the shared hiker along whichever
// dock dock_state describes and puts him back where he stood, so the land check after the swap
// isn't disturbed. A survey trip is saved on the second map, the home map is brought up, and
// loading must then return to the second map. Only after that are the trip files deleted and the
// home world rebuilt for the final comparison. Measurements are taken before each switch, because
// the world globals describe the current map only.
int selftest_dock_walk(const std::string& name) {
    const float keep_x = hiker_state.x, keep_z = hiker_state.z, keep_yaw = hiker_state.yaw;
    const float yaw = dock_state.yaw, sy = std::sin(yaw), cy = std::cos(yaw);
    // The walk starts 6 units from the dock's origin on its shore side. Forward motion runs
    // against (sin yaw, cos yaw), so at yaw 0 the hiker starts at z + 6 and z falls as he walks.
    hiker_place(dock_state.x + 6.0f * sy, dock_state.z + 6.0f * cy, yaw);
    int steps = 0, end = 0;
    float gangway = 0.0f;
    // A hiker who is already swimming at the start takes no steps, end stays 0 and the walk fails.
    if (!hiker_state.swimming) {
        // The cap ends the loop when something holds the hiker up; end then stays 0.
        while (steps < 400) {
            hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.05f);
            ++steps;
            // d is the distance past the dock's origin along the walk: -6 at the start, 0 at the
            // origin and positive beyond it.
            const float d = -((hiker_state.x - dock_state.x) * sy + (hiker_state.z - dock_state.z) * cy);
            // Each step in the last unit before the origin overwrites gangway, so the value kept
            // is the height closest to the deck. More than 0.2 shows a climb up the gangway and
            // not one jump onto the deck.
            if (d > -1.0f && d < 0.0f) gangway = hiker_state.y - dock_state.base;
            if (hiker_state.swimming) break;
            if (d > 4.3f) {
                end = 1;
                break;
            }
        }
    }
    const float deck = hiker_state.y - dock_state.base;
    // The height is taken wherever the walk stopped, so end has to be set too. The hiker must
    // stand between 0.5 and 0.65 above the dock's base, neither swimming nor jumping.
    const int pass = dock_state.built && end && !hiker_state.swimming && !hiker_state.jumping && deck > 0.5f &&
                     deck < 0.65f && gangway > 0.2f;
    selftest_say("selftest43: " + name + "'s dock walked from the shore in " + std::to_string(steps) +
                 " steps -> at the end " + std::to_string(end) + ", swimming " +
                 std::to_string(hiker_state.swimming) + ", " + selftest_num((double)(gangway * 100.0f)) +
                 " cm up the gangway, " + selftest_num((double)(deck * 100.0f)) + " cm on the deck");
    hiker_place(keep_x, keep_z, keep_yaw);
    return pass;
}

namespace {

// Counts ids, not things: the break leaves the inner loop at the first active match, so a
// duplicate sign can't make up for a missing one. The most it returns is 4.
int signs_up() {
    int n = 0;
    for (int id = 0; id < 4; ++id)
        for (const Thing* t : thing_list)
            if (t && t->kind == 6 && t->id == id && t->active) {
                ++n;
                break;
            }
    return n;
}

std::string shore_line(const std::string& name) {
    return "selftest43: " + name + "'s shore sign reaches water " + selftest_str(shore_sign_water) + ", its dock " +
           selftest_str(dock_state.found) + " (closest " + selftest_num((double)(dock_state.lowest * 100.0f)) +
           " cm over the lake)";
}

bool on_map(const std::string& key) { return map_current_id == key; }

}  // namespace

int selftest43() {
    // With a single map there is nothing to compare, and the test counts as passed.
    if (map_list.size() < 2) {
        selftest_say("selftest43: one map defined - nothing to swap to");
        return 1;
    }
    const MapDef* home = map_list[0];
    const MapDef* second = map_list[1];

    // Taken before any swap, as the figure the rebuilt home forest must match at the end.
    const size_t tree_count = tree_layers.size();
    const bool home_shore = shore_sign_water == 1 && dock_state.found == 1;
    const bool home_walk = selftest_dock_walk("Tavrin Vero");
    selftest_say(shore_line("Tavrin Vero"));

    // The id is remembered and not the pointer, and the actor is looked up by it in the list after
    // the swap. Without an actor the id is -1 and kept stays false.
    const int hiker_id = hiker_state.actor ? hiker_state.actor->id : -1;
    const bool switched = map_switch(second->key) != 0;

    const int signs = signs_up();
    const float wl = water_level_at(hiker_state.x, hiker_state.z);
    // Land means that the ground at the hiker's spot is strictly higher than the water level
    // there.
    const bool on_land = wl < terrain_height(hiker_state.x, hiker_state.z);
    bool kept = false;
    if (actor_list && hiker_id >= 0)
        for (const Actor* a : *actor_list)
            if (a && a->id == hiker_id) kept = true;
    // A map needs one water plane more than its lk_n, so an lk_n of 2 calls for 3 planes.
    const bool world_wrong = !(terrain_frame.half == second->half && on_map(second->key) &&
                               water_bodies.count == second->lk_n + 1 && collider_table.count > 0 &&
                               !animal_list.empty());
    selftest_say("selftest43: -> " + second->name + ": switched " + selftest_str(switched) + ", half " +
                 selftest_str(terrain_frame.half) + ", water planes " + selftest_str(water_bodies.count) + ", colliders " +
                 selftest_str(collider_table.count) + ", signs " + selftest_str(signs) + ", animals " + selftest_str((long long)animal_list.size()) +
                 ", hiker kept " + selftest_str(kept) + " on land " + selftest_str(on_land));
    const bool second_world = signs == 4 && on_land && kept && !world_wrong;

    selftest_say(shore_line(second->name));
    const bool second_shore = shore_sign_water == 1 && dock_state.found == 1;
    const bool second_walk = selftest_dock_walk(second->name);

    const bool videz = videz_selfcheck() != 0;
    selftest_say(videz ? "VIDEZ OK" : "VIDEZ FAILED");

    const int maps = (int)map_list.size();
    int survey = 0;
    // Looks for a survey that is played on the second map. Survey 3 gives index (3 - 2) % maps,
    // which is 1 for two or more maps, so the search stops at its first try.
    for (int n = 3; n <= 19 && !survey; ++n)
        if (map_list[(size_t)((n - 2) % maps)]->key == second->key) survey = n;

    home_state.ledger_signed = 1;
    selftest_survey_begin(survey);
    // The save has to happen before the switch home; the load further down can then show that it
    // brings back both the map and the survey number.
    trip_save();

    map_switch("tavrin");
    const bool home_rebuilt = on_map("tavrin") && terrain_frame.half == home->half;
    // Counts from the first rebuild of the home map, which the second rebuild must repeat exactly.
    const int home_things = (int)thing_list.size(), home_colliders = collider_table.count;

    const bool loaded = trip_load();
    const bool loaded_back = loaded && on_map(second->key) && survey_state.survey_n == survey;
    // Repeats the map rule for the log line: up to survey 2 the home map, after that the list in
    // turn.
    const std::string survey_map = survey <= 2 ? std::string("tavrin") : map_list[(size_t)((survey - 2) % maps)]->key;
    selftest_say("selftest43: survey " + selftest_str(survey) + " is on " + survey_map + "; saved there, Tavrin Vero rebuilt " +
                 selftest_str(home_rebuilt) + ", the load went back to " + map_current_id + " " + selftest_str(loaded_back));

    // Both the trip file and its backup go, so the survey trip saved above can't be picked up
    // again once the story is back on the main one.
    file_delete(trip_path());
    file_delete(trip_bak_path());
    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    const int signs_home = signs_up();
    const int things = (int)thing_list.size(), colliders = collider_table.count;

    // The tree layers are held against the count from before any swap, the things and colliders
    // against the previous rebuild. A rebuild that left old pieces behind would show up as higher
    // counts.
    const bool home_ok = on_map("tavrin") && terrain_frame.half == 4096 && tree_layers.size() == tree_count &&
                         things == home_things && colliders == home_colliders && signs_home == 4 &&
                         water_bodies.count == home->lk_n + 1;
    const bool mirrored = home_ok && water_plane.index == home->reflect_body;
    selftest_say("selftest43: back on Tavrin Vero -> " + selftest_str(home_ok && mirrored) + " (" + selftest_str((long long)tree_layers.size()) +
                 " tree layers, " + selftest_str(things) + " things of " + selftest_str(home_things) + ", " + selftest_str(colliders) +
                 " colliders of " + selftest_str(home_colliders) + ", " + selftest_str(signs_home) + " signs, " +
                 selftest_str(water_bodies.count) + " water planes, the lake mirrored " + selftest_str(mirrored) + ")");
    return home_ok && mirrored && home_walk && home_shore && switched && second_world && second_shore && second_walk &&
           videz && survey && home_rebuilt && loaded_back;
}
