/*
 * Checks the way from a PNG file to splash pixels: decoding, reading the resolution, choosing the
 * shown size and blending over a background colour. Decoded pixels are compared with a second
 * reading of the same file by libpng, so both must agree on byte order and alpha. PngSuite files
 * supply the images, and the resolution cases are made by putting a pHYs chunk into one of them.
 * No splash is opened, so the closing calls run with nothing to close.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/splash.h"

namespace {

TEST(Splash, BlendOverTheBackground) {
    // BGRA: transparent, opaque, half, and a transparent white that must not tint.
    uint8_t px[] = {10, 20, 30, 0, 10, 20, 30, 255, 200, 100, 0, 128, 255, 255, 255, 0};
    splash_blend(px, 4, 0x336699);
    // The half pixel pins truncating division: its green is (100 * 128 + 127 * 102) / 255 = 25754
    // / 255 = 100.99, stored as 100. Alpha ends at 255 in each pixel.
    const uint8_t want[] = {
        0x99, 0x66, 0x33, 255,  // background exactly (blue in the low byte)
        10, 20, 30, 255,        // unchanged
        (200 * 128 + 127 * 0x99) / 255, (100 * 128 + 127 * 0x66) / 255, (0 * 128 + 127 * 0x33) / 255, 255,
        0x99, 0x66, 0x33, 255,
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], want[i]) << i;
}

TEST(Splash, ShownSizeFollowsImageAndDisplayDpi) {
    struct Case {
        int w, h, img_dpi, disp_dpi, sw, sh, want_w, want_h;
    };
    // The display's DPI over 96 becomes a whole scale: 144 gives 1.5 and counts as 2, 240 gives
    // 2.5 and counts as 3. The scale then drops until the image fits the screen, but not below 1:
    // 3 * 640 = 1920 fits a width of 1920 and not 1919.
    const Case cases[] = {
        {640, 360, 72, 96, 1920, 1080, 640, 360},      // 96 DPI: scale 1
        {640, 360, 0, 96, 1920, 1080, 640, 360},       // no resolution: 72
        {640, 360, -3, 144, 1920, 1080, 1280, 720},    // below 1 DPI: 72; 144 DPI: scale 2
        {640, 360, 144, 96, 1920, 1080, 320, 180},     // a 144 DPI image shows at half its pixels
        {640, 360, 72, 240, 1920, 1080, 1920, 1080},   // scale 3 fits exactly
        {640, 360, 72, 240, 1919, 1080, 1280, 720},    // scale 3 does not fit, 2 does
        {1200, 700, 72, 192, 1920, 1080, 1200, 700},   // scale 2 does not fit: 1
        {2400, 1400, 72, 96, 1920, 1080, 2400, 1400},  // larger than the screen stays as is
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        splash_shown_size(c.w, c.h, c.img_dpi, c.disp_dpi, c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.want_w) << c.w << "@" << c.img_dpi << " on " << c.disp_dpi;
        EXPECT_EQ(h, c.want_h) << c.w << "@" << c.img_dpi << " on " << c.disp_dpi;
    }
}

std::string suite(const char* name) {
    std::string s;
    EXPECT_TRUE(file_read_all(std::string(TV_TESTDATA_DIR) + "/pngsuite/" + name, &s)) << name;
    return s;
}

// The file with a pHYs chunk of the given pixels per unit and unit put in after the header.
std::string with_phys(const std::string& png, uint32_t ppu, uint8_t unit) {
    std::string c = "pHYs";
    // PNG integers are big-endian, and the same density is written twice, for x and for y.
    for (int k = 0; k < 2; ++k)
        for (int i = 3; i >= 0; --i) c += (char)((ppu >> (8 * i)) & 255);
    c += (char)unit;
    // A chunk's CRC covers its type and data but not its length field, so it is taken before the
    // length goes in front.
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)c.data(), (uInt)c.size());
    // The length 9 is 4 + 4 + 1 data bytes. The explicit count of 4 is needed because the literal
    // starts with NUL bytes.
    std::string chunk = std::string("\0\0\0\x09", 4) + c;
    for (int i = 3; i >= 0; --i) chunk += (char)((crc >> (8 * i)) & 255);
    // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk; pHYs has to stand
    // before the image data.
    return png.substr(0, 33) + chunk + png.substr(33);
}

// libpng's reading with no gamma: samples as stored, expanded to 8-bit BGRA.
std::vector<uint8_t> libpng_bgra(const std::string& file, int* w, int* h) {
    struct Src {
        const std::string* f;
        size_t at;
    } src{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    // libpng reports an error by jumping back here; the empty result then differs from the
    // decoder's pixels and fails the comparison.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &src, [](png_structp p, png_bytep d, png_size_t n) {
        Src* s = (Src*)png_get_io_ptr(p);
        memcpy(d, s->f->data() + s->at, n);
        s->at += n;
    });
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where the image has none, so alpha read from the file or expanded
    // from transparency is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Must follow the transformations and precede the row reads, so that the row layout is the
    // converted one.
    png_read_update_info(png, info);
    *w = (int)png_get_image_width(png, info);
    *h = (int)png_get_image_height(png, info);
    out.resize((size_t)*w * *h * 4);
    std::vector<png_bytep> rows((size_t)*h);
    // The rows point into out, which therefore must not be resized again before the read is done.
    for (int y = 0; y < *h; ++y) rows[(size_t)y] = out.data() + (size_t)y * *w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

TEST(Splash, DecodesPngToBgraLikeLibpng) {
    for (const char* name : {"basn6a08.png", "basn4a08.png", "basn2c08.png", "basn0g08.png", "basn3p08.png"}) {
        std::string file = suite(name);
        int w = 0, h = 0, dpi = 0;
        uint8_t* px = image_decode_wic((const uint8_t*)file.data(), (int64_t)file.size(), &w, &h, &dpi);
        ASSERT_TRUE(px) << name;
        int rw = 0, rh = 0;
        std::vector<uint8_t> want = libpng_bgra(file, &rw, &rh);
        EXPECT_EQ(w, rw) << name;
        EXPECT_EQ(h, rh) << name;
        EXPECT_EQ(dpi, 72) << name;
        EXPECT_EQ(std::vector<uint8_t>(px, px + (size_t)w * h * 4), want) << name;
        free(px);
    }
    // 16-bit grey is not held to libpng's exact reduction to 8 bits; equal blue and green and a
    // full alpha are enough.
    std::string grey16 = suite("basn0g16.png");
    int w = 0, h = 0, dpi = 0;
    uint8_t* px = image_decode_wic((const uint8_t*)grey16.data(), (int64_t)grey16.size(), &w, &h, &dpi);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[3], 255);
    free(px);
}

TEST(Splash, ResolutionFromThePhysChunk) {
    const std::string base = suite("basn2c08.png");
    struct Case {
        uint32_t ppu;
        uint8_t unit;
        int dpi;
    };
    // Unit 1 is the metre: 5669 * 0.0254 = 143.99 must round to 144. A density of 10 comes to 0.25
    // DPI, below 1, and unit 0 gives no real size, so both fall back to 72.
    const Case cases[] = {{5669, 1, 144}, {2835, 1, 72}, {3780, 1, 96}, {10, 1, 72}, {5669, 0, 72}};
    for (const Case& c : cases) {
        std::string file = with_phys(base, c.ppu, c.unit);
        int w = 0, h = 0, dpi = 0;
        uint8_t* px = image_decode_wic((const uint8_t*)file.data(), (int64_t)file.size(), &w, &h, &dpi);
        ASSERT_TRUE(px) << c.ppu;
        EXPECT_EQ(dpi, c.dpi) << c.ppu << " unit " << (int)c.unit;
        free(px);
    }
}

TEST(Splash, CloseWithoutSplashDoesNothing) {
    EXPECT_FALSE(splash_is_open());
    splash_close();
    splash_close();
    EXPECT_FALSE(splash_is_open());
    EXPECT_EQ(image_decode_wic(nullptr, 10, nullptr, nullptr, nullptr), nullptr);
    const uint8_t junk[] = {1, 2, 3};
    int w = 1, h = 1, dpi = 0;
    EXPECT_EQ(image_decode_wic(junk, 3, &w, &h, &dpi), nullptr);
}

}  // namespace
