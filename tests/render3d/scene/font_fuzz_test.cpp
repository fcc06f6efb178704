// font.json is outside input: damaged files are refused or read safely, never crash the text code.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "font_fixture.h"
#include "render3d/scene/font.h"
#include "runtime/files.h"

namespace {

// Runs the measuring, drawing and wrapping calls and the glyph lookup on whichever font is loaded,
// so it works after an accepted load and after a refused one. The text calls pass by returning;
// only the glyph indices are checked.
void exercise() {
    // Covers two-, three- and four-byte UTF-8, a newline among words to wrap, a two-byte lead cut
    // off by the end of the string, and empty text.
    const char* texts[] = {"Hello, world", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 x", "a\nb c d e f", "\xC3", ""};
    for (const char* t : texts) {
        text_width(18, t);
        text_draw(0, 0, 18, t, 1, 1, 1, 1);
        text_draw_wrapped(0, 0, 18, 30, t, 1, 1, 1, 1);
        text_draw_centred(50, 0, 18, t, 1, 1, 1, 1);
    }
    // Runs from control code 0 to values past the last Unicode code point, 0x10FFFF. Mapped or
    // not, each must give an index inside the glyph table.
    for (uint32_t cp : {0u, 32u, 63u, 8191u, 8192u, 0x10FFFFu, 0xFFFFFFFFu}) {
        int32_t g = font_glyph_index(cp);
        EXPECT_GE(g, 0);
        EXPECT_LT(g, font_glyphs);
    }
}

// The good font is loaded with texture 7 and the bad ones with 9, so a texture still at 7 and 95
// glyphs show that a refused load replaced neither.
TEST(FontJsonDamage, RefusedFilesKeepTheCurrentFont) {
    ASSERT_EQ(font_tables_load(fontfix::json(95), 7), 1);
    const char* bad[] = {
        "",
        "[]",
        "not json",
        "{\"em\":8,\"adv\":[]}",          // no advances
        "{\"em\":8}",                     // no advances at all
        "{\"em\":8,\"adv\":5}",           // advances not a list
        "{\"em\":0,\"adv\":[0.5]}",       // an em of 0
        "{\"adv\":[0.5]}",                // no em
        "{\"em\":0.5,\"adv\":[0.5]}",     // an em that truncates to 0
        "{\"em\":-8,\"adv\":[0.5]}",
        "{\"em\":8,\"cols\":0,\"adv\":[0.5]}",
        "{\"em\":8,\"rows\":-1,\"adv\":[0.5]}",
    };
    for (const char* b : bad) {
        EXPECT_EQ(font_tables_load(b, 9), 0) << b;
        EXPECT_EQ(font_tex, 7) << b;
        EXPECT_EQ(font_glyphs, 95) << b;
    }
    exercise();
}

TEST(FontJsonDamage, OddButReadableFiles) {
    const char* odd[] = {
        "{\"em\":8,\"adv\":[0.5],\"codes\":[-5]}",                 // negative code point ignored
        "{\"em\":8,\"adv\":[0.5,0.5],\"codes\":[\"x\",{}]}",       // codes of the wrong type
        "{\"em\":8,\"adv\":[0.5,0.5,0.5],\"codes\":[9000000,8192,70000]}",  // far codes out of order
        "{\"em\":8,\"adv\":[0.5],\"first\":2147483647}",
        "{\"em\":8,\"cols\":1,\"rows\":1,\"adv\":[0.5,0.5,0.5,0.5]}",  // more glyphs than cells
        "{\"em\":8,\"adv\":[null,\"a\",-3,1e9]}",
    };
    for (const char* o : odd) {
        EXPECT_EQ(font_tables_load(o, 9), 1) << o;
        exercise();
    }
}

TEST(FontJsonDamage, MutatedFiles) {
    // Six codes for 40 glyphs leave the rest to the first + k rule, so glyph 6 sits at 46 and
    // edits can hit both ways of mapping.
    std::string good = fontfix::json(40, "[32,63,65,66,9000,70000]", ",\"pad_x\":0.1,\"base_y\":0.2,\"first\":40");
    ASSERT_EQ(font_tables_load(good, 7), 1);
    // A fixed seed repeats the same edits on each run. It must not be zero, because the xorshift
    // below would then stay at zero.
    uint32_t s = 12345;
    for (int round = 0; round < 3000; round++) {
        std::string t = good;
        int edits = 1 + round % 6;
        for (int e = 0; e < edits; e++) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            size_t at = s % t.size();
            switch ((s >> 8) % 3) {
                case 0: t[at] = (char)(s >> 16); break;
                case 1: t.erase(at, 1 + (s >> 20) % 8); break;
                // The literal holds 20 characters, so the remainder never picks its terminating
                // zero.
                default: t.insert(at, 1, "[]{}\",:-0123456789e."[(s >> 16) % 20]); break;
            }
            // The next edit takes a remainder by the size, which must not be zero.
            if (t.empty()) t = "{";
        }
        // Either result is fine: a refused file leaves the font of an earlier round for the calls
        // below.
        font_tables_load(t, 9);
        exercise();
    }
}

// Regression files: font.json, then the text drawn with it. Huge advances saturate, a 30,000-byte
// line without a space wraps in time linear in its length.
TEST(FontJsonDamage, HostileFontsAndTexts) {
    for (const char* name : {"slow-wrap-30000.fuzzinput", "timeout-fuzzer-c19e1ad7.fuzzinput",
                             "ubsan-fuzzer-b93125ab.fuzzinput", "ubsan-width-float-to-int.fuzzinput"}) {
        std::string f;
        ASSERT_TRUE(file_read_all(std::string(TV_TESTDATA_DIR) + "/hostile/fontjson/" + name, &f)) << name;
        // The first closing brace ends the JSON and the bytes after it are the text. Without one,
        // the whole file is JSON and the text is empty.
        size_t cut = f.find('}');
        std::string json = f.substr(0, cut == std::string::npos ? f.size() : cut + 1);
        std::string text = cut == std::string::npos ? "" : f.substr(cut + 1);
        font_tables_load(json, 7);
        auto t0 = std::chrono::steady_clock::now();
        for (int32_t size : {18, 65536, 2147483647}) {
            text_width(size, text.c_str());
            text_draw(0, 0, size, text.c_str(), 1, 1, 1, 1);
            text_draw_wrapped(0, 0, size, 300, text.c_str(), 1, 1, 1, 1);
            // Starts 647 below INT32_MAX, so stepping down lines nears the integer limit, with a
            // negative wrap width.
            text_draw_wrapped(-5, 2147483000, size, -1, text.c_str(), 1, 1, 1, 1);
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(s, 1.0) << name;
    }
    ASSERT_EQ(font_tables_load("{\"cols\":1,\"rows\":1,\"em\":1,\"adv\":[100000000]}", 7), 1);
    // Two advances of 100000000 em at size 100000 come to 2e13 pixels, far past INT32_MAX, so the
    // width is clamped.
    EXPECT_EQ(text_width(100000, "aa"), INT32_MAX);
    EXPECT_EQ(text_width(-100000, "aa"), INT32_MIN);
}

}  // namespace
