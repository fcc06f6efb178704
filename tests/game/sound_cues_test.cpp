// The sound cues over the real mixer, held so that nothing plays out: loading by groups, positional
// cues, footsteps, calls, night birds, the ambient beds and the copy into the user audio folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/life/valley.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "platform/sound.h"
#include "render3d/gpu/camera.h"
#include "runtime/files.h"
#include "support/ground.h"
#include "support/tmpdir.h"
#include "ui/settings.h"

namespace {
namespace fs = std::filesystem;

// Drives the cue functions against the mixer and reads the outcome from the clip slots, the cue
// timers and the captured log line. The suite setup loads a small tree first and the full set
// second, and keeps both log lines for the test of the groups; the other fixture tests work with
// the handles of that last load. Clips, timers, settings and the random stream are shared by the
// whole process, so the fixture resets them before each test. The last test stands outside the
// fixture and needs no audio, only files.
const char* const kAudio = "assets/kit/audio";

// Loads the set from `dir` (a run folder holding assets/kit/audio) and returns the log line.
std::string load_from(const std::string& dir) {
    // The loader reads a relative path, so the working directory is switched for the call and put
    // back. An empty string means a switch failed; it equals none of the expected log lines.
    char keep[4096];
    if (!getcwd(keep, sizeof keep)) return "";
    if (chdir(dir.c_str()) != 0) return "";
    testing::internal::CaptureStdout();
    sound_cues_load();
    std::string out = testing::internal::GetCapturedStdout();
    if (chdir(keep) != 0) return "";
    return out;
}

// A handle without a clip counts as not played.
bool played(int h) {
    const SoundClip* c = sound_clip(h);
    return c && c->playing;
}

// The slot keeps volume as a fixed-point number with 65536 for full, so 0.4 is stored as about
// 26214. The handle must have a clip.
float played_volume(int h) { return (float)sound_clip(h)->vol / 65536.0f; }

// Clears the flags by hand as well as stopping the mixer, so that played() afterwards reports only
// what a later call started. Handles run from 1 to 64; 0 is the handle of a clip that was not
// loaded.
void quiet() {
    sound_stop_all();
    for (int h = 1; h <= 64; ++h)
        if (SoundClip* c = sound_clip(h)) c->playing = 0;
}

struct Cues : ::testing::Test {
    static void SetUpTestSuite() {
        sound_output_hold(1);
        if (!fs::exists(std::string(kAudio) + "/wind.wav")) return;
        // The groups first, on a small tree of copies: the slots are never freed, and the full set
        // takes 36 of the 64.
        tvtest::TmpDir t("cues");
        // The folder exists but is empty, so the message below comes from the missing clips and
        // not from a missing folder.
        fs::create_directories(t / kAudio);
        EXPECT_EQ(load_from(t.path), "sound: no assets/kit/audio (run tools/blender/audio_build)\n");
        EXPECT_EQ(sound_cues.loaded, 0);
        // The bear is the only animal here: its group opens, while the jay, which has no file,
        // must end with handle 0.
        for (const char* f : {"wind", "zoza", "fire", "click", "pickup", "bear"})
            fs::copy_file(std::string(kAudio) + "/" + f + ".wav", t / kAudio + "/" + f + ".wav");
        for (const char* s : {"grass", "gravel", "snow", "water"})
            for (int n = 1; n <= 4; ++n) {
                const std::string f = std::string("/step_") + s + std::to_string(n) + ".wav";
                fs::copy_file(kAudio + f, t / kAudio + f);
            }
        subset_log = load_from(t.path);
        // Copied out before the full load overwrites the handles in sound_cues.
        subset_bear = sound_cues.bear;
        subset_jay = sound_cues.jay;
        full_log = load_from(".");
    }
    static inline std::string subset_log, full_log;
    // The starting values are ones the group test rejects, so it can pass only if the small load
    // really set them.
    static inline int subset_bear = 0, subset_jay = -1;

    void SetUp() override {
        if (!sound_cues.loaded) GTEST_SKIP() << "no generated audio here, or other tests in this process took the sound slots";
        quiet();
        settings_ambient = settings_calls = settings_ui_sound = 1;
        hiker_state = {};
        ride_mode = 0;
        camera_state.yaw = 0.0f;
        // A fixed seed for stream 2 makes the random choices of the cues repeat from run to run.
        rng_seed(2, 12345);
        sound_cue_timers = {};
    }
    void TearDown() override { quiet(); }
};

TEST_F(Cues, GroupsCountTheClipsThatLoaded) {
    EXPECT_EQ(subset_log, "sound: 22 of 31 clips loaded\n");  // 5 always, bear and the 16 steps
    EXPECT_NE(subset_bear, 0);
    EXPECT_EQ(subset_jay, 0);
    EXPECT_EQ(full_log, "sound: 31 of 31 clips loaded\n");
    EXPECT_NEAR(sound_cues.lake_len, 9.2f, 0.05f);
    EXPECT_NEAR(sound_cues.fire_len, 5.4f, 0.05f);
    EXPECT_NEAR(sound_cues.rain_len, 7.4f, 0.05f);
    // A file that can't be read gives the fallback length passed in.
    EXPECT_FLOAT_EQ(wav_duration("assets/kit/audio/no-such.wav", 3.5f), 3.5f);
}

TEST_F(Cues, FalloffPitchAndPanByPlace) {
    // The camera looks down -z: -x lies to the left.
    struct Case {
        // The expected volume is the square of 1 - distance / range: 10 m of 20 gives 0.5 squared,
        // 0.25; 10 m of 40 gives 0.75 squared, 0.5625; 0.707 m of 20 gives about 0.9305.
        float x, z, range, vol, pan;
    } const cases[] = {
        {0.0f, -10.0f, 20.0f, 0.25f, 0.0f},    // straight ahead, half the range
        {-10.0f, 0.0f, 20.0f, 0.25f, -0.85f},  // left, never past 0.85
        {10.0f, 0.0f, 40.0f, 0.5625f, 0.85f},  // right
        {0.5f, 0.5f, 20.0f, 0.9305f, 0.0f},    // within 1 m: centred
        {0.0f, 30.0f, 20.0f, 0.0f, 0.0f},      // beyond the range
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(sound_falloff(c.x, c.z, c.range), c.vol, 1e-3f) << c.x << "," << c.z;
        EXPECT_NEAR(sound_pan(c.x, c.z), c.pan, 1e-4f) << c.x << "," << c.z;
    }
    EXPECT_FLOAT_EQ(sound_pitch_for(0.0f), 0.94f);
    EXPECT_FLOAT_EQ(sound_pitch_for(1.0f), 1.03f);
    const int ranges[][2] = {{1, 400}, {2, 220}, {3, 160}, {6, 140}, {7, 260}, {8, 300}, {0, 160}, {9, 160}};
    for (const auto& r : ranges) EXPECT_FLOAT_EQ(sound_call_range(r[0]), (float)r[1]) << r[0];
}

TEST_F(Cues, SilentCuesDrawNoRandomNumber) {
    // The first number of the seeded stream is noted and the stream seeded again. If one of the
    // four silent cues drew a number, the next draw would no longer match it.
    rng_seed(2, 777);
    const int32_t first = rng_next(2);
    rng_seed(2, 777);
    sound_chop_at(0.0f, 91.0f);           // beyond 90 m
    sound_animal_call(1, 0.0f, 401.0f);   // elk beyond 400 m
    sound_animal_call(3, 0.0f, 10.0f);    // the fox has no clip
    sound_footstep_at(30.0f, 0.0f);       // beyond 25 m
    EXPECT_EQ(rng_next(2), first);
    EXPECT_FALSE(played(sound_cues.chop[0]) || played(sound_cues.chop[1]) || played(sound_cues.elk));

    sound_chop_at(0.0f, -45.0f);
    // Which of the two chop clips sounds is a random choice, so either will do.
    EXPECT_TRUE(played(sound_cues.chop[0]) || played(sound_cues.chop[1]));
    sound_animal_call(2, 10.0f, 0.0f);
    EXPECT_TRUE(played(sound_cues.bear));
    // The bear's flag is still set from the call above and would hide that the next one is
    // refused.
    quiet();
    settings_calls = 0;
    sound_animal_call(2, 10.0f, 0.0f);
    EXPECT_FALSE(played(sound_cues.bear));
}

TEST_F(Cues, FootstepsNeverRepeatAndFollowTheGround) {
    int last = sound_cue_timers.last_step;
    for (int i = 0; i < 1000; ++i) {
        sound_footstep();
        ASSERT_NE(sound_cue_timers.last_step, last) << i;
        last = sound_cue_timers.last_step;
        // At 2.8 m this step is within hearing, so it too must move the shared index on. Both
        // kinds of step are compared with whichever came last.
        if (i % 7 == 3) {  // another hiker's step shares the index
            sound_footstep_at(2.0f, 2.0f);
            ASSERT_NE(sound_cue_timers.last_step, last);
            last = sound_cue_timers.last_step;
        }
    }
    // A steep slope: gravel, unless it snows hard; just above the water line: water.
    tvtest::Ground slope(200, 0.0f, 0.0f, [](float x, float) { return 2.0f * x + 50.0f; });
    // The ground at the origin is 50 high and rises 2 m per metre. The hiker is set by height
    // alone, here well above it, and further down just over the water.
    hiker_state.y = 60.0f;
    weather_state.state = 0;
    EXPECT_EQ(footstep_surface(), 1);
    weather_state.state = 4;
    weather_state.intensity = 0.6f;
    EXPECT_EQ(footstep_surface(), 2);
    // The heavy snow is still set, so this also shows that water wins over snow.
    hiker_state.y = water_level_at(0.0f, 0.0f) + 0.3f;
    EXPECT_EQ(footstep_surface(), 3);
    weather_state = {};
    // The names stand in the order of the surface codes 0 to 3; code 4 has no name of its own and
    // falls back to grass.
    const char* names[] = {"grass", "gravel", "snow", "water", "grass"};
    for (int n = 0; n < 5; ++n) EXPECT_STREQ(footstep_surface_name(n), names[n]);

    quiet();
    // No footsteps sound while riding.
    ride_mode = 1;
    sound_footstep();
    for (int h : sound_cues.steps) EXPECT_FALSE(played(h));
}

TEST_F(Cues, NightBirdsOnlyAtNightAndNeverTooFaint) {
    clock_hour = 12.0f;
    for (int i = 0; i < 200; ++i) sound_nightbird_update(1.0f);
    EXPECT_EQ(sound_cue_timers.nightbird, 0.0f);
    // Half past four in the morning no longer counts as night: the timer isn't even started.
    clock_hour = 4.5f;
    sound_nightbird_update(1.0f);
    EXPECT_EQ(sound_cue_timers.nightbird, 0.0f);
    EXPECT_FALSE(played(sound_cues.nightbird));

    clock_hour = 23.0f;
    int first = -1;
    // Stops at the first call heard. s counts from 0, so the lower bound of 19 is the twentieth
    // one-second update.
    for (int s = 0; s < 200 && first < 0; ++s) {
        sound_nightbird_update(1.0f);
        if (played(sound_cues.nightbird)) first = s;
    }
    EXPECT_GE(first, 19);
    EXPECT_LE(first, 90);
    EXPECT_GE(played_volume(sound_cues.nightbird), 0.25f - 1e-4f);
    // The call has already set the wait for the next one.
    EXPECT_GE(sound_cue_timers.nightbird, 29.0f);
    EXPECT_LE(sound_cue_timers.nightbird, 120.0f);
}

TEST_F(Cues, AmbientBedsWindAndTheLowNeedBeep) {
    // All needs are high, the fire is out and the weather is clear, so the wind is the only bed
    // due. It runs as the mixer's music, while the rain is an ordinary clip.
    needs = {80.0f, 80.0f, 80.0f, 80.0f};
    fire_state.lit = 0;
    weather_state = {};
    sound_ambient_update(0.016f);
    EXPECT_EQ(sound_music(), sound_cues.wind);
    settings_ambient = 0;
    sound_ambient_update(0.016f);
    EXPECT_EQ(sound_music(), 0);  // at once
    settings_ambient = 1;
    sound_ambient_update(0.016f);
    EXPECT_EQ(sound_music(), sound_cues.wind);

    // Warmth 19: a beep every 12 s, and the timer runs on with the interface sounds off.
    needs.warmth = 19.0f;
    quiet();
    sound_cue_timers.beep = 0.0f;
    sound_ambient_update(0.5f);
    EXPECT_TRUE(played(sound_cues.warn));
    EXPECT_FLOAT_EQ(sound_cue_timers.beep, 12.0f);
    quiet();
    // 12 s less 11 leaves 1 s, so no beep yet. The next 1.5 s pass zero: the timer starts again at
    // a full 12, not 11.5, and only the sound is held back.
    sound_ambient_update(11.0f);
    EXPECT_FALSE(played(sound_cues.warn));
    settings_ui_sound = 0;
    sound_ambient_update(1.5f);
    EXPECT_FALSE(played(sound_cues.warn));
    EXPECT_FLOAT_EQ(sound_cue_timers.beep, 12.0f);

    // Rain plays at 0.4 at least once it falls above 0.3; the swimmer's splash every 3 s.
    weather_state.state = 2;
    weather_state.intensity = 0.35f;
    sound_ambient_update(0.1f);
    EXPECT_TRUE(played(sound_cues.rain));
    EXPECT_NEAR(played_volume(sound_cues.rain), 0.4f, 1e-3f);
    // The next start is due 0.3 s before the clip ends, so the rain overlaps itself without a gap:
    // 7.4 s long, started again after 7.1.
    EXPECT_NEAR(sound_cue_timers.rain, sound_cues.rain_len - 0.3f, 1e-4f);
    hiker_state.swimming = 1;
    sound_ambient_update(0.1f);
    EXPECT_FLOAT_EQ(sound_cue_timers.splash, 3.0f);
    // SetUp doesn't reset the weather or the needs, so they are put back here for the tests that
    // follow.
    weather_state = {};
    needs.warmth = 80.0f;
}

TEST(CueFiles, UnpackCopiesOnceAndRewritesAChangedCopy) {
    tvtest::TmpDir t("unpack");
    // Points the user folder into the temporary tree, so the copies land there.
    tvtest::EnvGuard appdata("APPDATA", t.path.c_str());
    const std::string src = t / "clip.wav";
    ASSERT_TRUE(file_write_atomic(src, "RIFF-one"));
    const std::string a = sound_unpack(src, "clip.wav");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(sound_unpack(src, "clip.wav"), a);
    ASSERT_TRUE(file_write_atomic(src, "RIFF-two"));  // same size, other bytes
    EXPECT_EQ(sound_unpack(src, "clip.wav"), a);
    std::string got;
    ASSERT_TRUE(file_read_all(a, &got));
    EXPECT_EQ(got, "RIFF-two");
    // A missing source and a name that climbs out of the folder both give an empty path.
    EXPECT_TRUE(sound_unpack(t / "missing.wav", "missing.wav").empty());
    EXPECT_TRUE(sound_unpack(src, "../escape.wav").empty());
}

}  // namespace
