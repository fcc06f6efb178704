// The HUD as the trip sees it: particles, night birds, the explored map, and the sound cues.
#pragma once

#include <string>

#include "game/hud/sound_cues.h"

void particles_fire_emit(float dt);
void particles_update(float dt);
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

// Map pins (trip keys "pins", "pin_active"), at most 32.
constexpr int MAP_PIN_MAX = 32;
struct MapPins {
    float x[MAP_PIN_MAX], z[MAP_PIN_MAX];
    int icon[MAP_PIN_MAX], colour[MAP_PIN_MAX], day[MAP_PIN_MAX];
    std::string name[MAP_PIN_MAX];
    int count;
    int changed;
    int current_icon;
};
extern MapPins map_pins;
// Adds a pin of colour 0 and today's day; with 32 pins a toast and -1.
int map_pin_add(float x, float z, int icon, const char* name);
