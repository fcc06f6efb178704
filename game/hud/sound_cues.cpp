/*
 * Loads the game's sound clips into a table of handles and plays them as interface cues, placed
 * world sounds and repeating ambience. sound_cues_load has to run first: until it sets loaded, the
 * cue functions return without a sound. Placed sounds take volume and pan from the distance and
 * bearing to the hiker, and sound_play_cue turns these into fixed point for the platform layer.
 * The ambient and nightbird updates count shared timers down by dt and start a clip when one runs
 * out. Variation in clips and waiting times comes from random lane 2.
 */
#include "game/hud/sound_cues.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/compass.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "platform/sound.h"
#include "render3d/models/placement.h"
#include "runtime/files.h"
#include "runtime/pack.h"
#include "runtime/userdir.h"
#include "ui/settings.h"

// A handle of 0 means the clip is absent, and the play functions treat it as silence.
SoundCues sound_cues = {};
SoundCueTimers sound_cue_timers = {};
static std::string sound_user_folder;

static float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The path is built and the folder created on the first call; later calls return the stored
// string.
const std::string& sound_user_dir() {
    if (sound_user_folder.empty()) {
        sound_user_folder = user_data_dir() + "/audio";
        mkdir_p(sound_user_folder);
    }
    return sound_user_folder;
}

// A copy of a packed clip in the user audio folder, rewritten unless its bytes equal the source's.
std::string sound_unpack(const std::string& pack_path, const std::string& name) {
    // The name is appended to the folder path, so a slash, "." or ".." is refused because it could
    // lead out of that folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return "";
    FILE* f = pack_fopen(pack_path.c_str(), "rb");
    if (!f) return "";
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    // The error flag has to be read before fclose. Without it a read that broke off midway would
    // be written out as a complete clip.
    const bool bad = ferror(f) != 0;
    fclose(f);
    if (bad || data.empty()) return "";
    const std::string target = sound_user_dir() + "/" + name;
    // Comparing sizes first spares reading the old copy when it cannot match.
    if (file_size(target) == (int64_t)data.size()) {
        std::string old;
        if (FILE* g = fopen(target.c_str(), "rb")) {
            while ((n = fread(buf, 1, sizeof buf, g)) > 0) old.append(buf, n);
            fclose(g);
        }
        if (old == data) return target;
    }
    FILE* g = fopen(target.c_str(), "wb");
    if (!g) return "";
    const bool ok = fwrite(data.data(), 1, data.size(), g) == data.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as that of
    // fwrite. Testing it first also closes the file when the write fell short.
    if (fclose(g) != 0 || !ok) return "";
    return target;
}

// Tries the asset path directly, then an unpacked copy, for the case where pack_fopen can read a
// clip that sound_load cannot. Returns 0 when both fail.
int sound_clip_load(const char* file) {
    const std::string path = std::string("assets/kit/audio/") + file;
    if (const int h = sound_load(path)) return h;
    const std::string copy = sound_unpack(path, file);
    return copy.empty() ? 0 : sound_load(copy);
}

static uint32_t le32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not run
    // into the sign bit of an int.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Reads the length from a plain 44-byte WAV header: channels at 22, rate at 24, bits at 34, data
// size at 40. For 441000 bytes of 16-bit mono at 44100 Hz that is 220500 frames, or 5 s. An
// unreadable or implausible header gives the fallback.
float wav_duration(const char* path, float fallback) {
    FILE* f = pack_fopen(path, "rb");
    if (!f) return fallback;
    unsigned char h[44];
    const size_t got = fread(h, 1, sizeof h, f);
    fclose(f);
    if (got < sizeof h) return fallback;
    const int channels = h[22], bits = h[34];
    const int32_t rate = (int32_t)le32(h + 24);
    // These tests keep both divisors below from being zero; bits under 8 would make bits / 8 zero.
    if (channels == 0 || bits < 8 || rate <= 0) return fallback;
    const uint32_t frames = le32(h + 40) / (uint32_t)(bits / 8 * channels);
    const float len = (float)frames / (float)rate;
    return len < 0.2f ? fallback : len;
}

void sound_cues_load() {
    SoundCues& c = sound_cues;
    // Clearing first means that a failed load leaves loaded at 0 and no old handles behind.
    c = SoundCues{};
    if (!file_exists("assets/kit/audio/wind.wav")) {
        printf("sound: no assets/kit/audio (run tools/blender/audio_build)\n");
        return;
    }
    int loaded = 0;
    auto counted = [&](int* h, const char* file) {
        *h = sound_clip_load(file);
        if (*h) ++loaded;
    };
    counted(&c.wind, "wind.wav");
    counted(&c.lake, "zoza.wav");
    counted(&c.fire, "fire.wav");
    counted(&c.click, "click.wav");
    counted(&c.pickup, "pickup.wav");
    // One file stands for its group: if rain.wav is missing, none of these eight is tried and
    // their handles stay 0.
    if (file_exists("assets/kit/audio/rain.wav")) {
        counted(&c.rain, "rain.wav");
        counted(&c.thunder, "thunder.wav");
        counted(&c.chime, "chime.wav");
        counted(&c.warn, "warn.wav");
        counted(&c.jay, "jay.wav");
        counted(&c.raven, "raven.wav");
        counted(&c.elk, "elk.wav");
        counted(&c.marmot, "marmot.wav");
    }
    if (file_exists("assets/kit/audio/chop1.wav")) {
        // These five bypass the counter. The 31 in the log is 5 basic clips, 8 in the rain group,
        // bear, eagle and 16 steps.
        c.chop[0] = sound_clip_load("chop1.wav");
        c.chop[1] = sound_clip_load("chop2.wav");
        c.boil = sound_clip_load("boil.wav");
        c.shutter = sound_clip_load("shutter.wav");
        c.nightbird = sound_clip_load("nightbird.wav");
    }
    if (file_exists("assets/kit/audio/bear.wav")) counted(&c.bear, "bear.wav");
    if (file_exists("assets/kit/audio/eagle.wav")) counted(&c.eagle, "eagle.wav");
    // The order must match the numbers from footstep_surface, since the slot is surface * 4 + n -
    // 1: the second water step lands in 13.
    static const char* const surfaces[4] = {"grass", "gravel", "snow", "water"};
    for (int s = 0; s < 4; ++s)
        for (int n = 1; n <= 4; ++n) {
            const std::string file = std::string("step_") + surfaces[s] + std::to_string(n) + ".wav";
            counted(&c.steps[s * 4 + n - 1], file.c_str());
        }
    c.lake_len = wav_duration("assets/kit/audio/zoza.wav", 9.2f);
    c.fire_len = wav_duration("assets/kit/audio/fire.wav", 5.4f);
    c.rain_len = wav_duration("assets/kit/audio/rain.wav", 7.4f);
    c.loaded = loaded > 0 ? 1 : 0;
    if (loaded > 0)
        printf("sound: %d of 31 clips loaded\n", loaded);
    else
        printf("sound: 31 clips found and none of them loaded - the valley will be silent\n");
}

void sound_volume_set(float volume) {
    // The negated test sends NaN to 0 as well as negative values.
    if (!(volume > 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    sound_master_volume_set((int32_t)(volume * 65536.0f));
}

void sound_play_cue(int handle, float volume, float pitch, float pan) {
    if (!handle) return;
    // Volume, pitch and pan are passed as 16.16 fixed point, where 65536 is 1.0 and a pan of -0.5
    // becomes -32768.
    sound_play_ex(handle, (int32_t)(volume * 65536.0f), (int32_t)(pitch * 65536.0f), (int32_t)(pan * 65536.0f));
}

// Interface cues obey settings_ui_sound, while world sounds test settings_ambient or
// settings_calls.
static void cue_play(int handle) {
    if (sound_cues.loaded && handle && settings_ui_sound) sound_play(handle);
}

void sound_click() { cue_play(sound_cues.click); }
void sound_chime() { cue_play(sound_cues.chime); }
void sound_warn() { cue_play(sound_cues.warn); }
void sound_pickup() { cue_play(sound_cues.pickup); }
void sound_shutter() { cue_play(sound_cues.shutter); }

void sound_thunder() {
    if (sound_cues.loaded && settings_ambient) sound_play_cue(sound_cues.thunder, 1.0f, 1.0f, 0.0f);
}

float sound_falloff(float x, float z, float range) {
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > range) return 0.0f;
    // Squaring makes the sound drop quickly near the source: at half the range the volume is 0.25,
    // not 0.5.
    const float k = 1.0f - d / range;
    return clamp01(k * k);
}

float sound_pan(float x, float z) {
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    // Closer than 1 m the bearing would swing wildly with each small move, so the sound stays
    // centred.
    if (dx * dx + dz * dz < 1.0f) return 0.0f;
    const float p = -std::sin(compass_bearing(x, z)) * 0.85f;
    return p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p);
}

// Fainter means slightly lower: 0.94 at the edge of hearing, 1.03 at full volume.
float sound_pitch_for(float volume) { return 0.94f + 0.09f * volume; }

// The species numbers are those of call_clip. Species 4, the marmot, has no case here and gets the
// default 160.
float sound_call_range(int species) {
    switch (species) {
        case 1: return 400.0f;
        case 2: return 220.0f;
        case 6: return 140.0f;
        case 7: return 260.0f;
        case 8: return 300.0f;
        default: return 160.0f;
    }
}

static int call_clip(int species) {
    switch (species) {
        case 1: return sound_cues.elk;
        case 2: return sound_cues.bear;
        case 4: return sound_cues.marmot;
        case 6: return sound_cues.jay;
        case 7: return sound_cues.raven;
        case 8: return sound_cues.eagle;
        default: return 0;
    }
}

// Plays a clip at a world point; pick draws the clip only once the cue is audible.
template <typename Pick>
static void cue_at(float x, float z, float range, Pick pick) {
    const float v = sound_falloff(x, z, range);
    if (v <= 0.0f) return;
    sound_play_cue(pick(), v, sound_pitch_for(v), sound_pan(x, z));
}

void sound_chop_at(float x, float z) {
    if (!sound_cues.loaded || !settings_ambient || !sound_cues.chop[0]) return;
    // The low bit picks one of the two chops. If the second did not load, its 0 handle makes that
    // chop silent.
    cue_at(x, z, 90.0f, [] { return sound_cues.chop[rng_next(2) & 1]; });
}

void sound_boil_at(float x, float z) {
    if (!sound_cues.loaded || !settings_ambient || !sound_cues.boil) return;
    cue_at(x, z, 22.0f, [] { return sound_cues.boil; });
}

void sound_splash_at(float x, float z) {
    if (!sound_cues.loaded || !settings_ambient || !sound_cues.lake) return;
    cue_at(x, z, 70.0f, [] { return sound_cues.lake; });
}

// At the hiker's own position the distance is 0, which gives full volume and a centred pan.
void sound_chop() { sound_chop_at(hiker_state.x, hiker_state.z); }
void sound_boil() { sound_boil_at(hiker_state.x, hiker_state.z); }
void sound_splash() { sound_splash_at(hiker_state.x, hiker_state.z); }

// The order decides overlaps: ground less than 0.45 above the water level sounds wet even in state
// 4, and state 4 hides a slope.
int footstep_surface() {
    const HikerState& h = hiker_state;
    if (h.y < water_level_at(h.x, h.z) + 0.45f) return 3;
    if (weather_state.state == 4 && weather_state.intensity > 0.5f) return 2;
    if (ground_slope_factor(h.x, h.z) > 0.45f) return 1;
    return 0;
}

const char* footstep_surface_name(int n) {
    switch (n) {
        case 1: return "gravel";
        case 2: return "snow";
        case 3: return "water";
        default: return "grass";
    }
}

static int footstep_next() {
    SoundCueTimers& t = sound_cue_timers;
    // Moves on by one or two of four, so the same variant never comes twice running: after 3 comes
    // 0 or 1. Both footstep functions share last_step.
    t.last_step = (t.last_step + 1 + (rng_next(2) & 1)) % 4;
    return t.last_step;
}

void sound_footstep() {
    if (!sound_cues.loaded || !sound_cues.steps[0] || !settings_ambient) return;
    if (ride_mode != 0 || hiker_state.swimming) return;
    const int surface = footstep_surface();
    sound_play_cue(sound_cues.steps[surface * 4 + footstep_next()], 1.0f, 1.0f, 0.0f);
}

void sound_footstep_at(float x, float z) {
    if (!sound_cues.loaded || !sound_cues.steps[0] || !settings_ambient) return;
    // The index stays within 0 to 3, so steps placed in the world use the grass clips whatever the
    // ground there.
    cue_at(x, z, 25.0f, [] { return sound_cues.steps[footstep_next()]; });
}

void sound_animal_call(int species, float x, float z) {
    // The jay clip stands for the whole set of calls: without it no species is heard, even one
    // whose own clip loaded.
    if (!sound_cues.loaded || !settings_calls || !sound_cues.jay) return;
    const int clip = call_clip(species);
    if (!clip) return;
    cue_at(x, z, sound_call_range(species), [clip] { return clip; });
}

void sound_animal_call_here(int species) { sound_animal_call(species, hiker_state.x, hiker_state.z); }

static float lane2_unit() { return (float)(rng_next(2) % 1000) / 1000.0f; }

void sound_nightbird_update(float dt) {
    if (!sound_cues.loaded || !settings_calls || !sound_cues.nightbird) return;
    SoundCueTimers& t = sound_cue_timers;
    // The span crosses midnight, hence the "or". Outside it the timer is held at 0, which marks it
    // as not yet armed.
    if (!(clock_hour > 22.0f || clock_hour < 4.5f)) {
        t.nightbird = 0.0f;
        return;
    }
    // The first call of a night comes after 20 to 90 s, later ones after 30 to 120 s.
    if (t.nightbird == 0.0f) t.nightbird = 20.0f + 70.0f * lane2_unit();
    t.nightbird -= dt;
    if (t.nightbird >= 0.0f) return;
    t.nightbird = 30.0f + 90.0f * lane2_unit();
    const float bearing = (float)(rng_next(2) % 360) * 3.14159265f / 180.0f;
    const float dist = 25.0f + (float)(rng_next(2) % 91);
    const float x = hiker_state.x + std::sin(bearing) * dist, z = hiker_state.z + std::cos(bearing) * dist;
    const float v = sound_falloff(x, z, 150.0f);
    // The bird sits 25 to 115 away, and beyond 75 the falloff drops under 0.25, so the volume is
    // raised to that floor. The pitch still uses the true falloff and keeps the distance audible.
    sound_play_cue(sound_cues.nightbird, v > 0.25f ? v : 0.25f, sound_pitch_for(v), sound_pan(x, z));
}

// Fades with height above the water: full at or below the surface, 0.25 at 15 up, nothing above
// 30.
float sound_zoza_volume() {
    const float h = hiker_state.y - water_level_at(hiker_state.x, hiker_state.z);
    if (h > 30.0f) return 0.0f;
    if (h < 0.0f) return 1.0f;
    const float k = 1.0f - h / 30.0f;
    return clamp01(k * k);
}

void sound_ambient_update(float dt) {
    const SoundCues& c = sound_cues;
    SoundCueTimers& t = sound_cue_timers;
    if (!c.loaded) return;
    // wind_on remembers whether the wind music is running, so it starts or stops only when the
    // setting changes.
    if (settings_ambient && !t.wind_on) {
        music_play(c.wind);
        t.wind_on = 1;
    } else if (!settings_ambient && t.wind_on) {
        music_stop();
        t.wind_on = 0;
    }
    if (!settings_ambient) return;

    // The timers keep falling below zero while nothing may play, so a sound starts at once when
    // its condition is met.
    t.lake -= dt;
    if (t.lake < 0.0f) {
        const float v = sound_zoza_volume();
        if (v > 0.03f) {
            sound_play_cue(c.lake, v, 1.0f, 0.0f);
            // Restarting 0.3 s before the end overlaps the passes and hides the seam: a 9.2 s clip
            // repeats every 8.9 s. The volume is set anew for each pass.
            t.lake = c.lake_len - 0.3f;
        }
    }
    t.fire -= dt;
    if (fire_state.lit && t.fire < 0.0f) {
        if (const Thing* f = nearest_fire()) {
            const float v = sound_falloff(f->x, f->z, 26.0f);
            if (v > 0.04f) {
                sound_play_cue(c.fire, v, 1.0f, sound_pan(f->x, f->z));
                t.fire = c.fire_len - 0.3f;
            }
        }
    }
    t.splash -= dt;
    if (hiker_state.swimming && t.splash < 0.0f) {
        sound_play_cue(c.lake, 1.0f, 1.0f, 0.0f);
        t.splash = 3.0f;
    }
    t.rain -= dt;
    const int wx = weather_state.state;
    if (c.rain && (wx == 2 || wx == 3) && weather_state.intensity > 0.3f && t.rain < 0.0f) {
        // Rain starts above intensity 0.3 but is never played below 0.4.
        sound_play_cue(c.rain, clamp01(weather_state.intensity > 0.4f ? weather_state.intensity : 0.4f), 1.0f, 0.0f);
        t.rain = c.rain_len - 0.3f;
    }
    t.beep -= dt;
    // Repeats every 12 s while warmth or food is low. It comes after the settings_ambient return
    // and sound_warn tests settings_ui_sound, so both settings must be on.
    if (t.beep < 0.0f && (needs.warmth < 20.0f || needs.food < 12.0f)) {
        sound_warn();
        t.beep = 12.0f;
    }
}
