/*
 * Runs the one fire that both rings share and decides which ring the hiker is dealing with.
 * fire_tend turns the wood in the pack into a result code, pays for it, applies it and shows its
 * message, while a party guest goes through fire_add_wood instead. nearest_fire and
 * nearest_fire_distance make the same choice of ring, so sparks, placing rules and packing agree
 * on it. On a load, campfire_from_json raises the tarp and the second ring again, and the camp
 * ring must exist by then or the tarp is left out.
 */
#include "game/camp/campfire.h"

#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/house.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/crate_requests.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/terrain_height.h"
#include "party/players.h"

FireRequest fire_request = {0, 0.0f, 0.0f};
Thing* ring2_thing = nullptr;
Thing*& second_ring = ring2_thing;
Thing*& ring_tarp = ring_tarp_thing;
Thing* ring_tarp_thing = nullptr;
float campfire_flame_clock = 0.0f;

static const float RING_SINK = 2621.0f / 65536.0f;    // 0.04
static const float RING_REACH = 144179.0f / 65536.0f;  // 2.2
static const float TARP_SINK = 1311.0f / 65536.0f;     // 0.02
static const float FLAME_LIFT = 1311.0f / 65536.0f;    // 0.02


static float hiker_dist2(const Thing* t) {
    const float dx = hiker_state.x - t->x, dz = hiker_state.z - t->z;
    return dx * dx + dz * dz;
}


// The camp ring is measured at its centre as the camp layout keeps it.
static float camp_ring_dist2() {
    const float dx = hiker_state.x - camp_ring.x, dz = hiker_state.z - camp_ring.z;
    return dx * dx + dz * dz;
}

// The second ring when it stands strictly nearer than the camp's, or there is no camp ring.
static bool second_ring_nearer() {
    // A packed-up ring keeps its Thing and its old position, so only active tells whether it still
    // stands.
    if (!ring2_thing || !ring2_thing->active) return false;
    if (!camp_ring.has_camp) return true;
    return hiker_dist2(ring2_thing) < camp_ring_dist2();
}

Thing* nearest_fire() {
    if (second_ring_nearer()) return ring2_thing;
    return camp_ring.has_camp ? camp_ring.thing : nullptr;
}

// The 1000 for no ring makes tests such as "within 6 m" or "nearer than 40 m" fail without a
// separate check.
float nearest_fire_distance() {
    if (second_ring_nearer()) return std::sqrt(hiker_dist2(ring2_thing));
    return camp_ring.has_camp ? std::sqrt(camp_ring_dist2()) : 1000.0f;
}

// Codes 0 to 3 are refusals, 4 is a fresh fire and 5 an added log. It only reports: the wood and
// the fire state are changed in fire_tend.
void fire_result_say(int code) {
    const Thing* ring = nearest_fire();
    switch (code) {
    case 0:
        toast(("You need 3 firewood to light it (" + std::to_string(pack_counts[0]) + "/3).").c_str());
        return;
    case 1: toast("No wood left to add."); return;
    case 2: toast("There is a fire ban on. Ada would not forgive it, and nor would the valley."); return;
    case 3: toast("The wood is soaked. A tarp over the ring, or wait for the rain to pass."); return;
    case 4:
        toast("The campfire catches. Two hours of wood.");
        // Bit 0 records that a fire has been lit; berries_pick sets bit 1 of the same flags.
        story_flags |= 1;
        if (ring) particles_sparks(ring->x, ring->y + 29491.0f / 65536.0f, ring->z, 34);
        sound_chime();
        return;
    case 5:
        toast("Added a log to the fire.");
        if (ring) particles_sparks(ring->x, ring->y + 0.5f, ring->z, 26);
        sound_pickup();
        return;
    default: return;
    }
}

// Returns false for a guest, because nothing has changed on this side yet.
bool fire_tend() {
    if (party_guest()) {
        fire_add_wood();
        return false;
    }
    const int code = fire_action_code(pack_counts[0]);
    if (code != 4 && code != 5) {
        fire_result_say(code);
        return false;
    }
    // The wood is paid before the code is applied, and only for codes 4 and 5, so a refusal costs
    // nothing. trip_wood is copied from the pack afterwards and must follow each change to it.
    pack_take(0, fire_action_wood(code));
    fire_action_apply(code);
    fire_result_say(code);
    trip_wood = pack_counts[0];
    return true;
}

// The move runs even straight after the Thing is made, so a new ring and a moved one end up placed
// the same way. The owner is not set here; each caller does that after the call.
void ring2_place(float x, float z, float yaw) {
    if (!ring2_thing) ring2_thing = thing_new(2, "firering", x, z, yaw, RING_SINK, RING_REACH, 1);
    thing_move(ring2_thing, x, z, yaw, 0.0f);
    thing_show(ring2_thing);
}

// Without a camp ring it does nothing and tarp_up keeps its value. The Thing is made once and
// afterwards only shown again; owner 0 lets the player pack it.
void tarp_over_ring() {
    if (!camp_ring.has_camp || !camp_ring.thing) return;
    if (!ring_tarp_thing) {
        ring_tarp_thing = thing_new(15, "tarp", camp_ring.thing->x, camp_ring.thing->z, camp_spawn.yaw, TARP_SINK, 0.0f, 0);
        ring_tarp_thing->owner = 0;
    }
    thing_show(ring_tarp_thing);
    tarp_up = 1;
}

void far_cabin_unlock() {
    if (cabin_unlocked) return;
    // Set before the search, so the cabin counts as unlocked even when no active one is found. The
    // test above keeps a second call from moving the ring and adding another pin.
    cabin_unlocked = 1;
    const Thing* cabin = nullptr;
    for (const Thing* t : thing_list)
        if (t && t->kind == 17 && t->active) {
            cabin = t;
            break;
        }
    if (!cabin) return;
    // The ring goes 5 m out along the cabin's yaw: yaw 0 puts it at z + 5.
    ring2_place(cabin->x + 5.0f * std::sin(cabin->yaw), cabin->z + 5.0f * std::cos(cabin->yaw), cabin->yaw);
    // Owner -1 keeps the cabin's ring from being packed up.
    ring2_thing->owner = -1;
    map_pin_add(cabin->x, cabin->z, 5, "The far cabin");
    toast("The far cabin is yours to use now: a roof, a bed and a ring outside it.");
}

void campfire_flame_tick(float dt) {
    // Advanced before the early return, so a waiting request keeps its time even when there is no
    // flame to draw.
    fire_request.clock += dt;
    Actor* flame = camp_ring.flame;
    const Thing* ring = camp_ring.thing;
    if (!flame || !ring) return;
    campfire_flame_clock += dt;
    const float t = campfire_flame_clock;
    float light = 0.0f;
    if (fire_state.lit) {
        flame->visible = 1;
        // Two sines of different speed keep the flicker from looking regular. The scale stays
        // between 0.84 and 1.16.
        flame->scale = 1.0f + 0.1f * std::sin(23.0f * t) + 0.06f * std::sin(37.0f * t);
        actor_place(flame, ring->x, ring->y + FLAME_LIFT, ring->z, 0.7f * t);
        light = 1.0f + 0.18f * std::sin(19.0f * t);
    } else {
        flame->visible = 0;
    }
    // Also called when the fire is out, with light 0, which is what turns the glow off.
    fire_light_set(ring->x, ring->y + 0.6f, ring->z, light);
    yard_flames_tick(dt);
    shoals_update(dt);
}

// Only forgets the second ring and the tarp. camp_reset hides both Things before it calls this.
void campfire_reset() {
    fire_state.lit = 0;
    fire_state.fuel = 0.0f;
    cabin_unlocked = 0;
    fire_request.pending = 0;
    ring2_thing = nullptr;
    ring_tarp_thing = nullptr;
}

void campfire_to_json(Val& trip) {
    json_object_set(trip, "fire", json_int(fire_state.lit ? 1 : 0));
    json_object_set(trip, "fuel", json_from_float(fire_state.fuel));
    json_object_set(trip, "fire_late", json_int(trip_fire_late ? 1 : 0));
    json_object_set(trip, "tarp", json_int(tarp_up ? 1 : 0));
    json_object_set(trip, "cabin", json_int(cabin_unlocked ? 1 : 0));
    const Thing* r = ring2_thing;
    // The ring keys are written only while the ring stands, so their absence tells the load that
    // there is none.
    if (r && r->active) {
        json_object_set(trip, "ring_x", json_from_float(r->x));
        json_object_set(trip, "ring_z", json_from_float(r->z));
        json_object_set(trip, "ring_yaw", json_from_float(r->yaw));
        json_object_set(trip, "ring_own", json_int(r->owner == 0 ? 1 : 0));
    }
}

void campfire_from_json(const Val& trip) {
    fire_state.lit = json_get_bool(trip, "fire", 0);
    fire_state.fuel = json_get_float(trip, "fuel", 0.0f);
    trip_fire_late = json_get_bool(trip, "fire_late", 0);
    cabin_unlocked = json_get_bool(trip, "cabin", 0);
    fire_request.pending = 0;
    if (json_get_bool(trip, "tarp", 0)) tarp_over_ring();
    if (json_object_has(trip, "ring_x") && json_object_has(trip, "ring_z")) {
        ring2_place(json_get_float(trip, "ring_x", 0.0f), json_get_float(trip, "ring_z", 0.0f),
                    json_get_float(trip, "ring_yaw", 0.0f));
        // Without the key, the owner is taken from the cabin: an unlocked cabin means the ring is
        // its own (-1), otherwise it is the player's (0).
        const int own = json_get_bool(trip, "ring_own", cabin_unlocked ? 0 : 1);
        ring2_thing->owner = own ? 0 : -1;
    }
}
