#include "game/hud/sound_cues.h"

#include "platform/sound.h"

// No cues yet.
void sound_cues_load() {}

void sound_volume_set(float volume) {
    if (!(volume > 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    sound_master_volume_set((int32_t)(volume * 65536.0f));
}
