/*
 * Mixes up to 64 voices into 48 kHz float stereo, either for the SDL audio callback or for a
 * caller of sound_mix. mix_open must succeed before mix_voice_new gives out an index, which the
 * other voice calls then use. Each block goes through mix_run, which clears it, adds the queued
 * voices with a loop built for their sample encoding and clamps the sum. The callback and
 * sound_mix advance the same play positions, so a frame taken by one is skipped by the other.
 * Voice changes hold the device lock, which keeps the callback out meanwhile.
 */
#include "platform/sound_mixer.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/sound.h"

namespace {

constexpr int MIX_VOICES = 64;
constexpr int MIX_RATE = 48000;
constexpr int MIX_OUT = 2;
constexpr int LOOP_FOREVER = 255;

struct MixVoice {
    int used;
    const uint8_t* data;
    int64_t frames;  // whole frames in data
    int tag, channels, bits, block, rate;
    int queued;
    int loops;       // repeats still to play, LOOP_FOREVER for no end
    double pos;      // frame position
    float volume, ratio;
    float lv[4];     // [channel * 2 + output]
};

MixVoice mix_voices[MIX_VOICES];
SDL_AudioDeviceID mix_dev = 0;
int mix_tried = 0;
int mix_hold = 0;

struct MixLock {
    MixLock() {
        if (mix_dev) SDL_LockAudioDevice(mix_dev);
    }
    ~MixLock() {
        if (mix_dev) SDL_UnlockAudioDevice(mix_dev);
    }
};

// Sample encodings, decoded to -1..1.
enum { ENC_U8, ENC_S16, ENC_S24, ENC_S32, ENC_F32 };

template <int ENC>
float mix_decode(const uint8_t* p) {
    if constexpr (ENC == ENC_U8) {
        return ((int)p[0] - 128) * (1.0f / 128.0f);
    } else if constexpr (ENC == ENC_S16) {
        return (int16_t)(p[0] | p[1] << 8) * (1.0f / 32768.0f);
    } else if constexpr (ENC == ENC_S24) {
        // The three bytes fill the top of the word and the shift back copies the sign down: FF FF
        // FF becomes 0xFFFFFF00, then -1.
        int32_t s = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
        return s * (1.0f / 8388608.0f);
    } else if constexpr (ENC == ENC_S32) {
        int32_t s = (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
        return (float)s * (1.0f / 2147483648.0f);
    } else {
        float f;
        memcpy(&f, p, 4);
        // A NaN fails both comparisons in mix_run's clamp and would reach the device, so it is
        // made silence here.
        if (!std::isfinite(f)) return 0.0f;
        return f < -16.0f ? -16.0f : (f > 16.0f ? 16.0f : f);
    }
}

// Adds the voice into out, linearly interpolated at its step, until it ends.
template <int ENC>
void mix_voice_run(MixVoice& v, float* out, int frames) {
    // Clip frames per output frame: a 24000 Hz clip at ratio 1 moves 0.5 and so yields two output
    // frames per clip frame.
    const double step = (double)v.ratio * v.rate / MIX_RATE;
    const int nch = v.channels < 2 ? v.channels : 2;
    const int width = v.bits / 8;
    for (int i = 0; i < frames; ++i) {
        int64_t f = (int64_t)v.pos;
        float t = (float)(v.pos - (double)f);
        int64_t g = f + 1;
        // The last frame blends towards frame 0 when a repeat follows, otherwise with itself, so
        // nothing past the data is read.
        if (g >= v.frames) g = v.loops != 0 ? 0 : f;
        const uint8_t* pf = v.data + f * v.block;
        const uint8_t* pg = v.data + g * v.block;
        for (int ch = 0; ch < nch; ++ch) {
            float a = mix_decode<ENC>(pf + ch * width);
            float s = (a + (mix_decode<ENC>(pg + ch * width) - a) * t) * v.volume;
            out[i * 2] += s * v.lv[ch * 2];
            out[i * 2 + 1] += s * v.lv[ch * 2 + 1];
        }
        v.pos += step;
        // A step can pass the end more than once, each time using up a repeat: with 3 frames, a
        // move from 0 to 8 leaves position 2 and two repeats fewer. Subtracting keeps the
        // fraction.
        while (v.pos >= (double)v.frames) {
            if (v.loops == 0) {
                v.queued = 0;
                return;
            }
            if (v.loops != LOOP_FOREVER) --v.loops;
            v.pos -= (double)v.frames;
        }
    }
}

void mix_voice_add(MixVoice& v, float* out, int frames) {
    if (v.tag == 3) {
        mix_voice_run<ENC_F32>(v, out, frames);
        return;
    }
    switch (v.bits) {
    case 8:
        mix_voice_run<ENC_U8>(v, out, frames);
        break;
    case 16:
        mix_voice_run<ENC_S16>(v, out, frames);
        break;
    case 24:
        mix_voice_run<ENC_S24>(v, out, frames);
        break;
    default:
        mix_voice_run<ENC_S32>(v, out, frames);
        break;
    }
}

void mix_run(float* out, int frames) {
    memset(out, 0, sizeof(float) * MIX_OUT * (size_t)frames);
    for (MixVoice& v : mix_voices)
        if (v.used && v.queued) mix_voice_add(v, out, frames);
    // Clamping waits for the whole sum, so 0.8, 0.7 and -0.9 still give 0.6.
    for (int i = 0; i < frames * MIX_OUT; ++i) out[i] = out[i] < -1.0f ? -1.0f : (out[i] > 1.0f ? 1.0f : out[i]);
}

void mix_callback(void*, Uint8* stream, int len) {
    mix_run((float*)(void*)stream, len / (int)(sizeof(float) * MIX_OUT));
}

int mix_try(const char* driver) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    int ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) return 0;
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = MIX_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = MIX_OUT;
    want.samples = 1024;
    want.callback = mix_callback;
    // No format changes are allowed, so SDL converts for the hardware and the callback can count
    // on float stereo at MIX_RATE.
    mix_dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!mix_dev) {
        // Audio has to be shut down again for a second mix_try to start another driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(mix_dev, mix_hold);
    return 1;
}

MixVoice* mix_voice(int v) {
    return v >= 0 && v < MIX_VOICES && mix_voices[v].used ? &mix_voices[v] : nullptr;
}

}  // namespace

int mix_open() {
    if (!mix_tried) {
        mix_tried = 1;
        // A machine without a usable device still runs the mixer on the silent driver.
        if (!mix_try(nullptr)) mix_try("dummy");
    }
    return mix_dev != 0;
}

int mix_voice_new(const uint8_t* data, int32_t bytes, const WavInfo& fmt) {
    if (!mix_dev || fmt.block_align <= 0) return -1;
    MixLock lock;
    for (int i = 0; i < MIX_VOICES; ++i) {
        MixVoice& v = mix_voices[i];
        if (v.used) continue;
        v = MixVoice{};
        v.data = data;
        // Bytes short of a whole frame are cut off: 10 bytes at 4 a frame give 2 frames.
        v.frames = bytes > 0 ? bytes / fmt.block_align : 0;
        v.tag = fmt.tag;
        v.channels = fmt.channels;
        v.bits = fmt.bits;
        v.block = fmt.block_align;
        v.rate = fmt.rate;
        v.volume = 1.0f;
        v.ratio = 1.0f;
        // Channel 0 to the left, channel 1 to the right; a mono clip feeds both.
        v.lv[0] = 1.0f;
        v.lv[1] = fmt.channels == 1 ? 1.0f : 0.0f;
        v.lv[2] = 0.0f;
        v.lv[3] = 1.0f;
        v.used = 1;
        return i;
    }
    return -1;
}

int mix_voice_play(int i, int loops, float volume, float ratio) {
    MixLock lock;
    MixVoice* v = mix_voice(i);
    if (!v) return 0;
    v->queued = 0;
    // With zero frames the wrap loop in mix_voice_run would subtract nothing and, looping forever,
    // not end.
    if (v->frames <= 0) return 0;
    v->pos = 0.0;
    v->loops = loops;
    v->volume = volume;
    v->ratio = ratio;
    v->queued = 1;
    return 1;
}

void mix_voice_stop(int i) {
    MixLock lock;
    if (MixVoice* v = mix_voice(i)) v->queued = 0;
}

int mix_voice_queued(int i) {
    MixLock lock;
    MixVoice* v = mix_voice(i);
    return v && v->queued;
}

void mix_voice_volume(int i, float volume) {
    MixLock lock;
    if (MixVoice* v = mix_voice(i)) v->volume = volume;
}

// The step is computed once per block, so a new ratio is heard from the next block on, from the
// position already reached.
void mix_voice_ratio(int i, float ratio) {
    MixLock lock;
    if (MixVoice* v = mix_voice(i)) v->ratio = ratio;
}

void mix_voice_levels(int i, const float lv[4]) {
    MixLock lock;
    if (MixVoice* v = mix_voice(i)) memcpy(v->lv, lv, sizeof v->lv);
}

void sound_mix(float* out, int frames) {
    if (frames <= 0) return;
    MixLock lock;
    mix_run(out, frames);
}

// Voices stay queued where they are during a hold, and a hold set before mix_open applies once the
// device opens.
void sound_output_hold(int hold) {
    mix_hold = hold ? 1 : 0;
    if (mix_dev) SDL_PauseAudioDevice(mix_dev, mix_hold);
}

int sound_output_rate() {
    return MIX_RATE;
}

int sound_output_channels() {
    return MIX_OUT;
}

int sound_output_open() {
    return mix_dev != 0;
}
