// The 2D kit's PNG subset, image slots with alpha and nine-slice drawing, and the sprite sheet.
#include "runtime/kit/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_build.h"
#include "runtime/files.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"

namespace {

// Feeds the 2D kit PNG files that are built in memory and compares the exact pixels that come
// back. The decoder leaves its result in shared globals, gfx2d_png_w, gfx2d_png_h and
// gfx2d_png_pixels, so a test has to read them before it decodes again. The slot, nine-slice and
// sprite tests go one step further: they save a file to a temporary directory, load it by path,
// draw it, and read the frame back with gfx2d_pget. The last test needs no frame and checks the
// bounded byte readers directly.
int decode(const std::string& png) { return gfx2d_png_decode_bytes((const uint8_t*)png.data(), (int32_t)png.size()); }

// The kit holds its camera, clip, blend, frame and image slots outside the fixture, so SetUp puts
// them back to known values first. The tests rely on this: they expect the first image or sprite
// loaded to get number 0 and untouched pixels to read 0.
struct Images : ::testing::Test {
    tvtest::TmpDir tmp{"kit"};
    void SetUp() override {
        gfx2d_images_reset();
        gfx2d_camera(0, 0);
        // At this zoom one sprite pixel covers one frame pixel, which the sprite coordinates below
        // depend on.
        gfx2d_zoom(65536);
        gfx2d_clip_reset();
        gfx2d_blend(0);
        gfx2d_cls(0);
    }
    // The loaders take a path rather than bytes, so the file has to exist on disk before the load
    // call.
    std::string save(const std::string& name, const std::string& bytes) {
        std::string p = tmp / name;
        file_write_atomic(p, bytes);
        return p;
    }
};

// Expected pixels are 0xAARRGGBB whatever the source format. Cases that don't set h or depth use
// the Spec defaults of one row and 8 bits.
TEST_F(Images, ColourTypesAndDepths) {
    using pngbuild::Spec;
    struct Case {
        const char* name;
        Spec spec;
        std::vector<uint32_t> want;
    };
    std::vector<Case> cases;
    {
        Spec s;
        s.w = 4;
        s.color_type = PNG_COLOR_TYPE_GRAY;
        s.depth = 1;
        // Samples are packed from the high bit down: 0x50 is 0101 0000, and with a width of 4 the
        // low four bits are padding.
        s.rows = {{0x50}};  // 0101
        cases.push_back({"grey 1", s, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});
    }
    {
        Spec s;
        s.w = 4;
        s.color_type = PNG_COLOR_TYPE_GRAY;
        s.depth = 2;
        // 0x1B is 00 01 10 11. A 2-bit sample is scaled by 85 to fill a byte, so 1 becomes 0x55
        // and 2 becomes 0xAA.
        s.rows = {{0x1B}};  // 0 1 2 3
        cases.push_back({"grey 2", s, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}});
    }
    {
        Spec s;
        s.w = 3;
        s.color_type = PNG_COLOR_TYPE_GRAY;
        s.depth = 4;
        // A 4-bit sample is scaled by 17, so 7 becomes 0x77. The last nibble pads the odd width to
        // a whole byte.
        s.rows = {{0x1F, 0x70}};  // 1 15 7
        cases.push_back({"grey 4", s, {0xFF111111, 0xFFFFFFFF, 0xFF777777}});
    }
    {
        Spec s;
        s.w = 2;
        s.color_type = PNG_COLOR_TYPE_GRAY;
        s.depth = 16;
        s.rows = {{0x12, 0x34, 0xAB, 0xCD}};
        cases.push_back({"grey 16: the high byte", s, {0xFF121212, 0xFFABABAB}});
    }
    {
        Spec s;
        s.w = 2;
        s.color_type = PNG_COLOR_TYPE_RGB;
        s.rows = {{1, 2, 3, 250, 251, 252}};
        cases.push_back({"rgb 8", s, {0xFF010203, 0xFFFAFBFC}});
    }
    {
        Spec s;
        s.w = 1;
        s.color_type = PNG_COLOR_TYPE_RGB;
        s.depth = 16;
        // The 9s are the low bytes of big-endian 16-bit samples and must not show up in the
        // result.
        s.rows = {{1, 9, 2, 9, 3, 9}};
        cases.push_back({"rgb 16", s, {0xFF010203}});
    }
    {
        Spec s;
        s.w = 2;
        s.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
        // The second pixel has alpha 0 yet keeps its white colour, so the decoder must not
        // multiply colour by alpha.
        s.rows = {{0x40, 0x80, 0xFF, 0x00}};
        cases.push_back({"grey alpha", s, {0x80404040, 0x00FFFFFF}});
    }
    {
        Spec s;
        s.w = 1;
        s.h = 2;
        s.color_type = PNG_COLOR_TYPE_RGBA;
        // The file stores R, G, B, A while the result carries alpha on top: 9, 8, 7, 6 becomes
        // 0x06090807.
        s.rows = {{9, 8, 7, 6}, {1, 2, 3, 255}};
        cases.push_back({"rgba", s, {0x06090807, 0xFF010203}});
    }
    {
        Spec s;
        s.w = 4;
        s.color_type = PNG_COLOR_TYPE_PALETTE;
        s.depth = 2;
        s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
        // tRNS may be shorter than the palette. Indices 0 and 1 take alpha 0 and 128 from it;
        // indices 2 and 3 fall back to 255.
        s.trns = {0, 128};
        s.rows = {{0x1B}};  // 0 1 2 3
        cases.push_back({"palette 2 with a 2-entry tRNS", s, {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0xFF090909}});
    }
    {
        Spec s;
        s.w = 2;
        s.color_type = PNG_COLOR_TYPE_PALETTE;
        s.depth = 8;
        s.palette = {10, 20, 30};
        s.rows = {{0, 0}};
        cases.push_back({"palette 8", s, {0xFF0A141E, 0xFF0A141E}});
    }
    for (const Case& c : cases) {
        std::string png = pngbuild::write(c.spec);
        // The writer returns an empty string when libpng reports an error, so a bad Spec fails
        // here and is not mistaken for a decoder fault.
        ASSERT_FALSE(png.empty()) << c.name;
        ASSERT_EQ(decode(png), 1) << c.name;
        EXPECT_EQ(gfx2d_png_w, c.spec.w) << c.name;
        EXPECT_EQ(gfx2d_png_h, c.spec.h) << c.name;
        EXPECT_EQ(gfx2d_png_pixels, c.want) << c.name;
    }
}

TEST_F(Images, EveryRowFilter) {
    const int w = 23, h = 17;
    std::vector<uint32_t> px((size_t)(w * h));
    rnd_seed(77);
    // Two pixels in three are noise and the third follows a steady ramp, so the filters meet both
    // rough and smooth data. The shift binds tighter than the xor. The order of the two rnd_next
    // calls is unspecified, which does no harm because the result is compared with px itself.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = i % 3 ? (uint32_t)rnd_next() << 1 ^ (uint32_t)rnd_next() : 0xFF000000u | (uint32_t)(i * 0x010203);
    // The values are libpng masks: a single filter restricts the writer to that one, while
    // PNG_ALL_FILTERS lets it choose row by row.
    for (int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS}) {
        ASSERT_EQ(decode(pngbuild::rgba(w, h, px, filter)), 1) << filter;
        EXPECT_EQ(gfx2d_png_pixels, px) << filter;
    }
    // Grey at 8 bits has a pixel distance of one byte.
    pngbuild::Spec s;
    s.w = 9;
    s.h = 5;
    s.color_type = PNG_COLOR_TYPE_GRAY;
    s.filter = PNG_FILTER_PAETH;
    std::vector<uint32_t> want;
    for (int y = 0; y < s.h; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < s.w; ++x) {
            // The cast wraps on purpose, giving jumps between neighbours: x 8, y 4 makes 692,
            // stored as 180.
            uint8_t v = (uint8_t)(x * 37 + y * 91 + x * y);
            row.push_back(v);
            // Multiplying by 0x010101 copies the grey value into red, green and blue.
            want.push_back(0xFF000000u | v * 0x010101u);
        }
        s.rows.push_back(row);
    }
    ASSERT_EQ(decode(pngbuild::write(s)), 1);
    EXPECT_EQ(gfx2d_png_pixels, want);
}

TEST_F(Images, SignatureAndFailures) {
    std::string png = pngbuild::rgba(1, 1, {0xFF112233});
    std::string odd = png;
    odd[2] = 'X';
    EXPECT_EQ(decode(odd), 1) << "only the first two signature bytes are examined";
    std::string bad = png;
    // A PNG starts with 0x89, so this breaks the first of the two bytes that are examined.
    bad[0] = 0x88;
    EXPECT_EQ(decode(bad), 0);
    // The decode just before succeeded with a 1x1 image, so these checks also prove that a refusal
    // clears the old result instead of leaving it for the caller.
    EXPECT_EQ(gfx2d_png_w, 0);
    EXPECT_TRUE(gfx2d_png_pixels.empty());
    EXPECT_EQ(decode(png.substr(0, 7)), 0);
    // The signature, chunk length, type and 13 header bytes take 29 bytes, so the cut at 30 leaves
    // a full header and nothing after it but one CRC byte.
    EXPECT_EQ(decode(png.substr(0, 30)), 0) << "no image data";
    EXPECT_EQ(gfx2d_png_decode("/no/such.png"), 0);
    EXPECT_EQ(gfx2d_png_decode(save("empty.png", "").c_str()), 0);

    // A width whose pixels would not fit a 32-bit size is refused before anything is allocated.
    std::string huge = png;
    // The width is big-endian at bytes 16 to 19. With the old low bytes 0 and 1 it becomes
    // 0x7FFF0001, and four bytes per pixel no longer fit in 32 bits.
    huge[16] = 0x7F;
    huge[17] = (char)0xFF;
    EXPECT_EQ(decode(huge), 0);
}

TEST_F(Images, SlotsAndDrawing) {
    // Row by row: opaque red, fully transparent white, then half-transparent white and opaque
    // green.
    std::string p = save("a.png", pngbuild::rgba(2, 2, {0xFFFF0000, 0x00FFFFFF, 0x80FFFFFF, 0xFF00FF00}));
    int slot = gfx2d_image_load(p.c_str());
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(gfx2d_image_width(slot), 2);
    EXPECT_EQ(gfx2d_image_height(slot), 2);
    gfx2d_cls(0x000040);
    // Images draw in frame coordinates: the camera does not apply.
    gfx2d_camera(50, 50);
    gfx2d_image_draw(slot, 10, 10);
    gfx2d_camera(0, 0);
    EXPECT_EQ(gfx2d_pget(10, 10), 0xFF0000u);
    EXPECT_EQ(gfx2d_pget(11, 10), 0x000040u) << "alpha 0 is skipped";
    // Blending is (source * alpha + frame * (255 - alpha)) / 255, rounded down. Over 0x000040, red
    // and green give 128, and blue gives (32640 + 8128) / 255 = 159.
    EXPECT_EQ(gfx2d_pget(10, 11), (0x80u * 255 / 255) << 16 | (0x80u * 255 / 255) << 8 | (255 * 128 + 0x40 * 127) / 255);
    // The return value follows the pixel's alpha, even where the position lies off the frame.
    EXPECT_EQ(gfx2d_pset_argb(-1, 0, 0xFFFFFFFF), 255);
    EXPECT_EQ(gfx2d_pset_argb(5, 5, 0x00FFFFFF), 0);
    // The other three image pixels would land in column 320 or row 240, so this draw also
    // exercises clipping.
    gfx2d_image_draw(slot, 319, 239);
    EXPECT_EQ(gfx2d_pget(319, 239), 0xFF0000u);
    gfx2d_image_draw(7, 0, 0);  // invalid slot: nothing

    gfx2d_cls(0);
    // Doubling 2x2 to 4x4 makes a 2x2 block of each source pixel: (1,1) is still red, (3,3) is
    // green, and (3,0) comes from the transparent pixel and keeps the cleared frame.
    gfx2d_image_draw_scaled(slot, 0, 0, 4, 4);
    EXPECT_EQ(gfx2d_pget(1, 1), 0xFF0000u);
    EXPECT_EQ(gfx2d_pget(3, 3), 0x00FF00u);
    EXPECT_EQ(gfx2d_pget(3, 0), 0u);
    gfx2d_cls(0);
    // A zero width must draw nothing.
    gfx2d_image_draw_scaled(slot, 0, 0, 0, 4);
    EXPECT_EQ(gfx2d_pget(0, 0), 0u);

    // The 33rd image is refused; a failed load leaves the slots as they were.
    EXPECT_EQ(gfx2d_image_load("/no/such.png"), -1);
    // Slot 0 is already taken, so 31 more loads fill the table. Loading the same path again takes
    // a new slot; it isn't shared.
    for (int i = 1; i < 32; ++i) ASSERT_EQ(gfx2d_image_load(p.c_str()), i);
    EXPECT_EQ(gfx2d_image_load(p.c_str()), -1);
    EXPECT_EQ(gfx2d_image_count(), 32);
}

TEST_F(Images, NineSlice) {
    struct Case {
        int t, T, S, b, want;
    } cases[] = {{5, 100, 32, 6, 5},   {97, 100, 32, 6, 29}, {50, 100, 32, 6, 16},
                 {6, 100, 32, 6, 6},   {93, 100, 32, 6, 25}, {3, 10, 20, 5, 6},
                 {3, 0, 20, 1, 60},    {4, 8, 8, 3, 4}};
    // Maps offset t in a target of length T to a source of length S with border b. Borders copy
    // one to one: 97 of 100 is 3 from the end, so 32 - 3 = 29. The middle is scaled: 50 gives 6 +
    // 44 * 20 / 88 = 16. A target with no room between its borders is scaled as a whole, 3 * 20 /
    // 10 = 6, and a length of 0 divides as if it were 1, giving 60.
    for (const Case& c : cases) EXPECT_EQ(gfx2d_nine_map(c.t, c.T, c.S, c.b), c.want) << c.t << " " << c.T;

    // A 6x6 frame: a 2-pixel red border round a green centre, drawn as 20x10 with border 2.
    std::vector<uint32_t> px(36);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) px[(size_t)(y * 6 + x)] = (x < 2 || x > 3 || y < 2 || y > 3) ? 0xFFFF0000 : 0xFF00FF00;
    px[0] = 0xFF0000FF;  // the top-left corner pixel stays in the corner
    int slot = gfx2d_image_load(save("nine.png", pngbuild::rgba(6, 6, px)).c_str());
    ASSERT_GE(slot, 0);
    // Covers columns 100 to 119 and rows 100 to 109. Columns 100 and 101 are the left border, 118
    // and 119 the right, and the 2-pixel green centre stretches over the 16 between. A plain
    // stretch would have spread the blue corner pixel to column 101 as well.
    gfx2d_image_draw_nine(slot, 100, 100, 20, 10, 2);
    EXPECT_EQ(gfx2d_pget(100, 100), 0x0000FFu);
    EXPECT_EQ(gfx2d_pget(101, 100), 0xFF0000u);
    EXPECT_EQ(gfx2d_pget(119, 109), 0xFF0000u);
    for (int x = 102; x < 118; ++x) EXPECT_EQ(gfx2d_pget(x, 105), 0x00FF00u) << x;
    EXPECT_EQ(gfx2d_pget(101, 105), 0xFF0000u);
    EXPECT_EQ(gfx2d_pget(118, 105), 0xFF0000u);
    EXPECT_EQ(gfx2d_pget(120, 105), 0u);
}

TEST_F(Images, SpritesFromPng) {
    std::vector<uint32_t> px(64, 0xFF336699);
    // Sprite pixels are either opaque or absent. These two values sit on either side of the cut at
    // 128.
    px[1] = 0x7F112233;
    px[2] = 0x80112233;
    std::string p = save("s.png", pngbuild::rgba(8, 8, px));
    ASSERT_EQ(gfx2d_sprite_load_png(p.c_str()), 0);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 0, 0), 0xFF336699u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 1, 0), 0u) << "alpha 127";
    EXPECT_EQ(gfx2d_sprite_pixel(0, 2, 0), 0xFF112233u) << "alpha 128";
    // The PNG is 8x8, so column 8 and row 8 are the first reads outside it, and they count as
    // transparent.
    EXPECT_EQ(gfx2d_sprite_pixel(0, 8, 0), 0u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 0, 8), 0u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 7, 7), 0xFF336699u);
    EXPECT_EQ(gfx2d_image_count(), 0) << "a sprite's image takes no slot";

    // Sprites draw through the camera and the blend; transparent pixels leave the frame alone.
    gfx2d_cls(0x000001);
    gfx2d_camera(5, 0);
    gfx2d_sprite_draw(0, 5, 0);
    gfx2d_camera(0, 0);
    EXPECT_EQ(gfx2d_pget(0, 0), 0x336699u);
    EXPECT_EQ(gfx2d_pget(1, 0), 0x000001u);
    EXPECT_EQ(gfx2d_pget(8, 0), 0x000001u);
    gfx2d_cls(0);
    // Eight pixels at scale 3 cover 0 to 23. Columns 3 to 5 come from source pixel 1, which is
    // transparent.
    gfx2d_sprite_draw_scaled(0, 0, 0, 3);
    EXPECT_EQ(gfx2d_pget(23, 23), 0x336699u);
    EXPECT_EQ(gfx2d_pget(3, 0), 0u);
    EXPECT_EQ(gfx2d_pget(24, 0), 0u);
    gfx2d_cls(0);
    // The flip mirrors within a 16-pixel cell, not within the 8-pixel image: source column 0 lands
    // at 15 and column 2 at 13, while column 7 comes from source column 8, which is empty.
    gfx2d_sprite_draw_ex(0, 0, 0, 1, 1, 0xABCDEF);
    EXPECT_EQ(gfx2d_pget(15, 0), 0xABCDEFu) << "flipped and tinted";
    EXPECT_EQ(gfx2d_pget(14, 0), 0u);
    EXPECT_EQ(gfx2d_pget(13, 0), 0xABCDEFu);
    EXPECT_EQ(gfx2d_pget(7, 0), 0u);
    gfx2d_cls(0);
    // Scale 2 without a flip. A tint of 0 means the sprite keeps its own colours.
    gfx2d_sprite_draw_ex(0, 0, 0, 2, 0, 0);
    EXPECT_EQ(gfx2d_pget(1, 1), 0x336699u);
    EXPECT_EQ(gfx2d_pget(2, 0), 0u);
    gfx2d_sprite_draw(5, 0, 0);  // no such sprite
    gfx2d_sprite_draw_scaled(0, 0, 0, 0);

    // Sprite 0 exists already, so this fills the table to its limit of 160.
    for (int i = 1; i < 160; ++i) ASSERT_EQ(gfx2d_sprite_load_png(p.c_str()), i);
    EXPECT_EQ(gfx2d_sprite_load_png(p.c_str()), -1);
    EXPECT_EQ(gfx2d_sprite_load_png("/no/such.png"), -1);
}

TEST_F(Images, TextSpriteSheet) {
    // In sprite rows a character is looked up in the palette and its column is its position in the
    // line, so leading spaces matter. A line starting with s opens a new sprite.
    std::string sheet =
        "# two sprites\n"
        "pal a FF0000\n"
        "pal b 00ff00\n"
        "pal c 0x0000\n"  // not-hex characters are skipped: 0x0000 reads as 00000
        "s\n"
        "ab.abcabcabcabcabcabc\n"
        "\n"
        "  b\r\n"
        "s second, without rows\n";
    std::string p = save("sheet.txt", sheet);
    gfx2d_sprites_load_text(p.c_str());
    ASSERT_EQ(gfx2d_sprite_count(), 2);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 2, 0), 0u) << "no palette entry";
    // Column 5 holds c, which is black. It reads 0xFF000000, which keeps opaque black apart from
    // the 0 of an empty pixel.
    EXPECT_EQ(gfx2d_sprite_pixel(0, 5, 0), 0xFF000000u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 15, 0), 0xFFFF0000u);
    EXPECT_EQ(gfx2d_sprite_pixel(0, 16, 0), 0u) << "columns past 16 are dropped";
    EXPECT_EQ(gfx2d_sprite_pixel(0, 0, 1), 0u) << "an empty line is an empty row";
    // The two leading spaces put b in column 2, and the blank line above still used up row 1.
    EXPECT_EQ(gfx2d_sprite_pixel(0, 2, 2), 0xFF00FF00u);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) ASSERT_EQ(gfx2d_sprite_pixel(1, c, r), 0u);
    // A second sheet appends; an unreadable one drops every sprite.
    gfx2d_sprites_load_text(p.c_str());
    EXPECT_EQ(gfx2d_sprite_count(), 4);
    gfx2d_sprites_load_text("/no/such/sheet.txt");
    EXPECT_EQ(gfx2d_sprite_count(), 0);

    EXPECT_EQ(hex_digit_value('7'), 7);
    EXPECT_EQ(hex_digit_value('f'), 15);
    EXPECT_EQ(hex_digit_value('C'), 12);
    // -1 marks a character that is no digit, since 0 is a valid digit value.
    EXPECT_EQ(hex_digit_value('g'), -1);
}

// The readers take the buffer, its length and an offset. A read that doesn't fit completely gives
// 0, so a caller can't tell it from a stored zero.
TEST(KitBytes, BigEndianReadsStayInBounds) {
    const uint8_t b[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x80};
    EXPECT_EQ(be_u32(b, 6, 0), 0x12345678u);
    EXPECT_EQ(be_u16(b, 6, 4), 0xFF80u);
    EXPECT_EQ(be_s16(b, 6, 4), -128);
    EXPECT_EQ(byte_s8(b, 6, 5), -128);
    // Four bytes from offset 3 would need index 6, one past the last.
    EXPECT_EQ(be_u32(b, 6, 3), 0u) << "past the end";
    EXPECT_EQ(be_u16(b, 6, -1), 0u);
    EXPECT_EQ(tag_eq4(b, 6, 0, "\x12\x34\x56\x78"), 1);
    EXPECT_EQ(tag_eq4(b, 6, 3, "xxxx"), 0);
}

}  // namespace
