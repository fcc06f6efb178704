#include "game/hud/sound_cues.h"

// No cues yet, so nothing plays.
void sound_cues_load() {}
void sound_footstep() {}
void sound_splash_at(float, float) {}
