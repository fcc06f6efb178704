// The sound cue set.
#pragma once
#include <string>

// Handles of the loaded clips (0 none); loaded is 1 once any counted clip loaded.
struct SoundCues {
    int loaded;
    int click, chime, warn, thunder, pickup;
    int wind, lake, fire, rain, jay, raven, elk, marmot, bear, eagle;
    int chop[2], boil, shutter, nightbird;
    int steps[16];  // surface x 4 + clip: grass, gravel, snow, water
    float lake_len, fire_len, rain_len;  // loop lengths in seconds
};
extern SoundCues sound_cues;

// Seconds left of each bed, the beep and the night bird (0 = not armed), the shared last footstep
// clip and whether the wind is playing; for the whole run, never saved.
struct SoundCueTimers {
    float lake, fire, splash, rain, beep, nightbird;
    int last_step;
    int wind_on;
};
extern SoundCueTimers sound_cue_timers;

// Loads the clip set of assets/kit/audio once, by its groups, and logs how many counted clips loaded.
void sound_cues_load();
// One clip into the first free slot (else from a copy in the user audio folder); its handle or 0.
int sound_clip_load(const char* file);
// The user audio folder, made on first use.
const std::string& sound_user_dir();
// Copies a clip from the packs (or disk) into the user audio folder; the copy's path, or "" on failure.
std::string sound_unpack(const std::string& pack_path, const std::string& name);
// A clip's length in seconds from its 44-byte header, or fallback.
float wav_duration(const char* path, float fallback);
// handle with real volume, pitch and pan; nothing for handle 0.
void sound_play_cue(int handle, float volume, float pitch, float pan);
// Positional helpers: (1 - d / range)^2 from the hiker, the stereo pan, the pitch for a volume.
float sound_falloff(float x, float z, float range);
float sound_pan(float x, float z);
float sound_pitch_for(float volume);
float sound_call_range(int species);
// The lake bed's volume by the hiker's height above the water.
float sound_zoza_volume();
// 0 grass, 1 gravel, 2 snow, 3 water under the hiker.
int footstep_surface();
const char* footstep_surface_name(int n);
// The wind, lake, fire, swim and rain beds and the low-need beep, once a frame.
void sound_ambient_update(float dt);
// Night birds, from the world step.
void sound_nightbird_update(float dt);
void sound_thunder();
void sound_boil_at(float x, float z);
void sound_chop();
void sound_boil();
void sound_splash();
void sound_animal_call_here(int species);
// Another party hiker's footstep at a world position (grass clips).
void sound_footstep_at(float x, float z);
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
