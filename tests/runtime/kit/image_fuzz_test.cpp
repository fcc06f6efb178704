// Truncated and bit-flipped PNG files and random sprite sheets: decoded or refused, never read out
// of bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "png_build.h"
#include "render3d/gpu/png.h"
#include "runtime/files.h"
#include "runtime/kit/image.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"

namespace {

int decode(const std::string& png) { return gfx2d_png_decode_bytes((const uint8_t*)png.data(), (int32_t)png.size()); }

std::vector<std::string> samples() {
    std::vector<std::string> out;
    std::vector<uint32_t> px(13 * 7);
    rnd_seed(3);
    for (uint32_t& p : px) p = (uint32_t)rnd_next() * 2u;
    out.push_back(pngbuild::rgba(13, 7, px));
    pngbuild::Spec pal;
    pal.w = 9;
    pal.h = 3;
    pal.color_type = PNG_COLOR_TYPE_PALETTE;
    pal.depth = 4;
    pal.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    pal.trns = {9};
    pal.rows = {{0x01, 0x20, 0x12, 0x00, 0x10}, {0x22, 0x22, 0x22, 0x22, 0x20}, {0, 0, 0, 0, 0}};
    out.push_back(pngbuild::write(pal));
    pngbuild::Spec grey;
    grey.w = 17;
    grey.h = 4;
    grey.color_type = PNG_COLOR_TYPE_GRAY;
    grey.depth = 1;
    grey.rows = std::vector<std::vector<uint8_t>>(4, {0xA5, 0x5A, 0x80});
    out.push_back(pngbuild::write(grey));
    return out;
}

TEST(PngDamage, TruncationsAndBitFlips) {
    for (const std::string& png : samples()) {
        ASSERT_EQ(decode(png), 1);
        for (size_t n = 0; n < png.size(); ++n) decode(png.substr(0, n));
        rnd_seed(11);
        int decoded = 0;
        for (int iter = 0; iter < 3000; ++iter) {
            std::string f = png;
            for (int k = 0, n = 1 + rnd_below(6); k < n; ++k) {
                // The size fields stay as they are: a flipped size only asks for a larger buffer.
                size_t at = 8 + (size_t)rnd_below((int32_t)f.size() - 8);
                if (at >= 16 && at < 24) continue;
                f[at] = (char)(f[at] ^ (1 << rnd_below(8)));
            }
            if (decode(f)) {
                decoded += 1;
                ASSERT_GT(gfx2d_png_w, 0);
                ASSERT_EQ(gfx2d_png_pixels.size(), (size_t)gfx2d_png_w * (size_t)gfx2d_png_h);
            }
        }
        EXPECT_GT(decoded, 0) << "some damage (in ignored CRCs and chunk types) still decodes";
    }
}

TEST(PngDamage, HeadersThatDoNotMatchTheirData) {
    // Every colour type and depth byte on the same small data: the decoder must stay inside its
    // row buffer whatever the pixel size it computes.
    std::string png = samples()[0];
    for (int ctype = 0; ctype < 8; ++ctype)
        for (int depth : {0, 1, 2, 3, 4, 5, 8, 12, 16, 32, 255}) {
            std::string f = png;
            f[24] = (char)depth;
            f[25] = (char)ctype;
            decode(f);
        }
    // A large image whose data ends early decodes with the rest left as zeros.
    std::string f = png;
    f[16] = 0;
    f[17] = 0;
    f[18] = 0x08;
    f[19] = 0;  // width 2048
    f[20] = 0;
    f[21] = 0;
    f[22] = 0x04;
    f[23] = 0;  // height 1024
    if (decode(f)) {
        EXPECT_EQ(gfx2d_png_pixels.size(), 2048u * 1024u);
    }
}

// Files that claim far more pixels than their data can hold: both PNG readers refuse them before
// making a buffer of the claimed size.
TEST(PngDamage, ClaimedSizesBeyondTheData) {
    const std::string dir = std::string(TV_TESTDATA_DIR) + "/hostile/kitpng/";
    for (const char* name : {"oom-huge-dimensions.png", "oom-fuzzer-0d6114ae.png", "ubsan-fuzzer-42781658.png",
                             "ubsan-raw-size-overflow.png", "timeout-depth-zero.png",
                             "ubsan-pixel-count-overflow.png"}) {
        std::string f;
        ASSERT_TRUE(file_read_all(dir + name, &f)) << name;
        if (decode(f)) {
            EXPECT_LE(gfx2d_png_pixels.size(), f.size() * 1032u * 8u) << name;
        }
        testing::internal::CaptureStdout();
        uint8_t* px = png_decode((const uint8_t*)f.data(), (int)f.size(), name);
        testing::internal::GetCapturedStdout();
        if (px) {
            EXPECT_LE((int64_t)img_w * img_h, (int64_t)f.size() * 1032 * 8) << name;
        }
        free(px);
    }
    std::string f;
    ASSERT_TRUE(file_read_all(dir + "oom-huge-dimensions.png", &f));
    EXPECT_EQ(f.size(), 65u);
    EXPECT_EQ(decode(f), 0);
}

TEST(SpriteSheetDamage, RandomText) {
    tvtest::TmpDir tmp("kit");
    std::string p = tmp / "sheet.txt";
    rnd_seed(5);
    for (int iter = 0; iter < 60; ++iter) {
        std::string text;
        for (int k = 0, n = rnd_below(3000); k < n; ++k) {
            int r = rnd_below(10);
            text += r == 0 ? '\n' : r == 1 ? 's' : r == 2 ? 'p' : (char)rnd_next();
        }
        file_write_atomic(p, text);
        gfx2d_sprites_load_text(p.c_str());
        ASSERT_LE(gfx2d_sprite_count(), 160);
    }
}

}  // namespace
