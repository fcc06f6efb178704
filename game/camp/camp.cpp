#include "game/camp/camp.h"

#include <cmath>

#include "game/camp/camp_layout.h"
#include "game/hiker/hiker.h"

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

// No stations, flame, tree proxy or far cabin are built yet.
void stations_tick(float) {}
void campfire_flame_tick(float) {}
void tree_aim_update() {}
void far_cabin_unlock() {}

// Only the camp's own ring exists; the second ring is not built yet.
float nearest_fire_distance() {
    if (!camp_ring.has_camp) return 1000.0f;
    return std::hypot(hiker_state.x - camp_ring.x, hiker_state.z - camp_ring.z);
}


// No station timers or sense markers are drawn yet.
void station_hud() {}
void reading_ground_hud() {}
void looking_grows_hud() {}
