#include "game/camp/camp.h"

#include <cmath>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "render3d/models/placement.h"

FireState fire_state = {0, 0.0f};
int cabin_unlocked = 0;
int tarp_up = 0;
int hide_pitched = 0;
int bearbox_collider = -1;
Campsite campsite = {0.0f, 0.0f, 0.0f};
int bear_box_fish = 0;
int stat_wood = 0;
SensesState senses_state = {0, 0, 0.0f};
float safe_spot_x = 0.0f, safe_spot_z = 0.0f;

// No stations, flame or far cabin are built yet.
void stations_tick(float) {}
void campfire_flame_tick(float) {}
void far_cabin_unlock() {}

Thing* ring2_thing = nullptr;
Thing* ring_tarp_thing = nullptr;

static float hiker_dist(float x, float z) { return std::hypot(hiker_state.x - x, hiker_state.z - z); }

// The second ring when it stands strictly nearer than the camp's (or there is no camp ring).
static bool second_ring_nearer() {
    if (!ring2_thing || !ring2_thing->active) return false;
    if (!camp_ring.has_camp) return true;
    return hiker_dist(ring2_thing->x, ring2_thing->z) < hiker_dist(camp_ring.x, camp_ring.z);
}

Thing* nearest_fire() {
    if (second_ring_nearer()) return ring2_thing;
    return camp_ring.has_camp ? camp_ring.thing : nullptr;
}

float nearest_fire_distance() {
    if (second_ring_nearer()) return hiker_dist(ring2_thing->x, ring2_thing->z);
    return camp_ring.has_camp ? hiker_dist(camp_ring.x, camp_ring.z) : 1000.0f;
}

void ring2_place(float x, float z, float yaw) {
    if (!ring2_thing) ring2_thing = thing_new(2, "firering", x, z, yaw, q16(0.04), q16(2.2), 1);
    thing_move(ring2_thing, x, z, yaw, 0.0f);
    thing_show(ring2_thing);
}

void tarp_over_ring() {
    if (!camp_ring.has_camp) return;
    if (!ring_tarp_thing) {
        ring_tarp_thing = thing_new(15, "tarp", camp_ring.x, camp_ring.z, camp_spawn.yaw, q16(0.02), 0.0f, 0);
        ring_tarp_thing->owner = 0;
    }
    thing_show(ring_tarp_thing);
    tarp_up = 1;
}

