#include "game/hud/sound_cues.h"

#include "platform/sound.h"
#include "ui/settings.h"

// No cues are loaded yet, so every cue stays silent.
SoundCues sound_cues = {};

void sound_cues_load() {}

void sound_click() {
    if (sound_cues.on && sound_cues.click && settings_ui_sound) sound_play(sound_cues.click);
}
