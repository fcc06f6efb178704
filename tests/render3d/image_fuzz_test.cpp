/*
 * Feeds cut, bit-flipped and hand-built images to the PNG, HDR and PPM decoders and lets a crash
 * or the sanitizer fail the test; few results are checked. The tests prepare bytes, mangle()
 * derives damaged variants, and run() decodes each one and touches the last element of the result.
 * Sizes come back through the img_* globals. Each test seeds the random generator first, since
 * every later draw depends on the ones before it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/ppm.h"
#include "runtime/rnd.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string testdata_dir() {
    const char* env = getenv("TV_TESTDATA_DIR");
    return env && *env ? env : TV_TESTDATA_DIR;
}

Bytes slurp(const std::string& path) {
    Bytes b;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return b;
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF) b.push_back((uint8_t)c);
    fclose(f);
    return b;
}

// Runs one reader over n bytes of d from an exactly sized heap copy; the pixels must be as large as the
// descriptor says (the sanitizer sees any write or read past them).
void run(int reader, const Bytes& d, size_t n) {
    std::unique_ptr<uint8_t[]> in(new uint8_t[n ? n : 1]);
    memcpy(in.get(), d.data(), n);
    // Cleared so that sizes left by the previous image cannot pass for this one's.
    img_w = img_h = img_channels = img_bits = 0;
    if (reader == 0) {
        uint8_t* px = png_decode(in.get(), (int)n, "fuzz.png");
        if (px) {
            // The leading cast makes the whole product size_t. A 3 by 3 image of four 16-bit
            // channels gives 72, so px[71] is read.
            size_t len = (size_t)img_w * img_h * img_channels * (img_bits == 16 ? 2 : 1);
            if (img_bits < 8 || (img_bits > 8 && img_bits != 16)) len = 1;  // odd depths: at least one byte
            volatile uint8_t sink = px[len - 1];
            (void)sink;
            free(px);
        }
    } else if (reader == 1) {
        float* px = hdr_decode(in.get(), (int)n, "fuzz.hdr");
        if (px) {
            volatile float sink = px[(size_t)img_w * img_h * 3 - 1];
            (void)sink;
            free(px);
        }
        // The same bytes go through the second HDR decoder even when the first refused them.
        int levels = 0;
        uint32_t* tex = hdr_decode_rgb9e5(in.get(), (int)n, "fuzz.hdr", &levels);
        if (tex) {
            volatile uint32_t sink = tex[hdr_chain_texels(img_w, img_h, nullptr) - 1];
            (void)sink;
            free(tex);
        }
    } else {
        // This draw comes from the stream mangle() uses, so it shifts the flips that follow.
        uint8_t* px = ppm_decode(in.get(), (int)n, 1 + rnd_below(4));
        if (px) {
            volatile uint8_t sink = px[(size_t)img_w * img_h * 3 - 1];
            (void)sink;
            free(px);
        }
    }
}

// Needs a non-empty d, because a flip position is drawn below its size.
void mangle(int reader, const Bytes& d, int cuts, int rounds) {
    // Prefixes run from empty to just short of whole: 285 bytes in 200 cuts end at 283.
    for (int i = 0; i < cuts; ++i) run(reader, d, d.size() * (size_t)i / (size_t)cuts);
    for (int round = 0; round < rounds; ++round) {
        Bytes t = d;
        int flips = 1 + rnd_below(6);
        for (int f = 0; f < flips; ++f) {
            size_t at = (size_t)rnd_below((int)t.size());
            t[at] = rnd_below(3) ? (uint8_t)(t[at] ^ (1 << rnd_below(8))) : (uint8_t)rnd_below(256);
        }
        // About one round in four is also cut, at 0 up to the full size, hence the + 1.
        run(reader, t, rnd_below(4) ? t.size() : (size_t)rnd_below((int)t.size() + 1));
    }
}

}  // namespace

TEST(ImageFuzz, ReferenceSuiteWholeCutAndFlipped) {
    rnd_seed(606);
    int files = 0;
    testing::internal::CaptureStdout();
    for (const auto& e : std::filesystem::directory_iterator(testdata_dir() + "/pngsuite")) {
        if (e.path().extension() != ".png") continue;
        Bytes d = slurp(e.path().string());
        ASSERT_FALSE(d.empty());
        // Every file of the suite, interlaced and corrupt ones included, through the file reader too.
        uint8_t* px = png_read(e.path().c_str());
        free(px);
        mangle(0, d, 40, 400);
        ++files;
    }
    testing::internal::GetCapturedStdout();
    // Keeps a nearly empty directory from passing.
    EXPECT_GT(files, 150);
}

TEST(ImageFuzz, PngHeadersOfEverySize) {
    // IHDR fields the file does not allow: depths 0..255 with every colour type, and sizes at the int limits.
    rnd_seed(7);
    testing::internal::CaptureStdout();
    for (int type = 0; type < 8; ++type) {
        for (int depth : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 32, 255}) {
            for (uint32_t w : {1u, 3u, 0x7FFFFFFFu}) {
                // Too little data for many headers: even 3 by 3 RGBA at 16 bits needs 3 * (1 + 24)
                // = 75 bytes.
                Bytes raw(64, 0x5A);
                uLongf zn = compressBound(raw.size());
                Bytes z(zn);
                compress2(z.data(), &zn, raw.data(), raw.size(), 6);
                // compress2 has replaced the bound in zn with the real length.
                z.resize(zn);
                Bytes f = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
                // PNG integers are big-endian.
                for (int s = 24; s >= 0; s -= 8) f.push_back((uint8_t)(w >> s));
                f.insert(f.end(), {0, 0, 0, 3, (uint8_t)depth, (uint8_t)type, 0, 0, 0, 0, 0, 0, 0});
                f.insert(f.end(), {0, 0, 0, 3, 'P', 'L', 'T', 'E', 1, 2, 3, 0, 0, 0, 0});
                for (int s = 24; s >= 0; s -= 8) f.push_back((uint8_t)(z.size() >> s));
                f.insert(f.end(), {'I', 'D', 'A', 'T'});
                f.insert(f.end(), z.begin(), z.end());
                run(0, f, f.size());
            }
        }
    }
    testing::internal::GetCapturedStdout();
}

TEST(ImageFuzz, HdrAndPpmCutAndFlipped) {
    rnd_seed(808);
    std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 6 +X 40\n";
    Bytes hdr(head.begin(), head.end());
    for (int y = 0; y < 6; ++y) {
        // Odd rows are flat pixels and even rows run-length coded, so one image covers both forms.
        if (y % 2) {
            for (int x = 0; x < 40; ++x) hdr.insert(hdr.end(), {(uint8_t)x, (uint8_t)y, 9, (uint8_t)(130 + y)});
            continue;
        }
        hdr.insert(hdr.end(), {2, 2, 0, 40});
        for (int c = 0; c < 4; ++c) {
            // A count above 128 is a run: 150 repeats one byte 22 times, and 18 literals complete
            // the 40.
            hdr.insert(hdr.end(), {150, (uint8_t)(c * 40 + y), 18});
            for (int k = 0; k < 18; ++k) hdr.push_back((uint8_t)(k * 11 + c));
        }
    }
    testing::internal::CaptureStdout();
    run(1, hdr, hdr.size());
    // Shows the undamaged image gets through, so the damage below starts from a valid file.
    EXPECT_EQ(img_w, 40);
    mangle(1, hdr, 200, 4000);
    testing::internal::GetCapturedStdout();

    std::string ph = "P6\n13 7\n255\n";
    Bytes ppm(ph.begin(), ph.end());
    for (int i = 0; i < 13 * 7 * 3; ++i) ppm.push_back((uint8_t)(i * 29));
    mangle(2, ppm, 200, 4000);
}
