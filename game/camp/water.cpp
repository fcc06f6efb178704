/*
 * Finds water near the hiker, offers it and applies a drink. water_reachable answers 0 for none, 1
 * for the lake and 2 for a pool, and that number picks the prompt, the toast and whether the drink
 * can bring illness. water_drink checks reach but not thirst, so the test for a sated hiker is
 * left to its callers.
 */
#include "game/camp/water.h"

#include <cmath>

#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/eating.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "services/telemetry.h"
#include "ui/bindings.h"
#include "party/players.h"

static const float SHORE_DEPTH = 9830.0f / 65536.0f;  // 0.15

int water_reachable() {
    const HikerState& h = hiker_state;
    if (h.swimming || ride_mode != 0) return 0;
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 25) continue;
        const float dx = t->x - h.x, dz = t->z - h.z;
        if (dx * dx + dz * dz > 9.0f || !thing_height_ok(t->y)) continue;
        // The first kind 25 thing in reach decides, even if a nearer one follows. Ground more than
        // 3 above the water level makes it a pool.
        return terrain_height(t->x, t->z) > water_level_at(t->x, t->z) + 3.0f ? 2 : 1;
    }
    // Tries eight points 45 degrees apart on circles of 1.5 and 3 m; the first that is deep enough
    // ends the search.
    for (const float d : {98304.0f / 65536.0f, 3.0f})
        for (int i = 0; i < 8; ++i) {
            const float a = (float)i * 0.7853982f;
            const float px = h.x + d * std::sin(a), pz = h.z + d * std::cos(a);
            // The water's surface is in reach as a thing at that height would be.
            const float level = water_level_at(px, pz);
            if (terrain_height(px, pz) < level - SHORE_DEPTH && thing_height_ok(level)) return 1;
        }
    return 0;
}

// With party thirst off, a full water need does not block drinking.
static bool sated() { return party_thirst_on() && needs.water >= 90.0f; }

bool water_can_drink() { return !sated() && water_reachable() != 0; }

std::string water_prompt() {
    const int w = water_reachable();
    if (w == 0 || sated()) return "";
    return std::string("[") + binding_text(ACT_USE) + (w == 2 ? "] Drink from the pool" : "] Drink from the lake");
}

void water_drink() {
    const int w = water_reachable();
    if (w == 0) return;
    // Capped at 100: 50 becomes 85, and 80 becomes 100.
    needs.water = needs.water + 35.0f > 100.0f ? 100.0f : needs.water + 35.0f;
    first_day_mark(3);
    Val props = json_object();
    json_object_set(props, "clean_water", json_int(w == 2 ? 1 : 0));
    telemetry_common_props(props);
    telemetry_needs_props(props);
    telemetry_event("drank_water", props);
    sound_pickup();
    // A pool ends here, before the survey token and the illness roll.
    if (w == 2) {
        toast("Snowmelt, and cold enough to hurt.");
        return;
    }
    survey_token_chance(2, -1);
    if (party_thirst_on()) {
        const float r = rng_float();
        if (r < water_illness_chance()) {
            the_runs_add();
            toast("You drink it straight from the lake, and an hour later you regret it.");
            sound_warn();
            return;
        }
    }
    toast("Straight from the lake. It tastes of the lake.");
}
