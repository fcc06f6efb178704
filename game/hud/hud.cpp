#include "game/hud/hud.h"


// No particles, night birds or map grid are built yet.
void particles_fire_emit(float) {}
void particles_update(float) {}
void sound_nightbird_update(float) {}
void map_explore_mark() {}
