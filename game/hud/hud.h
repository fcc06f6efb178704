// The HUD as the trip sees it: particles, night birds, the explored map, and the sound cues.
#pragma once

#include "game/hud/sound_cues.h"

void particles_fire_emit(float dt);
void particles_update(float dt);
void sound_nightbird_update(float dt);
// Marks the explored cells round the hiker.
void map_explore_mark();
// The play screen's overlay: the weather over the view, the crosshair with the aim prompt and the
// hold ring, and the toast lines.
void hud_draw();
