// The camp as the trip sees it: the fire, the tarp, the campsite, stations and the daily respawn.
#pragma once
#include "game/camp/campfire.h"
#include "game/camp/study.h"

struct FireState {
    int lit;
    float fuel;  // minutes of burn left
};
extern FireState fire_state;
// True while the tarp stands over the fire ring.
extern int tarp_up;
// The same flag under the name the story reads.
extern int& tarp_raised;
// The far cabin and its ring are the player's (trip key "cabin").
extern int cabin_unlocked;
// The far cabin unlocked: the same flag under the name the rest of the game reads.
extern int& far_cabin_open;
// The hide (the tarp Thing with id 1) is pitched.
extern int hide_pitched;
// The hand tarp is the hide: the same flag under its other name.
extern int& tarp_pitched;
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


// Result position of the last safe_spot_find that succeeded.
extern float safe_spot_x, safe_spot_z;

// The tree proxy on the nearest tree within 8 m.
void tree_aim_update();
// The first camp hook of the day: gathered things come back.
void camp_daily_respawn();
// Every third day plants spread round existing ones.
void plants_spread();
// A clear, dry, open spot on rings from r0 to r1 metres round (x, z), left in safe_spot_x/z.
bool safe_spot_find(float x, float z, float r0, float r1, float radius);
// The camp and world Things back to a new trip's state.
void camp_reset();

// Markers over world points: the station timers.
void station_hud();
