// The HUD as the trip sees it: particles, night birds, the explored map, and the sound cues.
#pragma once

#include <string>

#include "game/hud/sound_cues.h"

void particles_fire_emit(float dt);
void particles_update(float dt);
// Spark particles at a world point.
void particles_sparks(float x, float y, float z, int count);
// Up to 32 map pins: x, z, icon code, colour, day placed and name.
constexpr int MAP_PINS = 32;
struct MapPin {
    float x, z;
    int icon, colour, day;
    char name[48];
};
struct MapPins {
    MapPin pin[MAP_PINS];
    int count;
    int icon;     // the map screen's current pin icon
    int changed;
};
extern MapPins map_pins;
// Adds a pin of today; its index, or -1 with a toast when the map holds 32.
int map_pin_add(float x, float z, int icon, const char* name);
void sound_nightbird_update(float dt);
// Marks the explored cells round the hiker.
void map_explore_mark();
// The play screen's overlay: the weather over the view, the crosshair with the aim prompt and the
// hold ring, and the toast lines.
void hud_draw();

// The last point fx_world_to_screen projected: pixels from the top left, and the clip depth.
struct FxProjected {
    float x, y, w;
};
extern FxProjected fx_projected;
// Projects a world point with the current camera; 0 behind it (w below 0.05) or more than 80 px off
// the window, else 1 with the position in fx_projected.
int fx_world_to_screen(float x, float y, float z);

