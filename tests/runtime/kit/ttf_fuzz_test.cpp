// Damaged font files: refused where a required table is broken, and never read out of bounds
// when glyph data, loca, cmap or metrics are corrupt.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/kit/ttf.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"
#include "ttf_build.h"

namespace {

// Feeds damaged fonts to the loader and checks that it refuses them, or that drawing and
// rasterising what it accepts comes back, in one test within a time limit. The damaged bytes come
// from a real DejaVu font, from glyph records built in memory and from stored files. For the real
// font, table positions are looked up in the intact bytes and then overwritten in a copy. Loaded
// fonts are shared state, so ttf_reset runs before each damaged load. No pixel is compared here; a
// bad read shows up only as a crash or a memory checker's report.
const std::string sans_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The cast to uint8_t comes before widening because plain char may be signed, and a byte from 0x80
// up would otherwise spread ones into the higher bits.
uint32_t rd32(const std::string& s, size_t at) {
    return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
           (uint8_t)s[at + 3];
}
uint32_t rd16(const std::string& s, size_t at) { return (uint32_t)(uint8_t)s[at] << 8 | (uint8_t)s[at + 1]; }
void wr32(std::string& s, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + (size_t)k] = (char)(v >> (24 - 8 * k));
}
void wr16(std::string& s, size_t at, uint32_t v) {
    s[at] = (char)(v >> 8);
    s[at + 1] = (char)v;
}

// rec is the position of the directory record itself, so tests can overwrite its tag, offset (rec
// + 8) or length (rec + 12).
struct Table {
    size_t rec, off, len;
};
// Walks the 16-byte records after the 12-byte header. An absent tag gives all zeros, which would
// point at the file header, so callers ask only for tables they know the font has.
Table table(const std::string& f, const char* tag) {
    uint32_t n = rd16(f, 4);
    for (uint32_t i = 0; i < n; ++i) {
        size_t rec = 12 + 16 * i;
        if (f.compare(rec, 4, tag) == 0) return Table{rec, rd32(f, rec + 8), rd32(f, rec + 12)};
    }
    return Table{0, 0, 0};
}

int load(const std::string& f) { return gfx2d_font_load_bytes((const uint8_t*)f.data(), (int32_t)f.size()); }

// Draws and measures a line of text and rasterises a spread of glyphs: must not crash.
void exercise(int slot, int glyphs) {
    static const char* text = "Tavrin Vero: \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 0123 @&gQ\nline two";
    for (int px : {9, 17, 40}) {
        gfx2d_font_draw(slot, 3, 4, text, 0xFFFFFF, px);
        gfx2d_font_width(slot, text, px);
    }
    for (int k = 0; k < 24; ++k) {
        // Glyph numbers run up to 7 past the last glyph, and the result may be null, which
        // delete[] accepts.
        uint8_t* bm = ttf_rasterize(slot, rnd_below(glyphs + 8), 8 + rnd_below(48));
        delete[] bm;
    }
}

TEST(FontDamage, BrokenRequiredTablesAreRefused) {
    std::string sans;
    ASSERT_TRUE(file_read_all(sans_path, &sans));
    ttf_reset();
    // The intact font has to load first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_GE(load(sans), 0);

    std::vector<std::pair<const char*, std::string>> cases;
    for (double part : {0.5, 0.1, 0.001}) cases.push_back({"truncated", sans.substr(0, (size_t)(sans.size() * part))});
    // One byte short of the 12-byte file header.
    cases.push_back({"eleven bytes", sans.substr(0, 11)});
    {
        std::string f = sans;
        wr16(f, 4, 0xFFFF);  // more directory records than the file holds
        Table glyf = table(sans, "glyf");
        wr32(f, glyf.rec, 0x41414141);  // and no glyf record among those that exist
        cases.push_back({"directory", f});
    }
    // Each table gives two cases, each from a fresh copy so that it holds a single fault. cmap is
    // not listed because a font without one still loads.
    for (const char* tag : {"head", "maxp", "hhea", "loca", "glyf", "hmtx"}) {
        std::string f = sans;
        Table t = table(sans, tag);
        // Close to the top of the signed 32-bit range: adding a length of 16 or more would
        // overflow an int32_t bounds check.
        wr32(f, t.rec + 8, 0x7FFFFFF0);  // offset past the end
        cases.push_back({tag, f});
        f = sans;
        wr32(f, t.rec + 12, (uint32_t)sans.size());  // length past the end
        cases.push_back({tag, f});
    }
    {
        std::string f = sans;
        wr16(f, table(sans, "maxp").off + 4, 0xFFFF);  // more glyphs than loca holds
        cases.push_back({"glyph count", f});
        f = sans;
        wr16(f, table(sans, "hhea").off + 34, 0);  // no horizontal metrics
        cases.push_back({"metrics count", f});
        f = sans;
        wr16(f, table(sans, "hhea").off + 34, 0xFFFF);  // more metrics than hmtx holds
        cases.push_back({"metrics count", f});
        f = sans;
        wr16(f, table(sans, "head").off + 50, 7);  // unknown loca format
        cases.push_back({"loca format", f});
        f = "ttcf" + sans.substr(4);
        wr32(f, 12, 0x7FFFFFFF);  // collection whose first font lies past the end
        cases.push_back({"collection", f});
    }
    for (const auto& c : cases) {
        // Frees the slots, so that one case cannot affect the next by filling the font list.
        ttf_reset();
        EXPECT_EQ(load(c.second), -1) << c.first;
    }

    // The same through a file, as the game loads fonts.
    tvtest::TmpDir tmp("kit");
    std::string p = tmp / "broken.ttf";
    file_write_atomic(p, sans.substr(0, sans.size() / 3));
    ttf_reset();
    EXPECT_EQ(gfx2d_font_load(p.c_str()), -1);
    EXPECT_EQ(gfx2d_font_count(), 0);
    gfx2d_text(-1, 0, 0, "FALLBACK", 0xFFFFFF, 8);
}

TEST(FontDamage, CorruptGlyphDataIsReadInBounds) {
    std::string sans;
    ASSERT_TRUE(file_read_all(sans_path, &sans));
    // Positions from the intact font hold for every damaged copy, because the directory, head and
    // maxp are never touched. That is also why each copy must still load.
    const Table glyf = table(sans, "glyf"), loca = table(sans, "loca"), cmap = table(sans, "cmap"),
                hmtx = table(sans, "hmtx");
    const int glyphs = (int)rd16(sans, table(sans, "maxp").off + 4);
    const bool long_loca = rd16(sans, table(sans, "head").off + 50) == 1;
    // A glyph's data runs from its own loca entry to the next one. Short entries store half the
    // offset, so 50 means byte 100.
    auto glyph_range = [&](int g, size_t* s, size_t* e) {
        if (long_loca) {
            *s = rd32(sans, loca.off + 4 * (size_t)g);
            *e = rd32(sans, loca.off + 4 * (size_t)g + 4);
        } else {
            *s = 2 * (size_t)rd16(sans, loca.off + 2 * (size_t)g);
            *e = 2 * (size_t)rd16(sans, loca.off + 2 * (size_t)g + 2);
        }
    };
    rnd_seed(2024);
    for (int iter = 0; iter < 120; ++iter) {
        std::string f = sans;
        // Damage a few glyphs' data, the loca entries around them, the character map and metrics.
        std::vector<int> hit;
        for (int k = 0; k < 6; ++k) {
            int g = rnd_below(glyphs);
            hit.push_back(g);
            size_t s, e;
            glyph_range(g, &s, &e);
            // The e > s test skips glyphs without an outline, which also keeps rnd_below from
            // being given 0.
            for (int b = 0; b < 8 && e > s; ++b) f[glyf.off + s + (size_t)rnd_below((int32_t)(e - s))] = (char)rnd_next();
            if (iter % 4 == 0) f[loca.off + (long_loca ? 4 : 2) * (size_t)g + (size_t)rnd_below(4)] = (char)rnd_next();
        }
        if (iter % 3 == 0)
            for (int b = 0; b < 16; ++b) f[cmap.off + (size_t)rnd_below((int32_t)cmap.len)] = (char)rnd_next();
        if (iter % 5 == 0) f[hmtx.off + (size_t)rnd_below((int32_t)hmtx.len)] = (char)rnd_next();
        ttf_reset();
        int slot = load(f);
        ASSERT_GE(slot, 0) << "only glyph data was damaged";
        // The damaged glyphs are rasterised by number, since the random picks in exercise would
        // mostly miss them.
        for (int g : hit)
            for (int px : {7, 33}) delete[] ttf_rasterize(slot, g, px);
        exercise(slot, glyphs);
    }
}

TEST(FontDamage, HostileSyntheticGlyphs) {
    using ttfbuild::Pt;
    rnd_seed(7);
    for (int iter = 0; iter < 200; ++iter) {
        ttfbuild::Font f;
        std::string square = ttfbuild::simple_glyph({{Pt{0, 0, true}, Pt{0, 900, false}, Pt{900, 900, true}, Pt{900, 0, false}}});
        std::string fan;
        // Without a limit, each nesting level would multiply the work by 40: 1600 components at
        // the second level, 64000 at the third.
        for (int k = 0; k < 40; ++k) fan += ttfbuild::component(2, k * 10, 0, k < 39);
        std::string junk;
        for (int k = 0, n = rnd_below(80); k < n; ++k) junk += (char)rnd_next();
        std::string bad = square;
        for (int k = 0; k < 3; ++k) bad[(size_t)rnd_below((int32_t)bad.size())] = (char)rnd_next();
        // Glyph 2 fans out to 40 copies of itself: the component budget ends it.
        f.glyphs = {square, ttfbuild::composite_glyph(fan), ttfbuild::composite_glyph(fan), junk,
                    ttfbuild::composite_glyph(junk), bad};
        // Two advances for six glyphs, so glyphs 2 to 5 have no metric of their own.
        f.advances = {600, 600};
        // At least 1, as the scale divides by this value.
        f.upem = 1 + rnd_below(3000);
        f.ascender = (int16_t)rnd_next();
        f.descender = (int16_t)rnd_next();
        // The letters A to E reach glyphs 1 to 5, so the text drawn below runs through every
        // hostile glyph unless the damaged map says otherwise.
        std::string cm = ttfbuild::cmap_format4({{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}, {'E', 5}});
        for (int k = 0; k < 2; ++k) cm[(size_t)rnd_below((int32_t)cm.size())] = (char)rnd_next();
        f.cmap = ttfbuild::cmap_table({{3, 1, cm}});
        ttf_reset();
        int slot = load(ttfbuild::build(f));
        ASSERT_GE(slot, 0);
        // Glyph 6 is one past the end.
        for (int g = 0; g < 7; ++g) delete[] ttf_rasterize(slot, g, 1 + rnd_below(300));
        gfx2d_font_draw(slot, -50, -50, "ABCDE\nEDCBA", 0xFFFFFF, 1 + rnd_below(200));
        // The largest int as a size: scaling it to 16.16 does not fit in 32 bits. Only the return
        // is tested, not the value.
        gfx2d_font_draw(slot, 0, 0, "A", 0xFFFFFF, 2147483647);
        gfx2d_font_width(slot, "ABCDE", 2147483647);
        gfx2d_font_line_height(slot, 2147483647);
    }
}

// Zig-zag contours crossing every scanline thousands of times: each glyph is drawn or refused at once.
TEST(FontDamage, ZigzagContoursAreBounded) {
    for (const char* name : {"hang-zigzag-1024-points.ttf", "hang-zigzag-4096-points.ttf", "slow-fuzzer-4da1f24b.ttf"}) {
        std::string bytes;
        ASSERT_TRUE(file_read_all(std::string(TV_TESTDATA_DIR) + "/hostile/ttf/" + name, &bytes)) << name;
        ttf_reset();
        int slot = load(bytes);
        // Refusing the file is as good as drawing it quickly.
        if (slot < 0) continue;
        for (int px : {16, 64, 300, 1000}) {
            // The one-second limit covers three glyphs together at one size.
            auto t0 = std::chrono::steady_clock::now();
            for (int g = 0; g < 3; ++g) delete[] ttf_rasterize(slot, g, px);
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            EXPECT_LT(s, 1.0) << name << " at " << px;
        }
    }
}

}  // namespace
