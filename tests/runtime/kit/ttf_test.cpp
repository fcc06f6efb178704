// TrueType fonts of the 2D kit: cmap, metrics and outlines of the DejaVu fonts checked against
// FreeType, the rasteriser's coverage, the glyph cache, UTF-8 and text layout with its fallback.
#include "runtime/kit/ttf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/files.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/kit/image.h"
#include "ttf_build.h"

namespace {

// Checks the font code against three references: FreeType on whole DejaVu fonts, coverage worked
// out by hand for tiny fonts built in memory, and screen pixels read back after drawing.
// ttf_rasterize hands its caller a bitmap to delete and leaves the size, position and advance in
// the ttf_bmp_ globals, so these must be read before the next call. Outlines likewise go to one
// shared buffer, which is cleared before each glyph. The fixture resets the fonts and the screen
// before each test, which is why tests can expect their first font in slot 0.
const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";

// The result of the read is dropped here, so a caller has to check for an empty string.
std::string read(const std::string& path) {
    std::string s;
    file_read_all(path, &s);
    return s;
}

int load_str(const std::string& bytes) { return gfx2d_font_load_bytes((const uint8_t*)bytes.data(), (int32_t)bytes.size()); }

// Takes the dimensions from the globals of the latest ttf_rasterize, so bm must be that call's
// bitmap. The caller still owns it.
std::vector<std::vector<int>> coverage(const uint8_t* bm) {
    std::vector<std::vector<int>> rows((size_t)ttf_bmp_h);
    for (int y = 0; y < ttf_bmp_h; ++y)
        for (int x = 0; x < ttf_bmp_w; ++x) rows[(size_t)y].push_back(bm[y * ttf_bmp_w + x]);
    return rows;
}

struct Fonts : ::testing::Test {
    void SetUp() override {
        ttf_reset();
        gfx2d_cls(0);
    }
};

// Owns a FreeType library and one face. The face stays null when the file cannot be opened, so
// tests check it before use, and it is released before the library it belongs to.
struct FreeType {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const std::string& path) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path.c_str(), 0, &face);
    }
    ~FreeType() {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
};

TEST_F(Fonts, DejaVuMatchesFreeType) {
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-BoldItalic.ttf", "DejaVuSansMono.ttf"}) {
        SCOPED_TRACE(name);
        FreeType ft(dejavu + name);
        ASSERT_TRUE(ft.face);
        int slot = gfx2d_font_load((dejavu + name).c_str());
        ASSERT_GE(slot, 0);
        EXPECT_EQ(ttf_units_per_em(slot), ft.face->units_per_EM);

        FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE);
        int mismatched = 0;
        // Covers the basic plane and the first supplementary one. Mismatches are counted rather
        // than asserted one by one, so a broken map gives one failure instead of thousands.
        for (int cp = 0; cp < 0x20000; ++cp)
            if (ttf_glyph_index(slot, cp) != (int)FT_Get_Char_Index(ft.face, (FT_ULong)cp)) ++mismatched;
        EXPECT_EQ(mismatched, 0);

        int bad_advance = 0, bad_outline = 0, composites = 0;
        for (int g = 0; g < ft.face->num_glyphs; ++g) {
            // NO_RECURSE keeps a composite glyph recognisable as such. It has to be counted before
            // the second load, which replaces the glyph slot with the flattened outline in font
            // units.
            ASSERT_EQ(FT_Load_Glyph(ft.face, (FT_UInt)g, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
            composites += ft.face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
            ASSERT_EQ(FT_Load_Glyph(ft.face, (FT_UInt)g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            if (ttf_advance(slot, g) != ft.face->glyph->metrics.horiAdvance) ++bad_advance;
            const FT_Outline& o = ft.face->glyph->outline;
            ttf_outline_clear();
            // 65536 is 1.0 in 16.16, so this identity transform leaves the points in font units,
            // as in FreeType's unscaled outline.
            ttf_outline(slot, g, 65536, 0, 0, 65536, 0, 0, 0);
            // Differing counts make same false, which stops both loops below before they read a
            // point or contour that one side lacks.
            bool same = ttf_point_count() == o.n_points && ttf_contour_count() == o.n_contours;
            // ttf_contour_end is one past the last point, while FreeType stores the last point
            // itself: 4 against 3 for a four-point contour.
            for (int c = 0; same && c < o.n_contours; ++c) same = ttf_contour_end(c) == o.contours[c] + 1;
            for (int i = 0; same && i < o.n_points; ++i) {
                int64_t x, y;
                int32_t on;
                // Coordinates come back in 16.16, and adding 32768 before the shift rounds them to
                // the nearest unit. Bit 0 of a FreeType tag marks an on-curve point.
                ttf_point_get(i, &x, &y, &on);
                // Scaled components may round differently by one unit.
                same = std::abs(((x + 32768) >> 16) - o.points[i].x) <= 1 &&
                       std::abs(((y + 32768) >> 16) - o.points[i].y) <= 1 && on == (o.tags[i] & 1);
            }
            if (!same) ++bad_outline;
        }
        EXPECT_EQ(bad_advance, 0);
        EXPECT_EQ(bad_outline, 0);
        // Makes sure the fonts really contain composites; without them the outline comparison
        // would say nothing about components.
        EXPECT_GT(composites, 100);
    }
}

// Coverage scaled to 0..255 against FreeType's exact-area anti-aliasing of the same outlines.
TEST_F(Fonts, RasterisedGlyphsMatchFreeTypeCoverage) {
    FreeType ft(dejavu + "DejaVuSans.ttf");
    int slot = gfx2d_font_load((dejavu + "DejaVuSans.ttf").c_str());
    ASSERT_GE(slot, 0);
    for (int px : {12, 24, 61}) {
        FT_Set_Pixel_Sizes(ft.face, 0, (FT_UInt)px);
        for (int cp : {(int)'A', (int)'g', (int)'Q', (int)'@', (int)'&', 0xE9, 0xDF, 0x416, (int)'8'}) {
            SCOPED_TRACE(std::to_string(px) + " px, U+" + std::to_string(cp));
            int g = ttf_glyph_index(slot, cp);
            ASSERT_GT(g, 0);
            uint8_t* bm = ttf_rasterize(slot, g, px);
            ASSERT_TRUE(bm);
            // Hinting is off because it would move FreeType's outline away from the plainly scaled
            // one.
            ASSERT_EQ(FT_Load_Glyph(ft.face, (FT_UInt)g, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
            const FT_Bitmap& fb = ft.face->glyph->bitmap;
            EXPECT_NEAR(ttf_bmp_w, (int)fb.width, 1);
            EXPECT_NEAR(ttf_bmp_h, (int)fb.rows, 1);
            EXPECT_NEAR(ttf_bmp_left, ft.face->glyph->bitmap_left, 1);
            EXPECT_NEAR(ttf_bmp_top, ft.face->glyph->bitmap_top, 1);
            // linearHoriAdvance is in 16.16 pixels here, so adding 32768 rounds to the nearest
            // whole pixel.
            EXPECT_EQ(ttf_bmp_advance, (int)((ft.face->glyph->linearHoriAdvance + 32768) >> 16));
            int64_t ours = 0, theirs = 0, far_off = 0;
            for (int y = 0; y < ttf_bmp_h; ++y)
                for (int x = 0; x < ttf_bmp_w; ++x) {
                    // Full coverage is 240 in our bitmaps and 255 in FreeType's: 120 becomes 127.
                    int v = bm[y * ttf_bmp_w + x] * 255 / 240;
                    ours += v;
                    // The two bitmaps may start a pixel apart, so positions are compared relative
                    // to the glyph origin. Tops count upwards: with our top at 25 and FreeType's
                    // at 24, our row 0 becomes row -1 there and is compared with 0.
                    int fx = x + ttf_bmp_left - ft.face->glyph->bitmap_left;
                    int fy = y - ttf_bmp_top + ft.face->glyph->bitmap_top;
                    int w = fx >= 0 && fy >= 0 && fx < (int)fb.width && fy < (int)fb.rows ? fb.buffer[fy * fb.pitch + fx] : 0;
                    if (std::abs(v - w) > 72) ++far_off;
                }
            // Summed in a loop of its own, because the loop above would miss FreeType pixels
            // outside our bitmap.
            for (unsigned y = 0; y < fb.rows; ++y)
                for (unsigned x = 0; x < fb.width; ++x) theirs += fb.buffer[y * fb.pitch + x];
            // Total ink may differ by 4 percent plus one full pixel.
            EXPECT_NEAR((double)ours, (double)theirs, theirs * 0.04 + 255);
            // Lets about one pixel in fifty differ strongly, plus one: a 10 by 12 bitmap may have
            // 3.
            EXPECT_LE(far_off, ttf_bmp_w * ttf_bmp_h / 50 + 1);
            delete[] bm;
        }
    }
}

// DejaVu Sans "l" is the box (193, 0)-(377, 1556) of a 2048-unit em: at 32 px it spans
// x 3.015625..5.890625 and y 0..24.3125 exactly.
TEST_F(Fonts, DejaVuLetterCoverageAtKnownPixels) {
    int slot = gfx2d_font_load((dejavu + "DejaVuSans.ttf").c_str());
    ASSERT_EQ(slot, 0);
    uint8_t* bm = ttf_rasterize(slot, ttf_glyph_index(slot, 'l'), 32);
    ASSERT_TRUE(bm);
    // Columns 3, 4 and 5 are touched by 3.015625..5.890625, and 24.3125 rows round up to 25.
    EXPECT_EQ(ttf_bmp_w, 3);
    EXPECT_EQ(ttf_bmp_h, 25);
    EXPECT_EQ(ttf_bmp_left, 3);
    EXPECT_EQ(ttf_bmp_top, 25);
    EXPECT_EQ(ttf_bmp_advance, 9);  // 569 / 64 = 8.89
    // The values fit four sub-rows of at most 60 each, cut to whole numbers. The left column is
    // covered by 0.984375, giving 59 a sub-row and 236 in all; the right one by 0.890625, giving
    // 53 and 212.
    std::vector<std::vector<int>> want(25, {236, 240, 212});
    want[0] = {59, 60, 53};  // only the lowest sub-row of the top pixel row lies below 24.3125
    EXPECT_EQ(coverage(bm), want);
    delete[] bm;
    // Drawn at (100, 50): baseline 50 + 30, so the bitmap's top-left lands at (103, 55).
    gfx2d_cls(0x000000);
    // Returns the pen position after the text: 100 plus the advance of 9.
    EXPECT_EQ(gfx2d_font_draw(slot, 100, 50, "l", 0xFFFFFF, 32), 109);
    // White on black makes each channel equal the coverage: 0xEC is 236, 0xF0 is 240, 0xD4 is 212
    // and 0x3C is 60.
    EXPECT_EQ(gfx2d_pget(103, 60), 0xECECECu);
    EXPECT_EQ(gfx2d_pget(104, 60), 0xF0F0F0u);
    EXPECT_EQ(gfx2d_pget(105, 79), 0xD4D4D4u);
    EXPECT_EQ(gfx2d_pget(104, 55), 0x3C3C3Cu);
    // This and the next three pixels lie just outside the top, bottom, left and right edges.
    EXPECT_EQ(gfx2d_pget(104, 54), 0u);
    EXPECT_EQ(gfx2d_pget(104, 80), 0u);
    EXPECT_EQ(gfx2d_pget(102, 60), 0u);
    EXPECT_EQ(gfx2d_pget(106, 60), 0u);
}

// A font of upem 1024 whose glyph 1 is the given contours, mapped from "A"; glyph 0 is empty.
std::string one_glyph_font(const std::vector<ttfbuild::Contour>& contours, int advance = 500) {
    ttfbuild::Font f;
    f.upem = 1024;
    f.glyphs = {"", ttfbuild::simple_glyph(contours)};
    f.advances = {300, advance};
    f.cmap = ttfbuild::cmap_table({{3, 1, ttfbuild::cmap_format4({{'A', 1}})}});
    return ttfbuild::build(f);
}

TEST_F(Fonts, SquareGlyphCoverage) {
    using ttfbuild::Pt;
    // At 16 px an em of 1024 units is 64 units a pixel: a square on whole pixels, and one whose
    // sides fall on half pixels.
    int whole = load_str(one_glyph_font({{Pt{64, 64, true}, Pt{64, 320, true}, Pt{320, 320, true}, Pt{320, 64, true}}}));
    int half = load_str(one_glyph_font({{Pt{96, 64, true}, Pt{96, 192, true}, Pt{288, 192, true}, Pt{288, 64, true}}}));
    ASSERT_EQ(whole, 0);
    ASSERT_EQ(half, 1);
    uint8_t* bm = ttf_rasterize(whole, 1, 16);
    ASSERT_TRUE(bm);
    // Units 64 to 320 are pixels 1 to 5, hence 4 by 4 with left 1 and top 5. The advance is 500 /
    // 64 = 7.8, rounded to 8.
    EXPECT_EQ(ttf_bmp_w, 4);
    EXPECT_EQ(ttf_bmp_h, 4);
    EXPECT_EQ(ttf_bmp_left, 1);
    EXPECT_EQ(ttf_bmp_top, 5);
    EXPECT_EQ(ttf_bmp_advance, 8);
    EXPECT_EQ(coverage(bm), std::vector<std::vector<int>>(4, std::vector<int>(4, 240)));
    delete[] bm;
    bm = ttf_rasterize(half, 1, 16);
    ASSERT_TRUE(bm);
    EXPECT_EQ(ttf_bmp_w, 4);
    EXPECT_EQ(ttf_bmp_left, 1);
    // In x the box runs from 96 / 64 = 1.5 to 288 / 64 = 4.5, so the outer columns are half
    // covered, 120 of 240. In y it fills rows 1 to 3 exactly.
    EXPECT_EQ(coverage(bm), (std::vector<std::vector<int>>{{120, 240, 240, 120}, {120, 240, 240, 120}}));
    delete[] bm;
}

TEST_F(Fonts, OffCurveOnlyContourIsTheCurveThroughTheMidpoints) {
    using ttfbuild::Pt;
    // With no on-curve point to start from, the contour has to begin at an implied midpoint, such
    // as (0, 128) between the first two points.
    int slot = load_str(one_glyph_font({{Pt{0, 0, false}, Pt{0, 256, false}, Pt{256, 256, false}, Pt{256, 0, false}}}));
    uint8_t* bm = ttf_rasterize(slot, 1, 16);
    ASSERT_TRUE(bm);
    ASSERT_EQ(ttf_bmp_w, 4);
    ASSERT_EQ(ttf_bmp_h, 4);
    auto c = coverage(bm);
    delete[] bm;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) EXPECT_EQ(c[(size_t)y][(size_t)x], 240);
    // The curve passes through the side midpoints, well inside the corners.
    EXPECT_EQ(c[0][0], c[0][3]);
    EXPECT_EQ(c[0][0], c[3][0]);
    EXPECT_EQ(c[0][0], c[3][3]);
    // A straight-sided square would give 240 here; less than half shows that the curve cuts the
    // corner off.
    EXPECT_LT(c[0][0], 120);
    EXPECT_GT(c[0][1], 150);
    EXPECT_NEAR(c[0][1], c[1][0], 8);
}

TEST_F(Fonts, CompositeGlyphsPlaceAndScaleTheirComponents) {
    using ttfbuild::Pt;
    ttfbuild::Font f;
    std::string square = ttfbuild::simple_glyph({{Pt{0, 0, true}, Pt{0, 100, true}, Pt{100, 100, true}, Pt{100, 0, true}}});
    // Glyph 2: glyph 1 twice, the second 300 units right; glyph 3: glyph 2 at half size, 50 up;
    // glyph 4 refers to itself.
    f.glyphs = {"", square,
                ttfbuild::composite_glyph(ttfbuild::component(1, 0, 0, true) + ttfbuild::component(1, 300, 0, false)),
                ttfbuild::composite_glyph(ttfbuild::component(2, 0, 50, false, 0x2000)),
                ttfbuild::composite_glyph(ttfbuild::component(4, 10, 0, false))};
    f.advances = {100, 100, 100, 100, 100};
    f.cmap = ttfbuild::cmap_table({{3, 1, ttfbuild::cmap_format4({{'A', 1}})}});
    int slot = load_str(ttfbuild::build(f));
    ASSERT_GE(slot, 0);
    // Reads whichever outline is currently in the shared buffer. The shift drops the fraction,
    // which loses nothing here since all expected positions are whole units.
    auto points = [] {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (int i = 0; i < ttf_point_count(); ++i) {
            int64_t x, y;
            ttf_point_get(i, &x, &y, nullptr);
            out.push_back({x >> 16, y >> 16});
        }
        return out;
    };
    ttf_outline_clear();
    ttf_outline(slot, 2, 65536, 0, 0, 65536, 0, 0, 0);
    EXPECT_EQ(ttf_contour_count(), 2);
    // Two contours of four points, so the second ends at 8.
    EXPECT_EQ(ttf_contour_end(1), 8);
    // Point 6 is the third corner of the second square: (100, 100) moved right by 300.
    EXPECT_EQ(points()[6], (std::pair<int64_t, int64_t>{400, 100}));
    ttf_outline_clear();
    ttf_outline(slot, 3, 65536, 0, 0, 65536, 0, 0, 0);
    ASSERT_EQ(ttf_point_count(), 8);
    // The half scale applies to the component's points, not to its own offset.
    EXPECT_EQ(points()[6], (std::pair<int64_t, int64_t>{200, 100}));
    // Had the offset been scaled as well, this would be (0, 25).
    EXPECT_EQ(points()[0], (std::pair<int64_t, int64_t>{0, 50}));
    ttf_outline_clear();
    ttf_outline(slot, 4, 65536, 0, 0, 65536, 0, 0, 0);
    EXPECT_EQ(ttf_point_count(), 0) << "a component loop ends at the depth limit";
}

TEST_F(Fonts, CharacterMapsAndTheirChoice) {
    using ttfbuild::CmapSub;
    // A format 0 subtable: a 6-byte header, then one glyph byte for each of 256 codes.
    std::string fmt0(262, '\0');
    fmt0[1] = 0;
    // The length 262 is 0x0106: the cast keeps the low byte 6, and the high byte 1 goes in front
    // of it at index 2.
    fmt0[3] = (char)262;
    fmt0[2] = 1;
    fmt0[6 + 'B'] = 3;
    std::string fmt6;
    // A format 6 subtable of 14 bytes: two codes from 0x400 on, mapped to glyphs 2 and 4. So 0x401
    // gives 4, and 0x402 is just past the range.
    ttfbuild::u16(fmt6, 6);
    ttfbuild::u16(fmt6, 14);
    ttfbuild::u16(fmt6, 0);
    ttfbuild::u16(fmt6, 0x400);
    ttfbuild::u16(fmt6, 2);
    ttfbuild::u16(fmt6, 2);
    ttfbuild::u16(fmt6, 4);
    // The expected format shows which subtable was chosen. It is -1 when none is usable, as when
    // platform 1 is the only one, and 'A' then gives glyph 0.
    struct Case {
        std::vector<CmapSub> subs;
        int format;
        int cp, glyph;
    } cases[] = {
        // Platform 3 encoding 1 listed first, encoding 10 still wins.
        {{{3, 1, ttfbuild::cmap_format4({{'A', 1}})}, {3, 10, ttfbuild::cmap_format12({{'A', 2}, {0x1F600, 4}})}}, 12, 'A', 2},
        {{{3, 1, ttfbuild::cmap_format4({{'A', 1}})}, {3, 10, ttfbuild::cmap_format12({{'A', 2}, {0x1F600, 4}})}}, 12, 0x1F600, 4},
        {{{3, 1, ttfbuild::cmap_format4({{'A', 1}, {0x2603, 3}})}}, 4, 0x2603, 3},
        {{{3, 1, ttfbuild::cmap_format4({{'A', 1}})}}, 4, 'B', 0},
        {{{1, 0, ttfbuild::cmap_format4({{'A', 1}})}, {0, 3, fmt0}}, 0, 'B', 3},
        {{{0, 3, fmt6}}, 6, 0x401, 4},
        {{{0, 3, fmt6}}, 6, 0x402, 0},
        {{{1, 0, ttfbuild::cmap_format4({{'A', 1}})}}, -1, 'A', 0},
    };
    for (const Case& c : cases) {
        // Each case needs the reset, as its font is expected in slot 0.
        ttf_reset();
        ttfbuild::Font f;
        f.glyphs = {"", "", "", "", ""};
        f.advances = {100};
        f.cmap = ttfbuild::cmap_table(c.subs);
        int slot = load_str(ttfbuild::build(f));
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(ttf_cmap_format(slot), c.format) << c.cp;
        EXPECT_EQ(ttf_glyph_index(slot, c.cp), c.glyph) << c.cp;
        EXPECT_EQ(ttf_advance(slot, 4), 100) << "glyphs past the metrics use the last one";
    }
}

TEST_F(Fonts, LoadingRules) {
    std::string sans = read(dejavu + "DejaVuSans.ttf");
    ASSERT_FALSE(sans.empty());
    int plain = load_str(sans);
    // The wrapped copy must behave like the plain font, which requires the loader to follow the
    // collection's offset to its first font.
    int ttc = load_str(ttfbuild::as_collection(sans));
    ASSERT_GE(plain, 0);
    ASSERT_GE(ttc, 0);
    for (int cp : {(int)'A', (int)'z', 0xE9, 0x416})
        EXPECT_EQ(ttf_glyph_index(ttc, cp), ttf_glyph_index(plain, cp));
    EXPECT_EQ(gfx2d_font_width(ttc, "Tavrin", 20), gfx2d_font_width(plain, "Tavrin", 20));

    // Without a character map the font still loads, and every character is glyph 0.
    using ttfbuild::Pt;
    ttfbuild::Font f;
    f.upem = 1024;
    // At 16 px this box covers columns 1 to 3 and the ten rows above the baseline, so the pixel
    // (2, 5) checked below is well inside.
    f.glyphs = {ttfbuild::simple_glyph({{Pt{64, 0, true}, Pt{64, 640, true}, Pt{256, 640, true}, Pt{256, 0, true}}})};
    f.advances = {500};
    f.has_cmap = false;
    int nomap = load_str(ttfbuild::build(f));
    ASSERT_GE(nomap, 0);
    EXPECT_EQ(ttf_glyph_index(nomap, 'A'), 0);
    gfx2d_font_draw(nomap, 0, 0, "x", 0xFFFFFF, 16);
    EXPECT_EQ(gfx2d_pget(2, 5), 0xF0F0F0u) << "glyph 0 drawn (full coverage is 240 of 255)";

    EXPECT_EQ(gfx2d_font_load("/no/such/font.ttf"), -1);
    while (gfx2d_font_count() < 8) ASSERT_GE(load_str(sans), 0);
    EXPECT_EQ(load_str(sans), -1) << "a ninth font";
    // All eight slots are taken, so loading from a file must fail just as loading from bytes does.
    EXPECT_EQ(gfx2d_font_load((dejavu + "DejaVuSans.ttf").c_str()), -1);
}

TEST_F(Fonts, Utf8Decoding) {
    struct Case {
        // Some literals are split because a hex escape takes in every hex digit after it: "\xFFA"
        // would be one escape, not a byte and a letter.
        const char* text;
        std::vector<int> cps;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF" "A", {0xFFFD, 'A'}},
        {"\xE2" "A", {0xFFFD, 'A'}},
        {"\xE2\x82", {0xFFFD}},
        {"\x80\xBF", {0xFFFD, 0xFFFD}},
        {"\xC0\x80", {0}},  // overlong forms pass through as decoded
        {"\xED\xA0\x80", {0xD800}},
        {"\xF7\xBF\xBF\xBF", {0x1FFFFF}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        // strlen is enough even for the C0 80 case, which decodes to 0 but contains no zero byte.
        int len = (int)strlen(c.text);
        for (int pos = 0; pos < len;) {
            // utf8_next leaves the position after the character in utf8_pos. A broken sequence
            // gives one U+FFFD and does not swallow the byte after it: E2 followed by 'A' gives
            // U+FFFD, then 'A'.
            got.push_back(utf8_next(c.text, pos));
            pos = utf8_pos;
        }
        EXPECT_EQ(got, c.cps) << c.text;
    }
}

TEST_F(Fonts, TextLayoutAndTheGlyphCache) {
    int slot = gfx2d_font_load((dejavu + "DejaVuSans.ttf").c_str());
    ASSERT_EQ(slot, 0);
    const int px = 20;
    int lh = gfx2d_font_line_height(slot, px);
    // Ascent 1901 plus descent 483 is 2384 units. The scale is 20 * 65536 / 2048 = 640, and 2384 *
    // 640 / 65536 = 23.28 rounds to 23.
    EXPECT_EQ(lh, (int)(((int64_t)(1901 + 483) * ((px * 65536) / 2048) + 32768) >> 16));
    int wa = gfx2d_font_width(slot, "A", px), wab = gfx2d_font_width(slot, "AB", px);
    EXPECT_GT(wa, 0);
    // The width is that of the widest line, whether it comes first or last.
    EXPECT_EQ(gfx2d_font_width(slot, "AB\nC", px), wab);
    EXPECT_EQ(gfx2d_font_width(slot, "C\nAB", px), wab);
    EXPECT_EQ(gfx2d_font_width(slot, "", px), 0);
    // A size of 0 or an invalid slot measures as 0 rather than failing.
    EXPECT_EQ(gfx2d_font_width(slot, "A", 0), 0);
    EXPECT_EQ(gfx2d_font_width(-1, "A", px), 0);

    // A space moves the pen without drawing.
    EXPECT_EQ(gfx2d_font_draw(slot, 10, 10, " ", 0xFFFFFF, px), 10 + gfx2d_font_width(slot, " ", px));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(gfx2d_pget(x, y), 0u);
    // A line feed starts the second line at x, one line advance lower: the same picture shifted.
    gfx2d_font_draw(slot, 30, 40, "H", 0xFFFFFF, px);
    // The first set is stored already moved down by one line height, so the two sets can be
    // compared directly.
    std::set<std::pair<int, int>> one, two;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (gfx2d_pget(x, y)) one.insert({x, y + lh});
    gfx2d_cls(0);
    // The two wa terms cancel, leaving 30 plus the width of "H": the returned pen belongs to the
    // last line only.
    EXPECT_EQ(gfx2d_font_draw(slot, 30, 40, "\nH", 0xFFFFFF, px), 30 + wa + gfx2d_font_width(slot, "H", px) - wa);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (gfx2d_pget(x, y)) two.insert({x, y});
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, two);

    // A bad byte draws the replacement glyph, and the next byte is read normally.
    gfx2d_cls(0);
    int after = gfx2d_font_draw(slot, 0, 0, "\xFF" "A", 0xFFFFFF, px);
    // EF BF BD is U+FFFD itself, so a bad byte must advance exactly as far as the replacement
    // character.
    EXPECT_EQ(after, gfx2d_font_width(slot, "\xEF\xBF\xBD" "A", px));
    EXPECT_EQ(gfx2d_font_width(slot, "\xE2" "A", px), after);

    // The cache returns the same entry for the same glyph, and its hash is the documented one.
    EXPECT_EQ(ttf_cache_hash('A', 20), (int)((('A' * 433) ^ (20 << 8)) & 511));
    int e = ttf_cache_get(slot, 'A', px);
    // The bitmap belongs to the cache, so unlike one from ttf_rasterize it is not deleted here.
    const uint8_t* bm = ttf_cache_entry(e).bitmap;
    EXPECT_TRUE(bm);
    EXPECT_EQ(ttf_cache_get(slot, 'A', px), e);
    // The same pointer shows that the glyph was not rasterised again.
    EXPECT_EQ(ttf_cache_entry(e).bitmap, bm);
    EXPECT_EQ(ttf_cache_entry(e).cp, 'A');
    // A space gets an entry too, with no bitmap.
    EXPECT_EQ(ttf_cache_entry(ttf_cache_get(slot, ' ', px)).bitmap, nullptr);
}

TEST_F(Fonts, HugeGlyphsOnlyAdvance) {
    using ttfbuild::Pt;
    int slot = load_str(one_glyph_font({{Pt{0, 0, true}, Pt{0, 2000, true}, Pt{300, 2000, true}, Pt{300, 0, true}}}, 400));
    // 2000 units at 600 px are 2000 * 600 / 1024 = 1171 pixels. With the 976 pixels further down,
    // this brackets the size limit.
    ASSERT_EQ(ttf_rasterize(slot, 1, 600), nullptr) << "1171 pixels tall";
    // The advance is set even though no bitmap is returned: 400 * 600 / 1024 = 234. Drawing from x
    // = 5 therefore ends at 239.
    EXPECT_EQ(ttf_bmp_advance, 234);
    EXPECT_EQ(gfx2d_font_draw(slot, 5, 0, "A", 0xFFFFFF, 600), 239);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(gfx2d_pget(x, y), 0u);
    uint8_t* bm = ttf_rasterize(slot, 1, 500);
    EXPECT_NE(bm, nullptr) << "976 pixels is still drawn";
    delete[] bm;
}

TEST_F(Fonts, BitmapFallbackWithoutAFont) {
    int slot = gfx2d_font_load("/no/such/font.ttf");
    ASSERT_EQ(slot, -1);
    // An invalid slot switches to the built-in bitmap letters instead of drawing nothing.
    gfx2d_text(slot, 0, 0, "II", 0xFFFFFF, 16);
    // "I" at scale 2: the top bar is columns 1..3, 2 pixels each; the second glyph 12 pixels on.
    for (int x : {2, 7, 14, 19}) EXPECT_EQ(gfx2d_pget(x, 0), 0xFFFFFFu) << x;
    // These are the columns directly beside each bar: 2..7 for the first letter and 14..19 for the
    // second.
    for (int x : {1, 8, 13, 20}) EXPECT_EQ(gfx2d_pget(x, 0), 0u) << x;
    EXPECT_EQ(gfx2d_text_height(slot, 16), 14);
    // The scale does not drop below 1, so the height stays at 7 rows even at 4 px.
    EXPECT_EQ(gfx2d_text_height(slot, 4), 7);
    // Three letters of 12 pixels each.
    EXPECT_EQ(gfx2d_text_width(slot, "abc", 16), 36);
    int real = gfx2d_font_load((dejavu + "DejaVuSans.ttf").c_str());
    ASSERT_EQ(real, 0);
    // Once a font is loaded, the same calls must give the font's own measurements.
    EXPECT_EQ(gfx2d_text_height(real, 16), gfx2d_font_line_height(real, 16));
    EXPECT_EQ(gfx2d_text_width(real, "abc", 16), gfx2d_font_width(real, "abc", 16));
    EXPECT_EQ(gfx2d_text_height(1, 16), 14) << "slot 1 was never loaded";
}

}  // namespace
