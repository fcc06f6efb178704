// The sound cue set.
#pragma once

// Mixer handles of the cues (0 = not loaded) and whether any cue loaded.
struct SoundCues {
    int click;
    int on;
};
extern SoundCues sound_cues;

void sound_cues_load();
// The interface click, while the cues are loaded and the ui_sound option is on.
void sound_click();
