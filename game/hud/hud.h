// The HUD as the trip sees it: particles, night birds, the explored map, and the sound cues.
#pragma once

// Handles of the loaded cues (0 none) and whether all of them loaded.
struct SoundCues {
    int loaded;
    int click, chime, warn, thunder;
};
extern SoundCues sound_cues;

void particles_fire_emit(float dt);
void particles_update(float dt);
void sound_nightbird_update(float dt);
// Marks the explored cells round the hiker.
void map_explore_mark();
// "chime.wav" and "warn.wav" when the cues are loaded and interface sounds are on.
void sound_chime();
void sound_warn();
