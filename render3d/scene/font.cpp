// The font atlas and text drawing.
#include "render3d/scene/font.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "runtime/json.h"

int32_t font_tex = 0;
int32_t font_cols = 16, font_rows = 6, font_cell = 0, font_em = 0;
// Both in em, about 0.14 and 0.3: how far a glyph's cell reaches left of the pen and below the
// baseline.
float font_pad_x = 9175.0f / 65536.0f, font_base_y = 19661.0f / 65536.0f;
int32_t font_glyphs = 0;
std::vector<float> font_adv;
std::vector<int32_t> font_map;
// Parallel arrays for code points from 8192 up. font_glyph_index searches them by halving, so the
// codes must be in ascending order; the loader keeps the order of the file.
std::vector<int32_t> font_far_codes, font_far_glyphs;
// Glyph indices, not code points.
int32_t font_space = 0, font_fallback = 0;

static const float kBaseline = 52429.0f / 65536.0f;  // 0.8
static const float kShadowAlpha = 45875.0f / 65536.0f;  // 0.7

// A number member: 16.16 when fractional, else the integer; truncated toward zero; 0 when missing.
static int32_t number_trunc(const Val& obj, const char* key) {
    if (!json_object_has(obj, key)) return 0;
    const Val& v = json_object_get(obj, key);
    if (v.tag == JSON_NUM) return v.num / 65536;
    return v.tag == JSON_INT ? v.num : 0;
}

// A member of another type gives the default too, not just a missing one.
static float number_or(const Val& obj, const char* key, float def) {
    if (!json_object_has(obj, key)) return def;
    const Val& v = json_object_get(obj, key);
    return v.tag == JSON_NUM || v.tag == JSON_INT ? json_as_float(v) : def;
}

// Everything that can refuse the file is checked before the first global is written, which is what
// keeps the current font intact on a 0.
int font_tables_load(const std::string& json_text, int32_t tex) {
    Val root = json_parse(json_text);
    int32_t cols = json_get_int(root, "cols", 16), rows = json_get_int(root, "rows", 6);
    int32_t cell = number_trunc(root, "cell"), em = number_trunc(root, "em");
    const Val& adv = json_object_get(root, "adv");
    int32_t n = adv.tag == JSON_ARR ? json_len(adv) : 0;
    // The grid and the text layout divide by these; a glyph-less font has no space to fall back on.
    if (cols < 1 || rows < 1 || em < 1 || n < 1) {
        printf("overlay: unusable font.json (cols %d, rows %d, em %d, %d glyphs)\n", cols, rows, em, n);
        return 0;
    }
    font_cols = cols;
    font_rows = rows;
    font_cell = cell;
    font_em = em;
    font_pad_x = number_or(root, "pad_x", 9175.0f / 65536.0f);
    font_base_y = number_or(root, "base_y", 19661.0f / 65536.0f);
    font_glyphs = n;
    font_adv.assign((size_t)n, 0.0f);
    for (int32_t k = 0; k < n; k++) font_adv[(size_t)k] = json_as_float(json_at(adv, k));
    int32_t first = json_get_int(root, "first", 32);
    const Val& codes = json_object_get(root, "codes");
    int32_t n_codes = codes.tag == JSON_ARR ? json_len(codes) : 0;
    font_map.assign(FONT_MAP_SIZE, 0);
    font_far_codes.clear();
    font_far_glyphs.clear();
    for (int32_t k = 0; k < n; k++) {
        // A glyph beyond the end of codes is numbered from first: with first 32, glyph 33 is code
        // 65, the letter A. The sum is 64-bit so a large first cannot overflow.
        int64_t c = k < n_codes ? (int64_t)json_as_int(json_at(codes, k)) : (int64_t)first + k;
        if (c >= 0 && c < FONT_MAP_SIZE) {
            // Stored plus one so that 0 can mean no glyph. When a code is listed twice, the later
            // glyph wins.
            font_map[(size_t)c] = k + 1;
        } else if (c >= FONT_MAP_SIZE && c <= 0x7FFFFFFF) {
            font_far_codes.push_back((int32_t)c);
            font_far_glyphs.push_back(k);
        }
    }
    // Code 32 is the space and 63 the question mark, which stands in for characters the font
    // lacks; without one, the space does.
    font_space = font_map[32] ? font_map[32] - 1 : 0;
    font_fallback = font_map[63] ? font_map[63] - 1 : font_space;
    font_tex = tex;
    return 1;
}

int font_load(const char* font_dir) {
    std::string dir = font_dir ? font_dir : "";
    std::string json_text;
    if (!file_read_all(dir + "/font.json", &json_text)) return 0;
    uint8_t* px = png_read((dir + "/font.png").c_str());
    if (!px) return 0;
    int32_t tex = tex_from_pixels(px, false, true);
    free(px);
    if (tex == 0) return 0;
    // Kept because font_tables_load overwrites font_tex. The old texture is freed only once the
    // new tables are current, and the new one is freed if they are refused.
    int32_t old = font_tex;
    if (!font_tables_load(json_text, tex)) {
        gpu_tex_free(tex);
        return 0;
    }
    if (old != 0 && old != tex) gpu_tex_free(old);
    return 1;
}

// The lead byte gives the length and each following byte adds six bits: E2 82 AC becomes 2 << 12 |
// 2 << 6 | 44 = 8364. pos must be below len, as the lead byte is read unchecked.
int32_t text_decode_char(const char* text, int32_t pos, int32_t len, int32_t* clen) {
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t lead = t[pos];
    *clen = 1;
    if (lead < 0x80) return (int32_t)lead;
    if ((lead & 0xF8) == 0xF0 && pos + 3 < len) {
        *clen = 4;
        return (int32_t)(((lead & 0x07) << 18) | ((t[pos + 1] & 0x3Fu) << 12) | ((t[pos + 2] & 0x3Fu) << 6) |
                         (t[pos + 3] & 0x3Fu));
    }
    if ((lead & 0xF0) == 0xE0 && pos + 2 < len) {
        *clen = 3;
        return (int32_t)(((lead & 0x0F) << 12) | ((t[pos + 1] & 0x3Fu) << 6) | (t[pos + 2] & 0x3Fu));
    }
    if ((lead & 0xE0) == 0xC0 && pos + 1 < len) {
        *clen = 2;
        return (int32_t)(((lead & 0x1F) << 6) | (t[pos + 1] & 0x3Fu));
    }
    // A stray byte or a sequence cut off by the end of the text counts as one question mark of
    // length 1, so callers' loops still advance.
    return 63;
}

// Control characters become the space: they move the pen but draw nothing.
int32_t font_glyph_index(uint32_t cp) {
    if (cp < 32) return font_space;
    if (cp < (uint32_t)FONT_MAP_SIZE) {
        int32_t g = font_map.empty() ? 0 : font_map[cp];
        return g ? g - 1 : font_fallback;
    }
    size_t lo = 0, hi = font_far_codes.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        uint32_t c = (uint32_t)font_far_codes[mid];
        if (c == cp) return font_far_glyphs[mid];
        if (c < cp) lo = mid + 1;
        else hi = mid;
    }
    return font_fallback;
}

// A pen position or width as an int: saturated at the int range, NaN as 0.
static int32_t pen_int(float v) {
    // NaN is the one value unequal to itself. The limits come before the cast because converting a
    // float outside the int range is undefined; 2147483520 is the largest float below 2^31.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return (int32_t)v;
}

// Advance of a glyph in em; 0 outside the table.
static float glyph_adv(int32_t g) { return g >= 0 && g < (int32_t)font_adv.size() ? font_adv[(size_t)g] : 0.0f; }

int32_t font_min_size = 0;

// Zero and negative sizes pass through unraised. With a minimum of 11, 8 becomes 11 and 14 stays.
int32_t text_size_floored(int32_t size) { return size > 0 && size < font_min_size ? font_min_size : size; }

// Sums in float and truncates once at the end: three advances of 5.5 pixels measure 16, not 15.
static int32_t width_n(int32_t size, const char* text, int32_t len) {
    if (font_tex == 0) return 0;
    size = text_size_floored(size);
    float w = 0.0f;
    for (int32_t i = 0; i < len;) {
        int32_t cl;
        int32_t cp = text_decode_char(text, i, len, &cl);
        w += glyph_adv(font_glyph_index((uint32_t)cp)) * (float)size;
        i += cl;
    }
    return pen_int(w);
}

static int32_t draw_n(int32_t x, int32_t y, int32_t size, const char* text, int32_t len, float r, float g, float b,
                      float a) {
    if (font_tex == 0) return x;
    const int32_t given = size;
    size = text_size_floored(size);
    // Moves the enlarged line up by half of what it grew: 8 raised to 11 shifts y by 1.
    y -= (size - given) / 2;
    overlay_texture(font_tex);
    // m scales atlas pixels to screen pixels and q is the side of a drawn cell. With em 64, cell
    // 80 and size 32, m is 0.5 and q 40; with the default padding the cell starts about 4.5 left
    // of the pen and ends about 9.6 below the baseline.
    float m = (float)size / (float)font_em;
    float q = (float)font_cell * m;
    float baseline = (float)y + (float)size * kBaseline;
    float pad = font_pad_x * (float)font_em * m;
    float drop = font_base_y * (float)font_em * m;
    float pen = (float)x;
    for (int32_t i = 0; i < len;) {
        int32_t cl;
        int32_t cp = text_decode_char(text, i, len, &cl);
        i += cl;
        int32_t gl = font_glyph_index((uint32_t)cp);
        if (gl != font_space) {
            // Glyphs fill the atlas row by row: in 16 columns and 6 rows, glyph 33 is column 1,
            // row 2, so s runs 1/16..2/16 and t 2/6..3/6.
            int32_t col = gl % font_cols, row = gl / font_cols;
            float s0 = (float)col / (float)font_cols, s1 = (float)(col + 1) / (float)font_cols;
            float t0 = (float)row / (float)font_rows, t1 = (float)(row + 1) / (float)font_rows;
            overlay_quad(pen - pad, baseline + drop - q, pen - pad + q, baseline + drop, s0, t0, s1, t1, r, g, b, a);
        }
        pen += glyph_adv(gl) * (float)size;
    }
    return pen_int(pen);
}

int32_t text_width(int32_t size, const char* text) { return text ? width_n(size, text, (int32_t)strlen(text)) : 0; }

int32_t text_draw(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a) {
    if (!text) return x;
    // Only an outermost call is reported. The record carries the size and y that draw_n will work
    // out for itself, so the two calculations must stay alike.
    if (overlay_record_hook && overlay_record_depth == 0) {
        OverlayRecord rec{};
        rec.kind = OVERLAY_REC_TEXT;
        rec.size = text_size_floored(size);
        rec.x0 = rec.x1 = (float)x;
        rec.y0 = rec.y1 = (float)(y - (rec.size - size) / 2);
        rec.r = r, rec.g = g, rec.b = b, rec.a = a;
        rec.tex = font_tex;
        rec.text = text;
        overlay_record_hook(rec);
    }
    overlay_record_depth++;
    // Gets the size as given, not the floored one: draw_n needs the difference to centre the line.
    const int32_t end = draw_n(x, y, size, text, (int32_t)strlen(text), r, g, b, a);
    overlay_record_depth--;
    return end;
}

int32_t text_draw_shadowed(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a) {
    // The offset grows with the text: 1 pixel at size 17, 2 at 18, 3 at 36. The shadow goes first
    // so the text covers it, and the returned pen is the text's own.
    int32_t k = size / 18 + 1;
    text_draw(x + k, y + k, size, text, 0.0f, 0.0f, 0.0f, a * kShadowAlpha);
    return text_draw(x, y, size, text, r, g, b, a);
}

int32_t text_draw_centred(int32_t cx, int32_t y, int32_t size, const char* text, float r, float g, float b, float a) {
    return text_draw(cx - text_width(size, text) / 2, y, size, text, r, g, b, a);
}

int32_t text_draw_wrapped(int32_t x, int32_t y, int32_t size, int32_t max_w, const char* text, float r, float g,
                          float b, float a) {
    if (!text) return y;
    // Floored once here so that wrapping, drawing and line spacing agree; draw_n then finds
    // nothing to raise and leaves y alone.
    size = text_size_floored(size);
    const int32_t n = (int32_t)strlen(text);
    int32_t i = 0;
    while (i < n) {
        // The line's width grows one character at a time: each line costs its own length.
        int32_t e = n, s = -1;
        float w = 0.0f;
        for (int32_t j = i;;) {
            if (j == n) {
                e = n;
                break;
            }
            if (text[j] == '\n') {
                e = j;
                break;
            }
            if (text[j] == ' ') s = j;
            int32_t cl;
            int32_t cp = text_decode_char(text, j, n, &cl);
            if (font_tex != 0) w += glyph_adv(font_glyph_index((uint32_t)cp)) * (float)size;
            // Breaks at the last space before the overflow. At 10 pixels a character and max_w 50,
            // "abc defg" overflows at the e and the line ends after abc. Without a space past the
            // line's start the scan goes on, so a word wider than max_w is drawn whole.
            if (pen_int(w) > max_w && s > i) {
                e = s;
                break;
            }
            j += cl;
        }
        draw_n(x, y, size, text + i, e - i, r, g, b, a);
        // A line step of 1.3 sizes in integers, 14 for size 11, computed in 64 bits and clamped so
        // y cannot wrap.
        int64_t ny = (int64_t)y + (int64_t)size * 13 / 10;
        y = ny > INT32_MAX ? INT32_MAX : ny < INT32_MIN ? INT32_MIN : (int32_t)ny;
        if (e >= n) break;
        // The whole run of spaces and newlines is skipped, so blank lines collapse and trailing
        // ones add no height. A line ending before the text does ends on such a character, so i
        // always moves forward.
        int32_t k = e;
        while (k < n && (text[k] == ' ' || text[k] == '\n')) k++;
        if (k >= n) break;
        i = k;
    }
    return y;
}
