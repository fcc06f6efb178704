// The generated sound clips under sox (format, size, lengths, levels, the tonal clips' bands, the beds'
// low energy, a second run byte-identical) and the clip set's load line by its groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "game/hud/sound_cues.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

namespace fs = std::filesystem;

// Runs the asset generator through the shell into temporary trees and measures the WAV files it
// leaves there, by raw bytes and by the text sox prints, then loads such a tree with
// sound_cues_load and reads its log line. The first test leans on three helpers: whole-file bytes,
// one figure out of sox's statistics, and the strongest frequency of its spectrum. The second test
// depends on the working directory, because the loader looks under a relative path, and it removes
// files between loads, so the later loads see ever smaller sets.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

double stat_of(const std::string& wav, const std::string& what) {
    // sox writes its statistics to stderr, hence the redirect. The label must carry sox's own
    // spacing, as in "RMS     amplitude"; the figure is what follows the next colon. A label not
    // found gives -1, which fails the RMS floor of 0.02.
    const tvtest::CmdRun r = tvtest::run_command("sox '" + wav + "' -n stat 2>&1");
    const size_t at = r.out.find(what);
    if (at == std::string::npos) return -1.0;
    const size_t colon = r.out.find(':', at);
    return std::stod(r.out.substr(colon + 1));
}

// The strongest bin of sox's spectrum.
double peak_hz(const std::string& wav) {
    const tvtest::CmdRun r = tvtest::run_command("sox '" + wav + "' -n stat -freq 2>&1");
    std::istringstream in(r.out);
    std::string line;
    double best = 0.0, at = 0.0;
    while (std::getline(in, line)) {
        double f, p;
        // Only lines that begin with two numbers are spectrum bins. The bin at 0 Hz is a constant
        // offset and may not win. With no usable line the result stays 0, below the lowest band
        // tested.
        if (std::sscanf(line.c_str(), "%lf %lf", &f, &p) == 2 && f > 0.0 && p > best) best = p, at = f;
    }
    return at;
}

TEST(SoundClips, GeneratedSetUnderSox) {
    tvtest::TmpDir a("audio-a"), b("audio-b");
    // Two separate runs into two folders, so that the byte comparison below catches whatever
    // varies from run to run.
    for (const tvtest::TmpDir* d : {&a, &b})
        ASSERT_EQ(tvtest::run_command("'" TV_BINARY_DIR "/tools/assetgen' '" + d->path + "' audio").rc, 0);
    const fs::path dir = fs::path(a.path) / "assets/kit/audio";
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++n;
        const std::string wav = e.path().string();
        const std::string name = e.path().filename().string();
        EXPECT_EQ(slurp(e.path()), slurp(fs::path(b.path) / "assets/kit/audio" / name)) << name;
        const tvtest::CmdRun info = tvtest::run_command("sox --i '" + wav + "' 2>&1");
        EXPECT_NE(info.out.find("Channels       : 1"), std::string::npos) << name;
        EXPECT_NE(info.out.find("16-bit"), std::string::npos) << name;
        const std::string bytes = slurp(e.path());
        ASSERT_GE(bytes.size(), 44u);
        // The data size is little-endian at offset 40, behind the "data" tag at 36. Bytes 10 27 00
        // 00 (hex) make 10000, and the file must then be 10044 bytes long, with nothing after the
        // samples. The uint8_t casts keep bytes from 0x80 up from being sign-extended.
        const uint32_t data = (uint8_t)bytes[40] | (uint8_t)bytes[41] << 8 | (uint8_t)bytes[42] << 16 |
                              (uint32_t)(uint8_t)bytes[43] << 24;
        EXPECT_EQ(bytes.size(), 44u + data) << name;
        EXPECT_EQ(bytes.substr(36, 4), "data") << name;
        const double peak = stat_of(wav, "Maximum amplitude");
        EXPECT_GT(stat_of(wav, "RMS     amplitude"), 0.02) << name;  // not silent
        EXPECT_LT(peak, 0.99) << name;                              // not clipped
    }
    EXPECT_EQ(n, 36);
    const struct {
        const char* file;
        double seconds;
    } beds[] = {{"zoza.wav", 9.2}, {"fire.wav", 5.4}, {"rain.wav", 7.4}};
    for (const auto& bed : beds) {
        const std::string wav = (dir / bed.file).string();
        EXPECT_NEAR(stat_of(wav, "Length (seconds)"), bed.seconds, 0.001) << bed.file;
        EXPECT_LT(stat_of(wav, "Rough   frequency"), 2000.0) << bed.file;
    }
    EXPECT_LT(stat_of((dir / "wind.wav").string(), "Rough   frequency"), 2000.0);
    const struct {
        const char* file;
        double lo, hi;
    } tonal[] = {{"chime.wav", 800, 950},  {"warn.wav", 400, 700},    {"elk.wav", 1200, 1800},
                 {"marmot.wav", 2300, 3200}, {"eagle.wav", 2500, 3600}, {"nightbird.wav", 350, 480}};
    for (const auto& t : tonal) {
        const double f = peak_hz((dir / t.file).string());
        EXPECT_GE(f, t.lo) << t.file;
        EXPECT_LE(f, t.hi) << t.file;
    }
}

TEST(SoundClips, LoadLineByGroups) {
    tvtest::TmpDir tree("audio-load");
    ASSERT_EQ(tvtest::run_command("'" TV_BINARY_DIR "/tools/assetgen' '" + tree.path + "' audio").rc, 0);
    const fs::path dir = fs::path(tree.path) / "assets/kit/audio";
    const std::string home = fs::current_path().string();
    ASSERT_EQ(chdir(tree.path.c_str()), 0);
    testing::internal::CaptureStdout();
    sound_cues_load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("sound: 31 of 31 clips loaded"), std::string::npos) << out;
    EXPECT_EQ(sound_cues.loaded, 1);

    // Only the five always-loaded clips and the footsteps.
    for (const char* f : {"rain.wav", "chop1.wav", "bear.wav", "eagle.wav"}) fs::remove(dir / f);
    testing::internal::CaptureStdout();
    sound_cues_load();
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("sound: 21 of 31 clips loaded"), std::string::npos) << out;
    EXPECT_EQ(sound_cues.chime, 0);

    // The wind clip decides for the whole set: without it nothing counts as loaded, though the
    // footsteps are still there.
    fs::remove(dir / "wind.wav");
    testing::internal::CaptureStdout();
    sound_cues_load();
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("sound: no assets/kit/audio (run tools/blender/audio_build)"), std::string::npos) << out;
    EXPECT_EQ(sound_cues.loaded, 0);
    ASSERT_EQ(chdir(home.c_str()), 0);
}

}  // namespace
