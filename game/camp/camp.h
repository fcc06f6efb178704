// The camp as the trip sees it: the fire, the tarp, the campsite, stations and the daily respawn.
#pragma once

struct FireState {
    int lit;
    float fuel;  // minutes of burn left
};
extern FireState fire_state;
// True while the tarp stands over the fire ring.
extern int tarp_up;
// The far cabin and its ring are the player's (trip key "cabin").
extern int cabin_unlocked;
// The hide (the tarp Thing with id 1) is pitched.
extern int hide_pitched;
// The bear box's collider, -1 when it has none.
extern int bearbox_collider;

// Where trips start; rescue, unstuck and the night measure from it.
struct Campsite {
    float x, z, yaw;
};
extern Campsite campsite;

// Fish stored in the bear box.
extern int bear_box_fish;
// Firewood gathered in all (trip key "stat_wood").
extern int stat_wood;

// Reading the ground and looking at what grows; at most one is on.
struct SensesState {
    int ground, grows;
    float fade;
};
extern SensesState senses_state;

// Result position of the last safe_spot_find that succeeded.
extern float safe_spot_x, safe_spot_z;

// Game-time step of the cooking stations; solo and host only.
void stations_tick(float dt);
void campfire_flame_tick(float dt);
// The tree proxy on the nearest tree within 8 m.
void tree_aim_update();
// The first camp hook of the day: gathered things come back.
void camp_daily_respawn();
// Every third day plants spread round existing ones.
void plants_spread();
struct Thing;
// The second fire ring (kind 2, id 1) and the tarp over the camp ring (kind 15, id 0); null until made.
extern Thing* ring2_thing;
extern Thing* ring_tarp_thing;
// The nearer of the camp ring and an active second ring (the camp ring on a tie); null when neither.
Thing* nearest_fire();
// Metres from the hiker to the nearer fire ring, 1000 when none exists.
float nearest_fire_distance();
// Makes or moves the second ring, active and shown.
void ring2_place(float x, float z, float yaw);
// Puts the tarp up over the camp ring when there is one.
void tarp_over_ring();
// A clear, dry, open spot on rings from r0 to r1 metres round (x, z), left in safe_spot_x/z.
bool safe_spot_find(float x, float z, float r0, float r1, float radius);
// Opens the far cabin once per trip.
void far_cabin_unlock();
// The camp and world Things back to a new trip's state.
void camp_reset();
