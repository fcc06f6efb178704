// Sound slots: WAV clips loaded once into 64 slots (handles 1..64), each with one mixer voice,
// played through one SDL audio device (float32 stereo) fed by our own mixer.
// Volumes and pitches are 16.16 (65536 = 1.0); pan runs -65536 (left) .. 65536 (right).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Format and sample range of a WAV file, as found by sound_wav_parse.
struct WavInfo {
    int tag;          // 1 integer PCM, 3 IEEE float
    int channels;
    int rate;         // frames per second
    int block_align;  // bytes per frame
    int bits;         // bits per sample
    int32_t pcm;      // offset of the sample data in the file
    int32_t pcm_bytes;
};

// One loaded clip.
struct SoundClip {
    int voice;          // mixer voice index
    std::string file;   // the whole WAV file, kept for the clip's life
    int32_t pcm;        // offset of the sample data in file
    int32_t pcm_bytes;
    int32_t channels;
    int playing;        // 1 from a successful play until stopped
    int32_t vol;        // the last play's own volume (16.16, 0..65536), before the master volume
};

void sound_init();
// Handle 1..64 in the lowest empty slot, or 0 (slots full, or the file does not load).
int sound_load(const std::string& path);
int sound_load_named(const std::string& name, const std::string& path);
int sound_find(const std::string& name);
void sound_play_named(const std::string& name);
void music_play_named(const std::string& name);
SoundClip* sound_clip(int h);
void sound_play(int h);
void sound_play_ex(int h, int32_t volume, int32_t pitch, int32_t pan);
void music_play(int h);
void sound_stop(int h);
void music_stop();
void sound_stop_all();
void sound_master_volume_set(int32_t volume);
void sound_pitch_set(int32_t pitch);
int sound_playing(int h);
// The current music handle, 0 for none.
int sound_music();

// Voice level; every operation does nothing for a null clip.
// Parses a WAV file held in memory; 1 with info filled, 0 when it is not a playable WAV.
int sound_wav_parse(std::string_view file, WavInfo* info);
SoundClip* sound_load_wav(const std::string& path);
void voice_play(SoundClip* c, int loops, int32_t pitch, int32_t volume);
void voice_stop(SoundClip* c);
int voice_playing(SoundClip* c);
void voice_volume_set(SoundClip* c, int32_t volume);
void voice_pitch_set(SoundClip* c, int32_t pitch);
void voice_pan_set(SoundClip* c, int32_t pan);

// The mixer. The audio device's thread calls it; with the output held, callers advance it
// themselves (tests, or a program that has no use for the device's own pace).
// Mixes frames of interleaved float stereo at sound_output_rate() into out.
void sound_mix(float* out, int frames);
// 1 pauses the device so that only sound_mix calls advance the mixer; 0 lets the device run.
void sound_output_hold(int hold);
int sound_output_rate();
int sound_output_channels();
// 1 once the audio device is open (any driver, "dummy" included).
int sound_output_open();
