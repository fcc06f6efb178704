// The sound cue set.
#pragma once

// Handles of the loaded cues (0 none) and whether all of them loaded.
struct SoundCues {
    int loaded;
    int click, chime, warn, thunder, pickup, shutter;
};
extern SoundCues sound_cues;

void sound_cues_load();
// The master volume (0..1) of every sound voice.
void sound_volume_set(float volume);
// "click.wav", "chime.wav" and "warn.wav" when the cues are loaded and interface sounds are on.
void sound_click();
void sound_chime();
void sound_warn();
// "pickup.wav" under the same rule.
void sound_pickup();
// "shutter.wav" under the same rule.
void sound_shutter();
// The next footstep clip of the ground under the hiker.
void sound_footstep();
// One of the chop clips at a world position.
void sound_chop_at(float x, float z);
// The splash clip at a world position.
void sound_splash_at(float x, float z);
// The positioned call of a species (elk, bear, marmot, jay, raven and eagle; the rest are silent).
void sound_animal_call(int species, float x, float z);
