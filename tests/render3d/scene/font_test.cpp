#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "font_fixture.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"

namespace {

TEST(TextDecode, Utf8Table) {
    struct Case {
        const char* text;
        int len;
        int cp, clen;
    } cases[] = {
        {"A", 1, 'A', 1},
        {"\xC3\xA9", 2, 0xE9, 2},            // é
        {"\xD0\x96", 2, 0x416, 2},           // Ж
        {"\xE2\x82\xAC", 3, 0x20AC, 3},      // €
        {"\xF0\x9F\x98\x80", 4, 0x1F600, 4}, // four bytes
        {"\xC3", 1, '?', 1},                 // two-byte lead cut off by the end
        {"\xE2\x82", 2, '?', 1},             // three-byte lead cut off
        {"\xF0\x9F\x98", 3, '?', 1},         // four-byte lead cut off
        {"\x80", 1, '?', 1},                 // stray continuation byte
        {"\xF8\x80\x80\x80\x80", 5, '?', 1}, // no such lead
        {"\xC0\x80", 2, 0, 2},               // overlong forms decode as their bits say
    };
    for (const Case& c : cases) {
        int32_t clen = 0;
        EXPECT_EQ(text_decode_char(c.text, 0, c.len, &clen), c.cp) << c.text;
        EXPECT_EQ(clen, c.clen) << c.text;
    }
}

TEST(FontTables, GlyphMapFallbacksAndFarCodes) {
    // Glyph 0 space, 1 "?", 2 far code 9000, 3 far code 70000, 4 and 5 from first + k.
    ASSERT_EQ(font_tables_load(fontfix::json(6, "[32,63,9000,70000]"), 5), 1);
    EXPECT_EQ(font_glyph_index(' '), 0);
    EXPECT_EQ(font_glyph_index('\n'), 0);  // control characters show as spaces
    EXPECT_EQ(font_glyph_index('?'), 1);
    EXPECT_EQ(font_glyph_index(9000), 2);
    EXPECT_EQ(font_glyph_index(70000), 3);
    EXPECT_EQ(font_glyph_index(32 + 4), 4);  // codes shorter than adv: first + k
    EXPECT_EQ(font_glyph_index(32 + 5), 5);
    EXPECT_EQ(font_glyph_index('Z'), 1);    // missing: the "?" glyph
    EXPECT_EQ(font_glyph_index(12345), 1);  // missing far code

    // No "?": missing characters become the space.
    ASSERT_EQ(font_tables_load(fontfix::json(3, "[32,65,66]"), 5), 1);
    EXPECT_EQ(font_glyph_index('Z'), 0);
    // No space: glyph 0 stands in for it.
    ASSERT_EQ(font_tables_load(fontfix::json(3, "[65,66,67]"), 5), 1);
    EXPECT_EQ(font_space, 0);
    EXPECT_EQ(font_glyph_index(' '), 0);
    EXPECT_EQ(font_glyph_index('C'), 2);
}

TEST(FontTables, DefaultsAndReadNumbers) {
    ASSERT_EQ(font_tables_load("{\"em\":12.9,\"cell\":16,\"adv\":[0.25]}", 5), 1);
    EXPECT_EQ(font_cols, 16);
    EXPECT_EQ(font_rows, 6);
    EXPECT_EQ(font_em, 12);
    EXPECT_EQ(font_cell, 16);
    EXPECT_FLOAT_EQ(font_pad_x, 9175.0f / 65536.0f);
    EXPECT_FLOAT_EQ(font_base_y, 19661.0f / 65536.0f);
    EXPECT_EQ(font_glyphs, 1);
    EXPECT_EQ(font_glyph_index(' '), 0);  // first defaults to 32
}

TEST(TextLayout, WidthAndWrapLines) {
    ASSERT_EQ(font_tables_load(fontfix::json(95), 5), 1);
    // Size 10: every character 5 pixels wide; a line steps 13 pixels.
    EXPECT_EQ(text_width(10, ""), 0);
    EXPECT_EQ(text_width(10, "abcd"), 20);
    EXPECT_EQ(text_width(7, "abc"), 10);  // 10.5 truncated
    struct Case {
        const char* text;
        int max_w, lines;
    } cases[] = {
        {"", 100, 0},
        {"a\n\nb", 100, 2},          // consecutive newlines make no empty line
        {"\nab", 100, 2},            // a leading newline draws an empty first line
        {"ab  \n\n  ", 100, 1},      // trailing spaces and newlines add no line
        {"aaaa bb", 20, 2},          // breaks at the last space before the width is exceeded
        {"aa bb", 25, 1},            // a width equal to max_w still fits
        {"aaaaaaaa", 10, 1},         // a long word stays whole
        {"aaaaaaaa b", 10, 2},
        {"aa bb cc dd", 25, 2},
        {"aa bb cc dd", 10, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(text_draw_wrapped(3, 100, 10, c.max_w, c.text, 1, 1, 1, 1), 100 + 13 * c.lines) << c.text;
}

TEST(OverlayBatch, RefusedBeforeInit) {
    glcount::Scope gl;
    overlay_begin();
    EXPECT_FALSE(overlay_open);
    overlay_rect(0, 0, 10, 10, 1, 1, 1, 1);
    overlay_line(0, 0, 5, 5, 2, 1, 1, 1, 1);
    overlay_image(3, 0, 0, 4, 4, 1);
    overlay_disc(5, 5, 3, 8, 1, 1, 1, 1);
    ASSERT_EQ(font_tables_load(fontfix::json(95), 5), 1);
    EXPECT_EQ(text_draw(0, 0, 10, "ab", 1, 1, 1, 1), 10);  // measures, draws nothing
    overlay_flush();
    overlay_end();
    EXPECT_EQ(overlay_quads, 0);
    EXPECT_TRUE(glcount::calls.empty());
}

}  // namespace
