#include "game/hud/sound_cues.h"

// No cues yet.
void sound_cues_load() {}
