#include "game/hud/sound_cues.h"

#include "platform/sound.h"
#include "ui/settings.h"

// No cues are loaded yet, so every cue stays silent.
SoundCues sound_cues = {0, 0, 0, 0, 0, 0, 0};

void sound_cues_load() {}

void sound_volume_set(float volume) {
    if (!(volume > 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    sound_master_volume_set((int32_t)(volume * 65536.0f));
}

static void cue_play(int handle) {
    if (sound_cues.loaded && handle && settings_ui_sound) sound_play(handle);
}

void sound_click() { cue_play(sound_cues.click); }
void sound_chime() { cue_play(sound_cues.chime); }
void sound_warn() { cue_play(sound_cues.warn); }
void sound_pickup() { cue_play(sound_cues.pickup); }
void sound_shutter() { cue_play(sound_cues.shutter); }

// No world cues yet, so nothing plays.
void sound_footstep() {}
void sound_splash_at(float, float) {}
void sound_chop_at(float, float) {}
// The animal calls have no clips yet: nothing plays.
void sound_animal_call(int, float, float) {}
