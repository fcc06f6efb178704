// Screen particles, the lightning bolt and the gather glint.
#include "game/hud/hud.h"

// No particles yet.
void particles_fire_emit(float) {}
void particles_update(float) {}
void particles_draw() {}
void lightning_flash_draw() {}
void advice_target_marker() {}
