// The mixer behind the sound slots: one voice per clip, mixed into float stereo for the SDL audio
// device. The audio thread touches only the voice table; the main thread changes it under the
// device's lock through these calls.
#pragma once
#include <cstdint>

struct WavInfo;

// Opens the audio device (once per process; falls back to the "dummy" driver); 1 when open.
int mix_open();
// A voice over sample data that stays in place for the voice's life; -1 when none is free.
int mix_voice_new(const uint8_t* data, int32_t bytes, const WavInfo& fmt);
// Restarts the voice from its first frame: plays loops + 1 times (255 forever) at volume and
// frequency ratio. 0 when the data holds no whole frame (nothing queued).
int mix_voice_play(int v, int loops, float volume, float ratio);
void mix_voice_stop(int v);
// 1 while the voice still has its buffer queued.
int mix_voice_queued(int v);
void mix_voice_volume(int v, float volume);
void mix_voice_ratio(int v, float ratio);
// Levels from the clip's channels 0 and 1 to outputs 0 and 1: lv[channel * 2 + output].
void mix_voice_levels(int v, const float lv[4]);
