// Mixer cost: every slot playing at once, resampled, one device buffer per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sound.h"
#include "runtime/files.h"

// Builds a 16-bit PCM WAV in memory, low bytes first: a 44-byte header, then the samples.
static std::string wav(int frames, int rate, int channels) {
    auto put16 = [](std::string& s, unsigned v) { s += (char)(v & 255); s += (char)(v >> 8 & 255); };
    auto put32 = [&](std::string& s, unsigned v) { put16(s, v & 0xFFFF); put16(s, v >> 16); };
    std::string pcm;
    // The mask keeps samples within 0 to 32767: i = 886 gives 32782, which wraps to 14.
    for (int i = 0; i < frames * channels; ++i) put16(pcm, (unsigned)((i * 37) & 0x7FFF));
    std::string f = "RIFF";
    // Counts the bytes after this field: 36 of header, plus the samples.
    put32(f, 36 + (unsigned)pcm.size());
    f += "WAVEfmt ";
    put32(f, 16);
    put16(f, 1);
    put16(f, (unsigned)channels);
    put32(f, (unsigned)rate);
    put32(f, (unsigned)(rate * channels * 2));
    put16(f, (unsigned)(channels * 2));
    put16(f, 16);
    f += "data";
    put32(f, (unsigned)pcm.size());
    return f + pcm;
}

static void BM_MixAllSlots(benchmark::State& state) {
    static std::vector<int> handles;
    // The library may call this function several times while choosing an iteration count; the
    // static list loads the clips once.
    if (handles.empty()) {
        sound_output_hold(1);
        char dir[] = "/tmp/tv-bench-sound-XXXXXX";
        if (!mkdtemp(dir)) abort();
        for (int i = 0; i < 64; ++i) {
            std::string path = std::string(dir) + "/c" + std::to_string(i) + ".wav";
            // Even clips are mono at 22050 Hz (two seconds), odd ones stereo at 44100 Hz (one
            // second).
            file_write_atomic(path, wav(44100, i % 2 ? 44100 : 22050, 1 + i % 2));
            handles.push_back(sound_load(path));
            // rmdir below removes only an empty folder.
            unlink(path.c_str());
        }
        rmdir(dir);
    }
    // Every clip loops so that all 64 voices stay in the mix.
    for (int h : handles) {
        // Handle 0 gives -65536, handle 63 gives 60464.
        voice_pan_set(sound_clip(h), h * 2000 - 65536);
        voice_play(sound_clip(h), -1, 50000 + h * 1000, 40000);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        sound_mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames, not single floats.
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixAllSlots);
BENCHMARK_MAIN();
