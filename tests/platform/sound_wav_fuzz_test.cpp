/*
 * Feeds WAV bytes, from hand-built files to randomly damaged ones, to the parser, the loader and
 * the mixer. The parser reports where the samples start and how many bytes they span, and the
 * tests check that this range stays inside the input. Accepted files are then loaded into clips
 * and mixed, where partial frames and bad sample values must do no harm. The random damage comes
 * from a fixed seed, so a failing round repeats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "runtime/files.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"
#include "tests/platform/sound_wav.h"

using namespace wavt;

namespace {

// Parses an exact-sized heap copy, so the sanitizer sees any read past the end.
int parse_exact(const std::string& bytes, WavInfo* w) {
    // Empty input still gets a one-byte buffer, while the view passed on keeps length 0.
    char* buf = new char[bytes.size() ? bytes.size() : 1];
    memcpy(buf, bytes.data(), bytes.size());
    int ok = sound_wav_parse(std::string_view(buf, bytes.size()), w);
    delete[] buf;
    return ok;
}

// The chunk is 8 header bytes and 16 of format. After the 12-byte RIFF header and before the
// 8-byte data header, it puts the samples of a plain file at 12 + 24 + 8 = 44.
const std::string kFmt = chunk("fmt ", fmt_body(1, 1, 22050, 16));
const std::string kPcm = pcm_const(20, 1, 16, {0.25});

// Here pcm is the offset of the first sample from the start of the file and pcm_bytes the length
// of the samples. Both are ignored when ok is 0.
struct WavCase {
    const char* name;
    std::string file;
    int ok;
    int32_t pcm;
    int32_t pcm_bytes;
};

std::vector<WavCase> wav_cases() {
    std::string odd = chunk("junk", "abc");  // 3 bytes plus a pad byte
    std::string list = chunk("LIST", std::string("INFOINAM") + std::string("\x06\0\0\0", 4) + "Creek\0");
    // Four bytes beyond the usual 16 must be skipped, which moves the samples from 44 to 48. The
    // explicit length is needed because the text starts with zero bytes.
    std::string big_fmt_body = fmt_body(1, 1, 22050, 16) + std::string("\x00\x00\x11\x22", 4);
    std::string data40 = chunk("data", kPcm);
    // Offsets follow from the chunks in front: data placed first starts at 12 + 8 = 20, an earlier
    // 12-byte data chunk moves the samples to 44 + 12 = 56, and a second 24-byte format chunk to
    // 44 + 24 = 68. The last chunk of a kind wins, even when it makes the file unsupported. A
    // declared size of 0x80000000 is negative as a signed number and ends the walk, so the data
    // chunk behind it is not taken.
    std::vector<WavCase> v = {
        {"plain", riff(kFmt + data40), 1, 44, 40},
        {"odd chunk padded", riff(odd + kFmt + data40), 1, 44 + 12, 40},
        {"odd-sized data", riff(kFmt + chunk("data", kPcm.substr(0, 39))), 1, 44, 39},
        {"LIST before data", riff(kFmt + list + data40), 1, 44 + (int32_t)list.size(), 40},
        {"data before fmt", riff(data40 + kFmt), 1, 20, 40},
        {"format longer than 16 bytes", riff(chunk("fmt ", big_fmt_body) + data40), 1, 48, 40},
        {"data longer than the file", riff(kFmt + chunk_sized("data", 100000, kPcm)), 1, 44, 40},
        {"trailing partial header", riff(kFmt + data40 + "LIS"), 1, 44, 40},
        {"negative size ends the walk", riff(kFmt + data40 + chunk_sized("junk", 0x80000000u, "") + chunk("data", "zz")), 1,
         44, 40},
        {"later data replaces earlier", riff(kFmt + chunk("data", "abcd") + data40), 1, 56, 40},
        {"later fmt replaces earlier", riff(chunk("fmt ", fmt_body(0xFFFE, 1, 22050, 16)) + kFmt + data40), 1, 68, 40},
        {"extensible", riff(chunk("fmt ", fmt_body(0xFFFE, 1, 22050, 16)) + data40), 0, 0, 0},
        {"later extensible replaces PCM", riff(kFmt + chunk("fmt ", fmt_body(0xFFFE, 1, 22050, 16)) + data40), 0, 0, 0},
        {"ADPCM", riff(chunk("fmt ", fmt_body(2, 1, 22050, 4, 256)) + data40), 0, 0, 0},
        {"8-bit", riff(chunk("fmt ", fmt_body(1, 2, 8000, 8)) + data40), 1, 44, 40},
        {"24-bit", riff(chunk("fmt ", fmt_body(1, 2, 44100, 24)) + data40), 1, 44, 40},
        {"32-bit", riff(chunk("fmt ", fmt_body(1, 1, 48000, 32)) + data40), 1, 44, 40},
        {"float", riff(chunk("fmt ", fmt_body(3, 2, 48000, 32)) + data40), 1, 44, 40},
        {"64-bit float", riff(chunk("fmt ", fmt_body(3, 1, 48000, 64)) + data40), 0, 0, 0},
        {"12-bit", riff(chunk("fmt ", fmt_body(1, 1, 48000, 12, 2)) + data40), 0, 0, 0},
        {"block align mismatch", riff(chunk("fmt ", fmt_body(1, 2, 48000, 16, 2)) + data40), 0, 0, 0},
        {"no channels", riff(chunk("fmt ", fmt_body(1, 0, 48000, 16, 0)) + data40), 0, 0, 0},
        {"rate 0", riff(chunk("fmt ", fmt_body(1, 1, 0, 16)) + data40), 0, 0, 0},
        {"rate beyond 200000", riff(chunk("fmt ", fmt_body(1, 1, 384000, 16)) + data40), 0, 0, 0},
        {"short fmt chunk", riff(chunk("fmt ", fmt_body(1, 1, 22050, 16).substr(0, 14)) + data40), 0, 0, 0},
        {"no data chunk", riff(kFmt + chunk("junk", std::string(40, 'x'))), 0, 0, 0},
        {"no fmt chunk", riff(chunk("junk", std::string(24, 'x')) + data40), 0, 0, 0},
        {"not RIFF", "RIFX" + riff(kFmt + data40).substr(4), 0, 0, 0},
        {"not WAVE", riff(kFmt + data40).replace(8, 4, "AVI "), 0, 0, 0},
        {"under 44 bytes", riff(kFmt + chunk("data", "abcdef")).substr(0, 43), 0, 0, 0},
        // A format chunk declared whole but cut by the end of the file is never read.
        {"fmt cut by the file end", riff(chunk("data", std::string(28, 'x')) + chunk_sized("fmt ", 16, "\x01\x00\x01")), 0,
         0, 0},
    };
    return v;
}

}  // namespace

TEST(SoundWav, ParsesTheTableOfFiles) {
    for (const WavCase& c : wav_cases()) {
        SCOPED_TRACE(c.name);
        WavInfo w{};
        ASSERT_EQ(parse_exact(c.file, &w), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(w.pcm, c.pcm);
        EXPECT_EQ(w.pcm_bytes, c.pcm_bytes);
    }
    WavInfo w{};
    // Stereo 32-bit float gives a block of 2 * 4 = 8 bytes.
    ASSERT_EQ(parse_exact(riff(chunk("fmt ", fmt_body(3, 2, 44100, 32)) + chunk("data", kPcm)), &w), 1);
    EXPECT_EQ(w.tag, 3);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.bits, 32);
    EXPECT_EQ(w.block_align, 8);
}

TEST(SoundWav, LoadsFromFilesAndRefusesDamagedOnes) {
    tvtest::TmpDir dir("tv-wav");
    const std::string good = riff(kFmt + chunk("data", kPcm));
    ASSERT_TRUE(file_write_atomic(dir / "good.wav", good));
    // One byte under the 44 that a file must have.
    ASSERT_TRUE(file_write_atomic(dir / "tiny.wav", good.substr(0, 43)));
    ASSERT_TRUE(file_write_atomic(dir / "ext.wav", riff(chunk("fmt ", fmt_body(0xFFFE, 1, 22050, 16)) + chunk("data", kPcm))));
    EXPECT_EQ(sound_load(dir / "missing.wav"), 0);
    EXPECT_EQ(sound_load(dir / "tiny.wav"), 0);
    EXPECT_EQ(sound_load(dir / "ext.wav"), 0);
    // A directory is not a readable file and must fail like a missing one.
    EXPECT_EQ(sound_load(dir.path), 0);
    int h = sound_load(dir / "good.wav");
    ASSERT_GT(h, 0);
    SoundClip* c = sound_clip(h);
    ASSERT_NE(c, nullptr);
    // The clip keeps the whole file, and pcm is an offset into it.
    EXPECT_EQ(c->file, good);
    EXPECT_EQ(c->pcm, 44);
    EXPECT_EQ(c->pcm_bytes, 40);
    EXPECT_EQ(c->channels, 1);
    EXPECT_EQ(c->playing, 0);
}

// Every accepted file keeps its samples, in whole frames, inside the bytes given.
static void expect_inside(const std::string& bytes) {
    WavInfo w{};
    if (!parse_exact(bytes, &w)) return;
    // 20 is the lowest possible offset: the 12-byte RIFF header and one 8-byte chunk header.
    ASSERT_GE(w.pcm, 20);
    ASSERT_GE(w.pcm_bytes, 0);
    // The sum is taken in 64 bits so that an overflow cannot pass as a small value.
    ASSERT_LE((int64_t)w.pcm + w.pcm_bytes, (int64_t)bytes.size());
    ASSERT_EQ(w.block_align, w.channels * (w.bits / 8));
    ASSERT_GT(w.block_align, 0);
}

TEST(SoundWav, TruncatedAndFlippedFilesStayInBounds) {
    const std::string seed = riff(chunk("junk", "abc") + kFmt + chunk("LIST", std::string(10, 'i')) + chunk("data", kPcm));
    // Tries every prefix, from no bytes at all to the whole 114-byte seed.
    for (size_t cut = 0; cut <= seed.size(); ++cut) expect_inside(seed.substr(0, cut));
    rnd_seed(4242);
    for (int round = 0; round < 20000; ++round) {
        std::string s = seed;
        // One to six changes a round, applied on top of each other to a fresh copy of the seed.
        int flips = 1 + (int)(rnd_next() % 6);
        for (int k = 0; k < flips; ++k) {
            size_t at = rnd_next() % s.size();
            switch (rnd_next() % 3) {
            case 0:
                s[at] = (char)(rnd_next() & 255);
                break;
            case 1:
                // 0xFF in a size field makes it huge or, in the top byte, negative.
                s[at] = (char)0xFF;
                break;
            default:
                // Cutting stops at 44 bytes, so the file is not refused for its length alone and
                // the modulo by s.size() above cannot divide by zero.
                s.resize(at < 44 ? 44 : at);
                break;
            }
        }
        expect_inside(s);
    }
}

TEST(SoundWav, DamagedClipsMixWithoutReadingPastTheirData) {
    tvtest::TmpDir dir("tv-wav");
    // Odd byte counts, a NaN float sample and a 24-bit clip cut mid-frame.
    std::string nanf = pcm_const(30, 3, 32, {0.5, -0.5});
    const float nan = std::nanf("");
    // Byte 8 begins the second stereo frame, so the NaN replaces its left sample.
    memcpy(&nanf[8], &nan, 4);
    // The first file has 39 bytes, 19 whole 16-bit samples and one byte over. The third has 25 * 6
    // + 1 = 151 bytes against 4096 declared. The last has a single 8-bit sample.
    const std::vector<std::string> files = {
        riff(kFmt + chunk_sized("data", 999999, kPcm.substr(0, 39))),
        riff(chunk("fmt ", fmt_body(3, 2, 48000, 32)) + chunk("data", nanf)),
        riff(chunk("fmt ", fmt_body(1, 2, 96000, 24)) + chunk_sized("data", 4096, pcm_const(25, 1, 24, {0.1, 0.2}) + "\x01")),
        riff(chunk("fmt ", fmt_body(1, 1, 8000, 8)) + chunk("data", std::string(1, '\x80')) + std::string(30, '\0')),
    };
    sound_output_hold(1);
    std::vector<float> out(2 * 4096);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        std::string path = dir / ("d" + std::to_string(i) + ".wav");
        ASSERT_TRUE(file_write_atomic(path, files[i]));
        int h = sound_load(path);
        ASSERT_GT(h, 0);
        sound_play_ex(h, 65536, 262144, 0);
        // A clip has one voice, so the music loop takes over from the play just started. The clips
        // hold at most 30 frames, so 4096 output frames cross the end many times, where a read
        // past the data would show.
        music_play(h);
        sound_mix(out.data(), 4096);
        for (float f : out) {
            // The NaN must not reach the output.
            ASSERT_TRUE(std::isfinite(f));
            ASSERT_LE(std::fabs(f), 1.0f);
        }
        // Stopped before the next file, so that two clips are never summed and the level check
        // stays about one.
        sound_stop(h);
    }
}
