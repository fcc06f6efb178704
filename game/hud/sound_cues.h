// The sound cue set.
#pragma once

// Handles of the loaded clips (0 none); loaded is 1 once any counted clip loaded.
struct SoundCues {
    int loaded;
    int click, chime, warn, thunder, pickup;
    int wind, lake, fire, rain, jay, raven, elk, marmot, bear, eagle;
    int chop[2], boil, shutter, nightbird;
    int steps[16];  // surface x 4 + clip: grass, gravel, snow, water
};
extern SoundCues sound_cues;

// Loads the clip set of assets/kit/audio once, by its groups, and logs how many counted clips loaded.
void sound_cues_load();
// One clip into the first free slot; its handle or 0.
int sound_clip_load(const char* file);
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
