/*
 * Loads WAV files into a table of clips and drives one mixer voice for each. sound_load reads and
 * parses a file, creates its voice and returns the slot index plus one, so 0 can mean failure. The
 * handle functions turn that number back into a clip through sound_clip and then call the voice
 * functions, which convert 16.16 values to floats for the mixer. Master volume, default pitch and
 * the current music handle are shared by the whole table.
 */
#include "platform/sound.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/sound_mixer.h"
#include "runtime/files.h"

namespace {

constexpr int SOUND_SLOTS = 64;
constexpr int SOUND_NAMES = 64;

int sound_ready = 0;
// Nothing here empties a slot, so a handle keeps naming the same clip once it is given out.
SoundClip* sound_slots[SOUND_SLOTS];
std::vector<std::pair<std::string, int>> sound_names;
int sound_music_h = 0;
int32_t sound_master = 65536;
int32_t sound_pitch = 65536;

uint32_t rd16(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

uint32_t rd32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

int32_t clamp32(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The product needs 64 bits: 65536 * 65536 is already 2^32. Two halves, 32768 and 32768, give
// 16384, a quarter.
int32_t mul16(int32_t a, int32_t b) {
    return (int32_t)(((int64_t)a * b) >> 16);
}

// The formats the mixer plays: integer PCM of 8, 16, 24 or 32 bits, 32-bit float.
int wav_format_ok(const WavInfo& w) {
    if (w.channels < 1 || w.channels > 64) return 0;
    if (w.rate < 1000 || w.rate > 200000) return 0;
    if (w.tag == 1) {
        if (w.bits != 8 && w.bits != 16 && w.bits != 24 && w.bits != 32) return 0;
    } else if (w.tag == 3) {
        if (w.bits != 32) return 0;
    } else {
        return 0;
    }
    // Samples must be packed without padding: 2 channels of 16 bits need a block of exactly 4
    // bytes.
    return w.block_align == w.channels * (w.bits / 8);
}

}  // namespace

void sound_init() {
    if (sound_ready) return;
    sound_ready = 1;
    sound_names.reserve(SOUND_NAMES);
}

// Walks the chunks in file order, so fmt and data may come in either order and a later one
// replaces an earlier one. 44 bytes is the least that holds the 12-byte header, a 24-byte fmt
// chunk and a data header. The upper limit lets offsets fit in int32_t. info is written only on
// success.
int sound_wav_parse(std::string_view file, WavInfo* info) {
    const int64_t n = (int64_t)file.size();
    if (n < 44 || n >= ((int64_t)1 << 31)) return 0;
    const uint8_t* b = (const uint8_t*)file.data();
    if (memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WAVE", 4) != 0) return 0;
    WavInfo w{};
    int have_fmt = 0, have_data = 0;
    int64_t off = 12;
    // Every chunk header and format block must lie inside the file.
    while (off + 8 <= n) {
        const uint8_t* id = b + off;
        uint32_t size = rd32(b + off + 4);
        // A size of 2^31 or more cannot fit in the file, so the walk ends with what it has found
        // so far.
        if ((int32_t)size < 0) break;
        int64_t body = off + 8;
        if (memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            if (body + 16 <= n) {
                w.tag = (int)rd16(b + body);
                w.channels = (int)rd16(b + body + 2);
                w.rate = (int)rd32(b + body + 4);
                w.block_align = (int)rd16(b + body + 12);
                w.bits = (int)rd16(b + body + 14);
                have_fmt = 1;
            }
        } else if (memcmp(id, "data", 4) == 0) {
            int64_t len = (int64_t)size;
            // A data chunk that claims more than the file holds is cut to the bytes present.
            if (len > n - body) len = n - body;
            w.pcm = (int32_t)body;
            w.pcm_bytes = (int32_t)len;
            have_data = 1;
        }
        // Chunks are padded to even length: a size of 5 moves on by 8 + 5 + 1 bytes.
        off = body + (int64_t)size + (size & 1);
    }
    if (!have_fmt || !have_data) return 0;
    if (!wav_format_ok(w)) return 0;
    *info = w;
    return 1;
}

SoundClip* sound_load_wav(const std::string& path) {
    if (!mix_open()) return nullptr;
    int64_t size = file_size(path);
    if (size < 44 || size >= ((int64_t)1 << 31)) return nullptr;
    std::string bytes;
    if (!file_read_all(path, &bytes)) return nullptr;
    WavInfo w;
    if (!sound_wav_parse(bytes, &w)) return nullptr;
    SoundClip* c = new SoundClip{};
    // The bytes move into the clip before the voice is made, because the voice is given a pointer
    // into c->file. That string must not change afterwards. pcm is an offset, so the move does not
    // upset it.
    c->file = std::move(bytes);
    c->pcm = w.pcm;
    c->pcm_bytes = w.pcm_bytes;
    c->channels = w.channels;
    c->playing = 0;
    c->vol = 65536;
    c->voice = mix_voice_new((const uint8_t*)c->file.data() + c->pcm, c->pcm_bytes, w);
    if (c->voice < 0) {
        delete c;
        return nullptr;
    }
    return c;
}

void voice_stop(SoundClip* c) {
    if (!c) return;
    mix_voice_stop(c->voice);
    c->playing = 0;
}

void voice_play(SoundClip* c, int loops, int32_t pitch, int32_t volume) {
    if (!c) return;
    voice_stop(c);
    // 255 is kept for negative loops, the form music_play uses, so a finite count stops at 254.
    int count = loops < 0 ? 255 : (loops > 254 ? 254 : loops);
    float vol = clampf((float)volume / 65536.0f, 0.0f, 4.0f);
    float ratio = clampf((float)pitch / 65536.0f, 0.01f, 4.0f);
    if (!mix_voice_play(c->voice, count, vol, ratio)) return;
    c->playing = 1;
}

int voice_playing(SoundClip* c) {
    if (!c) return 0;
    // playing stays 1 when a clip runs out by itself, so the mixer's queue decides whether it is
    // still sounding.
    return c->playing && mix_voice_queued(c->voice);
}

void voice_volume_set(SoundClip* c, int32_t volume) {
    if (!c) return;
    mix_voice_volume(c->voice, clampf((float)volume / 65536.0f, 0.0f, 4.0f));
}

void voice_pitch_set(SoundClip* c, int32_t pitch) {
    if (!c) return;
    mix_voice_ratio(c->voice, clampf((float)pitch / 65536.0f, 0.01f, 4.0f));
}

void voice_pan_set(SoundClip* c, int32_t pan) {
    if (!c) return;
    int outs = sound_output_channels();
    if (outs < 2 || outs > 8 || c->channels < 1 || c->channels > 2) return;
    float p = clampf((float)pan / 65536.0f, -1.0f, 1.0f);
    // Panning only lowers the far side: at 32768, p is 0.5, left becomes 0.5 and right stays 1.
    // The centre leaves both at full level.
    float left = p > 0.0f ? 1.0f - p : 1.0f;
    float right = p > 0.0f ? 1.0f : 1.0f + p;
    float lv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (c->channels == 1) {
        lv[0] = left;
        lv[1] = right;
    } else {
        // A stereo clip uses entries 0 and 3 and leaves 1 and 2 at zero, so its two channels are
        // not blended.
        lv[0] = left;
        lv[3] = right;
    }
    mix_voice_levels(c->voice, lv);
}

int sound_load(const std::string& path) {
    sound_init();
    int slot = -1;
    for (int i = 0; i < SOUND_SLOTS; ++i) {
        if (!sound_slots[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return 0;
    SoundClip* c = sound_load_wav(path);
    if (!c) return 0;
    sound_slots[slot] = c;
    return slot + 1;
}

int sound_load_named(const std::string& name, const std::string& path) {
    sound_init();
    int h = sound_load(path);
    // A failed load is recorded too, with handle 0, which sound_play and music_play ignore. With
    // the list full the clip still loads but cannot be found by name. For repeated names,
    // sound_find returns the first.
    if ((int)sound_names.size() < SOUND_NAMES) sound_names.emplace_back(name, h);
    return h;
}

int sound_find(const std::string& name) {
    sound_init();
    for (const auto& e : sound_names)
        if (e.first == name) return e.second;
    return 0;
}

void sound_play_named(const std::string& name) {
    sound_play(sound_find(name));
}

void music_play_named(const std::string& name) {
    music_play(sound_find(name));
}

SoundClip* sound_clip(int h) {
    sound_init();
    if (h < 1 || h > SOUND_SLOTS) return nullptr;
    return sound_slots[h - 1];
}

void sound_play(int h) {
    SoundClip* c = sound_clip(h);
    if (!c) return;
    // A clip has one voice, so a pan left by an earlier sound_play_ex would otherwise carry over.
    voice_pan_set(c, 0);
    c->vol = 65536;
    voice_play(c, 0, sound_pitch, sound_master);
}

void sound_play_ex(int h, int32_t volume, int32_t pitch, int32_t pan) {
    SoundClip* c = sound_clip(h);
    if (!c) return;
    voice_pan_set(c, clamp32(pan, -65536, 65536));
    // Limits pitch to 0.25..4.0. The clip's own volume is stored without the master, so
    // sound_master_volume_set can scale it afresh.
    pitch = clamp32(pitch, 16384, 262144);
    c->vol = clamp32(volume, 0, 65536);
    voice_play(c, 0, pitch, mul16(c->vol, sound_master));
}

void music_play(int h) {
    SoundClip* c = sound_clip(h);
    if (!c) return;
    // Only one music clip is current, so the previous one is stopped before its handle is
    // replaced.
    if (sound_music_h) voice_stop(sound_clip(sound_music_h));
    sound_music_h = h;
    c->vol = 65536;
    voice_play(c, -1, sound_pitch, sound_master);
}

void sound_stop(int h) {
    SoundClip* c = sound_clip(h);
    if (!c) return;
    voice_stop(c);
    // Forgets the music only if this handle was the current one; stopping another sound leaves it
    // alone.
    if (h == sound_music_h) sound_music_h = 0;
}

void music_stop() {
    sound_init();
    if (sound_music_h) voice_stop(sound_clip(sound_music_h));
    sound_music_h = 0;
}

void sound_stop_all() {
    sound_init();
    for (SoundClip* c : sound_slots) voice_stop(c);
    sound_music_h = 0;
}

void sound_master_volume_set(int32_t volume) {
    sound_init();
    sound_master = volume;
    // A clip keeps its own play volume under the new master.
    for (SoundClip* c : sound_slots)
        if (c) voice_volume_set(c, mul16(c->vol, sound_master));
}

void sound_pitch_set(int32_t pitch) {
    sound_init();
    sound_pitch = pitch;
    // Reaches clips already playing as well; empty slots are passed over by the null check in
    // voice_pitch_set.
    for (SoundClip* c : sound_slots) voice_pitch_set(c, pitch);
}

int sound_playing(int h) {
    return voice_playing(sound_clip(h));
}

int sound_music() {
    sound_init();
    return sound_music_h;
}
