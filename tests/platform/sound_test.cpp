/*
 * Checks loading, panning, pitch, volume, looping and music by pulling frames straight from
 * sound_mix and comparing or counting them. The fixture holds the device output, so playback moves
 * only when a test mixes, and resets the global volume and pitch to 65536, which stands for 1.0.
 * Loaded clips keep their slots until the process ends, so most tests share them through a cache.
 * The tests that fill every slot or need another audio driver run in child processes.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "runtime/files.h"
#include "support/tmpdir.h"
#include "tests/platform/sound_wav.h"

using namespace wavt;

namespace {

// Clips are loaded once per process: slots are never freed.
int clip(const std::string& key, const std::string& bytes) {
    // The cache lives across tests. On a repeated key the bytes are ignored, so a key must name
    // everything that changes the file. A failed load is remembered as 0, a failed write is not.
    static tvtest::TmpDir dir("tv-sound");
    static std::map<std::string, int> loaded;
    auto it = loaded.find(key);
    if (it != loaded.end()) return it->second;
    std::string path = dir / (key + ".wav");
    if (!file_write_atomic(path, bytes)) return 0;
    int h = sound_load(path);
    loaded[key] = h;
    return h;
}

// 4800 frames of a constant 0.5 at 48000 Hz: a tenth of a second of output.
int mono_half() {
    return clip("mono_half", wav_const(4800, 48000, {0.5}));
}

// Output is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 * i +
// 1.
std::vector<float> mix(int frames) {
    std::vector<float> out(2 * (size_t)frames);
    sound_mix(out.data(), frames);
    return out;
}

// Mixes until the clip stops (at most limit frames); the count of output frames it was heard in.
int heard_frames(int h, int limit = 400000) {
    int heard = 0;
    // Mixing goes in blocks of 256, but silent frames are not counted, so the result is not
    // rounded up to a block. 4800 frames take 19 blocks, and the last adds only 192. A clip whose
    // own samples are zero would count as unheard.
    for (int done = 0; done < limit && sound_playing(h); done += 256) {
        std::vector<float> out = mix(256);
        for (int i = 0; i < 256; ++i)
            if (out[2 * i] != 0.0f || out[2 * i + 1] != 0.0f) ++heard;
    }
    return heard;
}

// Mixer state is global and outlives a test, so it is reset on both sides: before, in case an
// earlier test left something playing, and after, for tests that do not use this fixture.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        sound_output_hold(1);
        sound_stop_all();
        sound_master_volume_set(65536);
        sound_pitch_set(65536);
    }
    void TearDown() override {
        sound_stop_all();
        sound_master_volume_set(65536);
        sound_pitch_set(65536);
    }
};

}  // namespace

TEST_F(Sound, PanRoutesClipsToTheTwoOutputs) {
    // Pan only lowers the side it moves away from and never raises the other. At 32768, half way
    // right, the left output is 0.5 * (1 - 0.5) = 0.25 and the right stays 0.5. 500000 is cut to
    // 65536. Stereo channels stay on their own sides: at -32768 the right one goes from -0.25 to
    // -0.125 and nothing crosses over.
    struct Case {
        int channels;
        int32_t pan;
        float left, right;
    };
    // The mono clip holds 0.5; the stereo one 0.5 left and -0.25 right.
    const Case cases[] = {
        {1, 0, 0.5f, 0.5f},          {1, 65536, 0.0f, 0.5f},      {1, -65536, 0.5f, 0.0f},
        {1, 32768, 0.25f, 0.5f},     {1, -32768, 0.5f, 0.25f},    {1, 500000, 0.0f, 0.5f},
        {2, 0, 0.5f, -0.25f},        {2, 65536, 0.0f, -0.25f},    {2, -32768, 0.5f, -0.125f},
    };
    int mono = mono_half();
    int stereo = clip("stereo", wav_const(4800, 48000, {0.5, -0.25}));
    ASSERT_GT(mono, 0);
    ASSERT_GT(stereo, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, pan " << c.pan);
        int h = c.channels == 1 ? mono : stereo;
        sound_play_ex(h, 65536, 65536, c.pan);
        std::vector<float> out = mix(1024);
        for (int i = 0; i < 1024; ++i) {
            ASSERT_NEAR(out[2 * i], c.left, 1e-4);
            ASSERT_NEAR(out[2 * i + 1], c.right, 1e-4);
        }
        // A side panned fully away must be exactly silent, not merely within the tolerance.
        if (c.left == 0.0f) {
            for (int i = 0; i < 1024; ++i) ASSERT_EQ(out[2 * i], 0.0f);
        }
        sound_stop(h);
    }
    // A plain play centres a clip that was panned before.
    sound_play_ex(mono, 65536, 65536, 65536);
    sound_play(mono);
    std::vector<float> out = mix(16);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    EXPECT_NEAR(out[1], 0.5f, 1e-4);
}

TEST_F(Sound, PitchAndRateSetThePlayedLength) {
    // The expected length is frames * 48000 / rate * 65536 / pitch, so 2400 frames at 24000 Hz
    // last 4800. Pitch is kept between a quarter and four times normal speed: 0 gives 4800 * 4 =
    // 19200 frames, and 1 << 20, which asks for sixteen times, gives 4800 / 4 = 1200.
    struct Case {
        int rate;
        int frames;
        int32_t pitch;
        int heard;
    };
    const Case cases[] = {
        {48000, 4800, 65536, 4800},  {48000, 4800, 131072, 2400}, {48000, 4800, 0, 19200},
        {48000, 4800, 1 << 20, 1200}, {24000, 2400, 65536, 4800},  {96000, 4800, 65536, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, pitch " << c.pitch);
        // The four cases at 48000 Hz share one clip, as pitch is not part of the file.
        int h = clip("len" + std::to_string(c.rate) + "_" + std::to_string(c.frames),
                     wav_const(c.frames, c.rate, {0.5}));
        ASSERT_GT(h, 0);
        sound_play_ex(h, 65536, c.pitch, 0);
        EXPECT_EQ(sound_playing(h), 1);
        EXPECT_NEAR(heard_frames(h), c.heard, 1);
        EXPECT_EQ(sound_playing(h), 0);
        EXPECT_EQ(sound_clip(h)->playing, 1);  // finished, not stopped
    }
}

TEST_F(Sound, DefaultPitchAppliesToLaterPlaysAndPlayingClips) {
    int h = mono_half();
    sound_pitch_set(131072);
    sound_play(h);
    EXPECT_NEAR(heard_frames(h), 2400, 1);
    sound_pitch_set(65536);
    sound_play(h);
    // Half of the 4800 frames pass at normal speed; the other 2400 then take 1200 at double speed,
    // which shows that the change reaches a clip in mid-play.
    mix(2400);
    sound_pitch_set(131072);
    EXPECT_NEAR(heard_frames(h), 1200, 1);
}

TEST_F(Sound, SampleFormatsDecodeToTheSameLevel) {
    struct Case {
        int tag, bits;
    };
    // Tag 1 is integer PCM and 3 is float. Both levels are exact even in 8 bits, where 128 is
    // silence: 0.5 is stored as 192 and -0.25 as 96.
    const Case cases[] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {3, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << c.bits << " bits");
        int h = clip("fmt" + std::to_string(c.tag) + "_" + std::to_string(c.bits),
                     wav_const(4800, 48000, {0.5, -0.25}, c.tag, c.bits));
        ASSERT_GT(h, 0);
        sound_play(h);
        std::vector<float> out = mix(64);
        EXPECT_NEAR(out[0], 0.5f, 1e-3);
        EXPECT_NEAR(out[1], -0.25f, 1e-3);
        sound_stop(h);
    }
}

TEST_F(Sound, TruncatedDataPlaysWhatIsThere) {
    // Declares 48000 frames; the file holds 1000 and a stray byte.
    std::string pcm = pcm_const(1000, 1, 16, {0.5}) + "\x01";
    int h = clip("truncated", riff(chunk("fmt ", fmt_body(1, 1, 48000, 16)) + chunk_sized("data", 96000, pcm)));
    ASSERT_GT(h, 0);
    // The size is cut to the bytes present, 1000 * 2 + 1, and still counts the stray byte; it is
    // playback that drops the half sample.
    EXPECT_EQ(sound_clip(h)->pcm_bytes, 2001);
    sound_play(h);
    EXPECT_EQ(heard_frames(h), 1000);
}

TEST_F(Sound, DataWithoutAWholeFrameDoesNotPlay) {
    // A frame is 2 channels * 2 bytes = 4 bytes, and the data chunk holds 3. The file loads, but a
    // play must not even set the playing flag.
    int h = clip("halfframe", riff(chunk("fmt ", fmt_body(1, 2, 48000, 16)) + chunk("data", "abc") +
                                   std::string(16, '\0')));
    ASSERT_GT(h, 0);
    sound_play(h);
    EXPECT_EQ(sound_clip(h)->playing, 0);
    EXPECT_EQ(sound_playing(h), 0);
}

TEST_F(Sound, VolumeIsClampedAndScaledByTheMaster) {
    int h = mono_half();
    sound_play_ex(h, 131072, 65536, 0);  // above 1.0: plays at the master volume
    EXPECT_NEAR(mix(8)[0], 0.5f, 1e-4);
    sound_play_ex(h, -5, 65536, 0);
    EXPECT_EQ(mix(8)[0], 0.0f);
    sound_play_ex(h, 32768, 65536, 0);
    EXPECT_NEAR(mix(8)[0], 0.25f, 1e-4);
    // The master scales clips already playing, each at its own volume.
    int full = clip("stereo_quarter", wav_const(4800, 48000, {0.25, 0.25}));
    sound_play(full);
    // The first clip gives 0.5 at half volume and the second 0.25 at full, so the sum is 0.25 +
    // 0.25.
    std::vector<float> out = mix(8);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    sound_master_volume_set(32768);
    out = mix(8);
    EXPECT_NEAR(out[0], 0.125f + 0.125f, 1e-4);
    sound_stop(full);
    EXPECT_NEAR(mix(8)[0], 0.125f, 1e-4);
    // Coming back to 0.25 shows that the clip's own volume is kept apart from the master and not
    // overwritten by it.
    sound_master_volume_set(65536);
    EXPECT_NEAR(mix(8)[0], 0.25f, 1e-4);
    // Later plays take the master as well.
    sound_master_volume_set(16384);
    // A plain play also puts the clip's own volume back to full: 0.5 * 0.25 = 0.125, where the
    // earlier half volume would give 0.0625.
    sound_play(h);
    EXPECT_NEAR(mix(8)[0], 0.125f, 1e-4);
}

TEST_F(Sound, ReplayRestartsTheOneVoiceOfAClip) {
    int h = mono_half();
    sound_play(h);
    mix(3000);
    sound_play(h);
    // Two layered voices would sum to 1.0. Without a restart only 4800 - 3000 = 1800 frames would
    // be left, so the length checked below tells the two apart.
    std::vector<float> out = mix(16);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);  // one instance, never layered
    EXPECT_NEAR(heard_frames(h), 4800 - 16, 1);
}

TEST_F(Sound, LoopCountsAreCutAndNegativeLoopsForever) {
    int h = clip("short", wav_const(100, 48000, {0.5}));
    ASSERT_GT(h, 0);
    SoundClip* c = sound_clip(h);
    // The count is of repeats after the first pass, so 2 gives three passes of 100 frames. A count
    // of 1000 is cut so that 255 passes are heard in all.
    voice_play(c, 2, 65536, 65536);
    EXPECT_EQ(heard_frames(h), 300);
    voice_play(c, 1000, 65536, 65536);
    EXPECT_EQ(heard_frames(h), 255 * 100);
    voice_play(c, -1, 65536, 65536);
    // This is 1000 passes, far beyond the cut, so only an endless loop is still playing.
    mix(100000);
    EXPECT_EQ(voice_playing(c), 1);
    voice_stop(c);
    EXPECT_EQ(voice_playing(c), 0);
    EXPECT_EQ(c->playing, 0);
    EXPECT_EQ(mix(8)[0], 0.0f);
}

TEST_F(Sound, MusicLoopsAndIsReplacedOrStopped) {
    int a = mono_half();
    int b = clip("music_b", wav_const(2000, 48000, {0.25}));
    ASSERT_GT(b, 0);
    music_play(a);
    EXPECT_EQ(sound_music(), a);
    // Four passes of 4800 frames end at 19200, so the clip is in its fifth.
    mix(20000);
    EXPECT_EQ(sound_playing(a), 1);
    music_play(b);
    EXPECT_EQ(sound_music(), b);
    EXPECT_EQ(sound_playing(a), 0);
    EXPECT_NEAR(mix(8)[0], 0.25f, 1e-4);
    // Playing the music handle as a sound gives one play that ends.
    sound_play(b);
    // The single play takes over the looping voice and ends after one pass, yet the music handle
    // still names the clip.
    EXPECT_EQ(heard_frames(b), 2000);
    EXPECT_EQ(sound_music(), b);
    music_play(b);
    // Stopping a clip that is not the music leaves the handle alone; stopping the music clip
    // itself clears it.
    sound_stop(a);
    EXPECT_EQ(sound_music(), b);
    sound_stop(b);
    EXPECT_EQ(sound_music(), 0);
    EXPECT_EQ(sound_playing(b), 0);
    music_play(a);
    music_stop();
    EXPECT_EQ(sound_music(), 0);
    EXPECT_EQ(sound_playing(a), 0);
    music_play(a);
    sound_play(b);
    sound_stop_all();
    EXPECT_EQ(sound_music(), 0);
    EXPECT_EQ(sound_playing(a) + sound_playing(b), 0);
}

TEST_F(Sound, NamesAndHandleBounds) {
    tvtest::TmpDir dir("tv-sound-names");
    ASSERT_TRUE(file_write_atomic(dir / "chirp.wav", wav_const(500, 48000, {0.5})));
    int h = sound_load_named("chirp", dir / "chirp.wav");
    ASSERT_GT(h, 0);
    // A failed load must not register its name, which the search for "gone" below confirms.
    EXPECT_EQ(sound_load_named("gone", dir / "gone.wav"), 0);
    EXPECT_EQ(sound_find("chirp"), h);
    // Names match whole, not by prefix.
    EXPECT_EQ(sound_find("chir"), 0);
    EXPECT_EQ(sound_find("gone"), 0);
    sound_play_named("chirp");
    EXPECT_EQ(sound_playing(h), 1);
    sound_play_named("never");
    music_play_named("chirp");
    EXPECT_EQ(sound_music(), h);
    // An unknown name is ignored and does not stop the music that is playing.
    music_play_named("never");
    EXPECT_EQ(sound_music(), h);
    sound_stop_all();

    // Handles run from 1 to 64, with 0 meaning none, so 0 and 65 are the nearest bad values.
    for (int bad : {0, -1, 65, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sound_clip(bad), nullptr);
        sound_play(bad);
        sound_play_ex(bad, 65536, 65536, 0);
        music_play(bad);
        sound_stop(bad);
        EXPECT_EQ(sound_playing(bad), 0);
    }
    EXPECT_EQ(sound_music(), 0);
    // The voice calls must accept null and do nothing.
    voice_play(nullptr, 0, 65536, 65536);
    voice_pan_set(nullptr, 0);
    voice_volume_set(nullptr, 0);
    voice_pitch_set(nullptr, 0);
    voice_stop(nullptr);
    EXPECT_EQ(voice_playing(nullptr), 0);
}

TEST_F(Sound, TheDeviceAdvancesTheMixerOnItsOwn) {
    int h = clip("device", wav_const(2400, 48000, {0.5}));
    ASSERT_GT(h, 0);
    ASSERT_EQ(sound_output_open(), 1);
    sound_output_hold(0);
    sound_play(h);
    // The clip lasts 2400 / 48000 s, or 50 ms; the long limit only leaves room for a slow machine.
    // Nothing here calls sound_mix, so the clip can end only if the device pulls the frames.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound_playing(h) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sound_output_hold(1);
    EXPECT_EQ(sound_playing(h), 0);
}

// Runs in a fresh process: the slots fill from the lowest empty one and the 65th load fails.
static int fill_the_slots(const std::string& path) {
    int expect = 1;
    while (sound_clip(expect)) ++expect;
    // Loading the same path again takes a new slot each time, so one file is enough to fill them
    // all.
    for (; expect <= 64; ++expect) {
        int h = sound_load(path);
        if (h != expect) {
            fprintf(stderr, "load gave %d, wanted %d\n", h, expect);
            return 1;
        }
    }
    int h = sound_load(path);
    if (h != 0 || sound_load_named("late", path) != 0 || sound_find("late") != 0) {
        fprintf(stderr, "a load beyond 64 slots gave a handle\n");
        return 1;
    }
    return 0;
}

TEST(SoundSlots, TheSixtyFifthLoadReturnsZero) {
    // The threadsafe style starts the test binary again for the child, so it does not inherit the
    // slots taken by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tvtest::TmpDir dir("tv-sound-fill");
    ASSERT_TRUE(file_write_atomic(dir / "a.wav", wav_const(100, 48000, {0.5})));
    EXPECT_EXIT(tvtest::child_exit(dir, fill_the_slots(dir / "a.wav")), testing::ExitedWithCode(0), "");
}

// Runs in a fresh process on SDL's "disk" driver and checks what reached the file.
static int play_to_disk(const std::string& dir) {
    // SDL reads these when audio starts, so they are set before the first sound call. The return
    // codes 2 to 6 tell which step failed.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir + "/out.raw").c_str(), 1);
    if (!file_write_atomic(dir + "/m.wav", wav_const(4800, 48000, {0.5}))) return 2;
    int h = sound_load(dir + "/m.wav");
    if (!h) return 3;
    sound_play_ex(h, 65536, 65536, 65536);
    while (sound_playing(h)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // closes the device and its file
    std::string raw;
    if (!file_read_all(dir + "/out.raw", &raw)) return 4;
    const float* f = (const float*)(const void*)raw.data();
    // A frame is two 4-byte floats.
    size_t frames = raw.size() / 8;
    size_t right = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (f[2 * i] != 0.0f) {
            fprintf(stderr, "left output not silent at frame %zu\n", i);
            return 5;
        }
        if (std::fabs(f[2 * i + 1] - 0.5f) < 1e-4f) ++right;
    }
    // The clip was panned fully right, so exactly its 4800 frames must appear there: fewer means
    // lost output, more means repeated output. Silence around the clip is not counted.
    if (right != 4800) {
        fprintf(stderr, "right output held the clip for %zu frames\n", right);
        return 6;
    }
    return 0;
}

TEST(SoundSlots, DiskDriverGetsTheMixedOutput) {
    bool have_disk = false;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::string(SDL_GetAudioDriver(i)) == "disk") have_disk = true;
    // The disk driver is a build option of SDL, so it may be absent.
    if (!have_disk) GTEST_SKIP() << "SDL has no disk audio driver";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tvtest::TmpDir dir("tv-sound-disk");
    EXPECT_EXIT(tvtest::child_exit(dir, play_to_disk(dir.path)), testing::ExitedWithCode(0), "");
}
