#include "game/hud/sound_cues.h"

#include <cstdio>
#include <string>

#include "platform/sound.h"
#include "runtime/files.h"
#include "ui/settings.h"

SoundCues sound_cues = {};

int sound_clip_load(const char* file) { return sound_load(std::string("assets/kit/audio/") + file); }

void sound_cues_load() {
    SoundCues& c = sound_cues;
    c = SoundCues{};
    if (!file_exists("assets/kit/audio/wind.wav")) {
        printf("sound: no assets/kit/audio (run tools/blender/audio_build)\n");
        return;
    }
    int found = 0, loaded = 0;
    auto counted = [&](int* h, const char* file) {
        *h = sound_clip_load(file);
        ++found;
        if (*h) ++loaded;
    };
    counted(&c.wind, "wind.wav");
    counted(&c.lake, "zoza.wav");
    counted(&c.fire, "fire.wav");
    counted(&c.click, "click.wav");
    counted(&c.pickup, "pickup.wav");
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
        c.chop[0] = sound_clip_load("chop1.wav");
        c.chop[1] = sound_clip_load("chop2.wav");
        c.boil = sound_clip_load("boil.wav");
        c.shutter = sound_clip_load("shutter.wav");
        c.nightbird = sound_clip_load("nightbird.wav");
    }
    if (file_exists("assets/kit/audio/bear.wav")) counted(&c.bear, "bear.wav");
    if (file_exists("assets/kit/audio/eagle.wav")) counted(&c.eagle, "eagle.wav");
    static const char* const surfaces[4] = {"grass", "gravel", "snow", "water"};
    for (int s = 0; s < 4; ++s)
        for (int n = 1; n <= 4; ++n) {
            const std::string file = std::string("step_") + surfaces[s] + std::to_string(n) + ".wav";
            counted(&c.steps[s * 4 + n - 1], file.c_str());
        }
    c.loaded = loaded > 0 ? 1 : 0;
    if (loaded > 0)
        printf("sound: %d of 31 clips loaded\n", loaded);
    else
        printf("sound: %d clips found and none of them loaded - the valley will be silent\n", found);
}

void sound_volume_set(float volume) {
    if (!(volume > 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    sound_master_volume_set((int32_t)(volume * 65536.0f));
}

static void cue_play(int handle) {
    if (sound_cues.loaded && handle && settings_ui_sound) sound_play(handle);
}

void sound_click() { cue_play(sound_cues.click); }
void sound_chime() { cue_play(sound_cues.chime); }
void sound_warn() { cue_play(sound_cues.warn); }
void sound_pickup() { cue_play(sound_cues.pickup); }
void sound_shutter() { cue_play(sound_cues.shutter); }

// No world cues yet, so nothing plays.
void sound_footstep() {}
void sound_splash_at(float, float) {}
void sound_chop_at(float, float) {}
// The animal calls have no clips yet: nothing plays.
void sound_animal_call(int, float, float) {}
