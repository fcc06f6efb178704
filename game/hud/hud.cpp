#include "game/hud/hud.h"

#include "platform/sound.h"
#include "ui/settings.h"

SoundCues sound_cues = {0, 0, 0, 0, 0};

// No particles, night birds or map grid are built yet.
void particles_fire_emit(float) {}
void particles_update(float) {}
void sound_nightbird_update(float) {}
void map_explore_mark() {}

void sound_chime() {
    if (sound_cues.loaded && settings_ui_sound) sound_play(sound_cues.chime);
}

void sound_warn() {
    if (sound_cues.loaded && settings_ui_sound) sound_play(sound_cues.warn);
}
