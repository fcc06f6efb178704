// The 2D kit's TrueType reader, rasteriser, glyph cache and text layout.
#include "runtime/kit/ttf.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/kit/gfx2d.h"
#include "runtime/kit/image.h"

// Edge-scanline crossings one glyph may cost; ordinary glyphs at the largest size stay far below.
static const int64_t TTF_CROSSING_BUDGET = (int64_t)1 << 22;
// CACHE must stay a power of two, because indexes are wrapped with CACHE - 1, and ttf_cache_hash
// has the matching 511 written out. Points, contours and edges beyond their limits are dropped
// without an error.
static const int32_t FONT_SLOTS = 8, MAX_POINTS = 4096, MAX_CONTOURS = 256, MAX_EDGES = 16384, CACHE = 512;
// Component glyphs visited for one outline: a damaged font could otherwise fan out six levels deep.
static const int32_t MAX_COMPONENTS = 1024;

// One loaded font. data is the font's own copy of the file, and the table fields are byte offsets
// from its start, with their lengths beside them.
struct TtfFont {
    std::vector<uint8_t> data;
    int32_t len;
    int32_t upem, loca_long, nglyphs;
    // The first three are in font units; nhm is the number of full entries in "hmtx".
    int32_t asc, desc, gap, nhm;
    int32_t glyf, glyf_len, loca, loca_len, hmtx, hmtx_len;
    // Offset of the chosen character map and its format number; both are -1 when there is none.
    int32_t cmap_sub, cmap_fmt;
};

struct Pt {
    int64_t x, y;  // 16.16 font units
    int32_t on;
};

// In 16.16 quarter pixels with y down. The direction from first to second point matters, because
// it gives the winding sign.
struct Edge {
    int32_t x0, y0, x1, y1;
};

// Where an edge meets a scanline, with w +1 for an edge going down and -1 for one going up.
struct Cross {
    int32_t x, w;
};

static bool ttf_ready = false;
static TtfFont fonts[FONT_SLOTS];
static int32_t font_count = 0;
static std::vector<Pt> pts;
static int32_t n_pts = 0;
// Each entry is one past the contour's last point, so a contour runs from the previous entry up
// to, but not including, its own.
static int32_t cends[MAX_CONTOURS];
static int32_t n_cont = 0;
static std::vector<Edge> edges;
static int32_t n_edges = 0;
static std::vector<Cross> crosses;
static GlyphEntry cache[CACHE];
static int32_t components_seen = 0;

// Side results of the latest ttf_rasterize; the next call overwrites them, so they must be copied
// at once.
int32_t ttf_bmp_w = 0, ttf_bmp_h = 0, ttf_bmp_left = 0, ttf_bmp_top = 0, ttf_bmp_advance = 0;
int32_t utf8_pos = 0;

// Cheap to repeat, so entry points call it themselves. The buffers get their full size here; later
// code moves counters and does not grow them.
void ttf_init() {
    if (ttf_ready) return;
    pts.assign(MAX_POINTS, Pt{0, 0, 0});
    edges.assign(MAX_EDGES, Edge{0, 0, 0, 0});
    crosses.assign(MAX_EDGES, Cross{0, 0});
    for (GlyphEntry& e : cache) e = GlyphEntry{0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
    font_count = 0;
    n_pts = 0;
    n_cont = 0;
    n_edges = 0;
    ttf_ready = true;
}

// The cache owns its bitmaps, so they are freed here and pointers to them become invalid. Cache
// and fonts must go together: slot numbers start again at 0, and a new font would otherwise match
// glyphs of the old one.
void ttf_reset() {
    ttf_init();
    for (GlyphEntry& e : cache) {
        delete[] e.bitmap;
        e = GlyphEntry{0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
    }
    for (TtfFont& f : fonts) f = TtfFont{};
    font_count = 0;
}

int32_t gfx2d_font_count() { return font_count; }

static bool slot_ok(int32_t slot) { return slot >= 0 && slot < font_count; }

// Saturates at 2^62 either way instead of wrapping, so absurd glyph data ends up as a huge size
// that the rasteriser refuses.
static int64_t clamp64(__int128 v) {
    const __int128 lim = (__int128)1 << 62;
    if (v > lim) return (int64_t)lim;
    if (v < -lim) return (int64_t)-lim;
    return (int64_t)v;
}

// 16.16 product, saturated far beyond any useful glyph size.
static int64_t fxm(int64_t a, int64_t b) { return clamp64(((__int128)a * b) >> 16); }

static int32_t narrow(int64_t v) {
    if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (v < -0x7FFFFFFF - 1) return -0x7FFFFFFF - 1;
    return (int32_t)v;
}

// Walks the 16-byte records after the 12-byte directory header. The offset returned counts from
// the start of the file, not from dir, which matters for collections.
int32_t ttf_table_find(const uint8_t* b, int32_t len, int32_t dir, const char* tag, int32_t* tlen) {
    if (tlen) *tlen = 0;
    if (dir < 0 || (int64_t)dir + 12 > len) return -1;
    int32_t n = (int32_t)be_u16(b, len, (int64_t)dir + 4);
    for (int32_t i = 0; i < n; ++i) {
        int64_t rec = (int64_t)dir + 12 + 16 * (int64_t)i;
        // A directory cut short ends the search; the records before the cut were still usable.
        if (rec + 16 > len) break;
        if (!tag_eq4(b, len, rec, tag)) continue;
        uint32_t off = be_u32(b, len, rec + 8), l = be_u32(b, len, rec + 12);
        // A table that does not lie inside the file counts as missing.
        if (off > (uint32_t)len || l > (uint32_t)len - off) return -1;
        if (tlen) *tlen = (int32_t)l;
        return (int32_t)off;
    }
    return -1;
}

// Runs while the slot is being filled and is not yet counted, so it checks against FONT_SLOTS
// rather than slot_ok. f.len must already be set.
void ttf_cmap_choose(int32_t slot, const uint8_t* b, int32_t cmap) {
    if (slot < 0 || slot >= FONT_SLOTS) return;
    TtfFont& f = fonts[slot];
    f.cmap_sub = -1;
    f.cmap_fmt = -1;
    if (cmap < 0) return;
    int32_t n = (int32_t)be_u16(b, f.len, (int64_t)cmap + 2);
    int32_t best = 0;
    for (int32_t i = 0; i < n; ++i) {
        int64_t rec = (int64_t)cmap + 4 + 8 * (int64_t)i;
        if (rec + 8 > f.len) break;
        uint32_t plat = be_u16(b, f.len, rec), enc = be_u16(b, f.len, rec + 2);
        // Subtable offsets count from the start of "cmap".
        int64_t sub = (int64_t)cmap + be_u32(b, f.len, rec + 4);
        int32_t score = 0;
        // Higher scores go to the encodings that reach beyond the first 65536 characters; other
        // platforms score 0 and are not chosen. With equal scores the earlier record wins.
        if (plat == 3 && enc == 10)
            score = 5;
        else if (plat == 0 && (enc == 4 || enc == 6))
            score = 4;
        else if (plat == 3 && enc == 1)
            score = 3;
        else if (plat == 0)
            score = 2;
        // A subtable whose format word lies outside the file is not eligible.
        if (score > best && sub + 2 <= f.len) {
            best = score;
            f.cmap_sub = (int32_t)sub;
        }
    }
    if (f.cmap_sub >= 0) f.cmap_fmt = (int32_t)be_u16(b, f.len, f.cmap_sub);
}

int32_t ttf_cmap_format(int32_t slot) { return slot_ok(slot) ? fonts[slot].cmap_fmt : -1; }

// All checks run before the slot is touched, and font_count rises last, so a refused font leaves
// the loaded ones as they were. The bytes are copied, so the caller may free its buffer.
int32_t gfx2d_font_load_bytes(const uint8_t* b, int32_t len) {
    ttf_init();
    if (font_count >= FONT_SLOTS || !b || len <= 0) return -1;
    int64_t dir = 0;
    // In a collection the first font is taken; its directory offset is stored at byte 12.
    if (len > 15 && tag_eq4(b, len, 0, "ttcf")) dir = be_u32(b, len, 12);
    if (dir > len) return -1;
    int32_t head_l, maxp_l, hhea_l, loca_l, glyf_l, hmtx_l, cmap_l;
    int32_t head = ttf_table_find(b, len, (int32_t)dir, "head", &head_l);
    int32_t maxp = ttf_table_find(b, len, (int32_t)dir, "maxp", &maxp_l);
    int32_t hhea = ttf_table_find(b, len, (int32_t)dir, "hhea", &hhea_l);
    int32_t loca = ttf_table_find(b, len, (int32_t)dir, "loca", &loca_l);
    int32_t glyf = ttf_table_find(b, len, (int32_t)dir, "glyf", &glyf_l);
    int32_t hmtx = ttf_table_find(b, len, (int32_t)dir, "hmtx", &hmtx_l);
    if (head < 0 || maxp < 0 || hhea < 0 || loca < 0 || glyf < 0 || hmtx < 0) return -1;
    // The fields read must lie inside their tables, and loca and hmtx must hold every entry used.
    if (head_l < 54 || maxp_l < 6 || hhea_l < 36) return -1;
    int32_t loca_fmt = be_s16(b, len, (int64_t)head + 50);
    if (loca_fmt != 0 && loca_fmt != 1) return -1;
    int32_t nglyphs = (int32_t)be_u16(b, len, (int64_t)maxp + 4);
    int32_t nhm = (int32_t)be_u16(b, len, (int64_t)hhea + 34);
    // At least one entry is needed, because ttf_advance falls back on the last one.
    if (nhm < 1 || 4 * (int64_t)nhm > hmtx_l) return -1;
    // One entry more than there are glyphs, since a glyph ends where the next begins: 100 glyphs
    // in the short format need 202 bytes.
    if (((int64_t)nglyphs + 1) * (loca_fmt ? 4 : 2) > loca_l) return -1;

    int32_t slot = font_count;
    TtfFont& f = fonts[slot];
    f.data.assign(b, b + len);
    f.len = len;
    f.upem = (int32_t)be_u16(b, len, (int64_t)head + 18);
    // The scale is divided by this value, so zero must not get through.
    if (f.upem == 0) f.upem = 1000;
    f.loca_long = loca_fmt;
    f.nglyphs = nglyphs;
    f.asc = be_s16(b, len, (int64_t)hhea + 4);
    f.desc = be_s16(b, len, (int64_t)hhea + 6);
    f.gap = be_s16(b, len, (int64_t)hhea + 8);
    f.nhm = nhm;
    f.glyf = glyf;
    f.glyf_len = glyf_l;
    f.loca = loca;
    f.loca_len = loca_l;
    f.hmtx = hmtx;
    f.hmtx_len = hmtx_l;
    // A font without "cmap" still loads; every character then maps to glyph 0.
    ttf_cmap_choose(slot, f.data.data(), ttf_table_find(b, len, (int32_t)dir, "cmap", &cmap_l));
    font_count += 1;
    return slot;
}

int32_t gfx2d_font_load(const char* path) {
    ttf_init();
    if (font_count >= FONT_SLOTS) return -1;
    std::vector<uint8_t> file = gfx2d_file_load(path);
    if (file.empty()) return -1;
    return gfx2d_font_load_bytes(file.data(), (int32_t)file.size());
}

int32_t ttf_units_per_em(int32_t slot) { return slot_ok(slot) ? fonts[slot].upem : 0; }

// Glyph 0, the font's missing-glyph shape, is the answer for anything not found, including
// unsupported map formats.
int32_t ttf_glyph_index(int32_t slot, int32_t cp) {
    if (!slot_ok(slot) || cp < 0) return 0;
    const TtfFont& f = fonts[slot];
    const uint8_t* b = f.data.data();
    int64_t len = f.len, s = f.cmap_sub;
    if (s < 0) return 0;
    switch (f.cmap_fmt) {
    case 0:
        if (cp > 255 || s + 6 + cp >= len) return 0;
        return b[s + 6 + cp];
    // Four parallel arrays, one entry per segment: end codes, start codes, deltas and range
    // offsets. The step from 14 to 16 skips a padding word after the end codes.
    case 4: {
        if (cp > 0xFFFF) return 0;
        int64_t seg_x2 = be_u16(b, len, s + 6), segs = seg_x2 / 2;
        for (int64_t i = 0; i < segs; ++i) {
            uint32_t end = be_u16(b, len, s + 14 + 2 * i);
            // Segments are sorted by end code, so the first one that reaches cp decides; if it
            // starts later, cp lies in a gap.
            if (end < (uint32_t)cp) continue;
            uint32_t start = be_u16(b, len, s + 16 + seg_x2 + 2 * i);
            if (start > (uint32_t)cp) return 0;
            uint32_t delta = be_u16(b, len, s + 16 + 2 * seg_x2 + 2 * i);
            int64_t ro_at = s + 16 + 3 * seg_x2 + 2 * i;
            uint32_t ro = be_u16(b, len, ro_at);
            // The delta wraps at 65536, which lets it act as a negative number: 65 + 65508 =
            // 65573, which becomes 37.
            if (ro == 0) return (int32_t)(((uint32_t)cp + delta) & 0xFFFF);
            // The range offset counts from its own position in the file, hence ro_at. A stored 0
            // means no glyph and must not have the delta added.
            uint32_t g = be_u16(b, len, ro_at + ro + 2 * ((int64_t)cp - start));
            return g == 0 ? 0 : (int32_t)((g + delta) & 0xFFFF);
        }
        return 0;
    }
    case 6: {
        int64_t first = be_u16(b, len, s + 6), count = be_u16(b, len, s + 8);
        if (cp < first || cp >= first + count) return 0;
        return (int32_t)be_u16(b, len, s + 10 + 2 * (cp - first));
    }
    case 12: {
        uint32_t n = be_u32(b, len, s + 12);
        if (n == 0 || (n & 0x80000000u)) return 0;
        int64_t room = (len - (s + 16)) / 12;
        // Limits the count to the groups the file has room for, so a damaged count cannot keep the
        // loop running for billions of rounds.
        if ((int64_t)n > room) n = (uint32_t)(room < 0 ? 0 : room);
        for (uint32_t i = 0; i < n; ++i) {
            int64_t g = s + 16 + 12 * (int64_t)i;
            uint32_t start = be_u32(b, len, g), end = be_u32(b, len, g + 4);
            if (start <= (uint32_t)cp && (uint32_t)cp <= end) {
                // Summed in 64 bits, so an overlarge start glyph is caught instead of wrapping to
                // a valid index.
                uint64_t glyph = (uint64_t)be_u32(b, len, g + 8) + ((uint32_t)cp - start);
                return glyph > 0x7FFFFFFF ? 0 : (int32_t)glyph;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

int32_t ttf_advance(int32_t slot, int32_t glyph) {
    if (!slot_ok(slot)) return 0;
    const TtfFont& f = fonts[slot];
    // Glyphs past the last full entry share its advance; with nhm 1, as a fixed-width font may
    // have, every glyph uses entry 0.
    int32_t i = glyph < f.nhm - 1 ? glyph : f.nhm - 1;
    if (i < 0) i = 0;
    return (int32_t)be_u16(f.data.data(), f.len, (int64_t)f.hmtx + 4 * (int64_t)i);
}

// The glyph's offset in "glyf"; glyph in 0..nglyphs (the load checked that loca holds them).
static int64_t loca_at(const TtfFont& f, int32_t g) {
    if (g < 0 || g > f.nglyphs) return 0;
    if (f.loca_long) return be_u32(f.data.data(), f.len, (int64_t)f.loca + 4 * (int64_t)g);
    // The short format stores half the offset, so a stored 50 means byte 100.
    return 2 * (int64_t)be_u16(f.data.data(), f.len, (int64_t)f.loca + 2 * (int64_t)g);
}

int32_t ttf_loca_start(int32_t slot, int32_t glyph) { return slot_ok(slot) ? narrow(loca_at(fonts[slot], glyph)) : 0; }
int32_t ttf_loca_next(int32_t slot, int32_t glyph) {
    return slot_ok(slot) ? narrow(loca_at(fonts[slot], glyph + 1)) : 0;
}

int32_t ttf_point_count() { return n_pts; }
int32_t ttf_contour_count() { return n_cont; }

void ttf_point_get(int32_t i, int64_t* x, int64_t* y, int32_t* on) {
    bool ok = i >= 0 && i < n_pts;
    if (x) *x = ok ? pts[(size_t)i].x : 0;
    if (y) *y = ok ? pts[(size_t)i].y : 0;
    if (on) *on = ok ? pts[(size_t)i].on : 0;
}

int32_t ttf_contour_end(int32_t i) { return i >= 0 && i < n_cont ? cends[i] : 0; }

// Resetting the counters is enough, because old entries beyond them are not read.
void ttf_outline_clear() {
    ttf_init();
    n_pts = 0;
    n_cont = 0;
    n_edges = 0;
}

void ttf_point_add(int64_t x, int64_t y, int32_t on) {
    ttf_init();
    if (n_pts >= MAX_POINTS) return;
    pts[(size_t)n_pts++] = Pt{x, y, on};
}

static void contour_end_add() {
    // Once the contour list is full the end is not recorded, and the rasteriser does not draw
    // those points.
    if (n_cont < MAX_CONTOURS) cends[n_cont++] = n_pts;
}

void ttf_edge_add(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ttf_init();
    if (n_edges >= MAX_EDGES) return;
    edges[(size_t)n_edges++] = Edge{x0, y0, x1, y1};
}

int32_t ttf_edge_count() { return n_edges; }

// Appends a glyph's points to pts, mapped by x' = dx + xx*x + xy*y and y' = dy + yx*x + yy*y. A
// simple glyph is decoded completely before its first point is added, so a damaged one adds
// nothing; a compound glyph keeps the parts already added. The depth limit stops glyphs that
// contain themselves.
static void outline_rec(const TtfFont& f, int32_t glyph, int64_t xx, int64_t yx, int64_t xy, int64_t yy, int64_t dx,
                        int64_t dy, int32_t depth) {
    if (glyph < 0 || glyph >= f.nglyphs || depth >= 6) return;
    int64_t s = loca_at(f, glyph), e = loca_at(f, glyph + 1);
    // Empty glyph, or data that does not lie inside "glyf".
    if (s >= e || e > f.glyf_len) return;
    const uint8_t* b = f.data.data();
    // Reads below are bounded by the end of this glyph, not of the file, so damaged data cannot
    // run into the next glyph.
    const int64_t base = f.glyf + s, end = f.glyf + e;
    if (end - base < 10) return;
    int32_t nc = be_s16(b, end, base);
    if (nc >= 0) {
        if (nc == 0) return;
        int64_t p = base + 10;
        if (p + 2 * (int64_t)nc + 2 > end) return;
        std::vector<int32_t> ends((size_t)nc);
        for (int32_t c = 0; c < nc; ++c) {
            ends[(size_t)c] = (int32_t)be_u16(b, end, p + 2 * c);
            // Contour ends must rise; anything else is a damaged glyph.
            if (c > 0 && ends[(size_t)c] <= ends[(size_t)c - 1]) return;
        }
        p += 2 * (int64_t)nc;
        // The ends rise, so the last one gives the point count.
        int32_t np = ends[(size_t)nc - 1] + 1;
        // Skips the length word and the hinting instructions, which are not run.
        p += 2 + be_u16(b, end, p);
        if (p > end) return;
        std::vector<uint8_t> fl((size_t)np);
        for (int32_t i = 0; i < np;) {
            if (p >= end) return;
            uint8_t fg = b[p++];
            fl[(size_t)i++] = fg;
            // Bit 8 means the next byte holds the number of extra copies: flag 9 followed by 3
            // covers four points.
            if (fg & 8) {
                if (p >= end) return;
                int32_t r = b[p++];
                while (r-- > 0 && i < np) fl[(size_t)i++] = fg;
            }
        }
        std::vector<int32_t> xs((size_t)np), ys((size_t)np);
        // All x values are stored before the first y value, so p runs on from one pass into the
        // next and the order of axes is fixed.
        for (int32_t axis = 0; axis < 2; ++axis) {
            const uint8_t short_bit = axis ? 4 : 2, same_bit = axis ? 32 : 16;
            std::vector<int32_t>& out = axis ? ys : xs;
            int32_t v = 0;
            for (int32_t i = 0; i < np; ++i) {
                uint8_t fg = fl[(size_t)i];
                // With the short bit the delta is one byte and the other bit is its sign. Without
                // it, the other bit means unchanged, and otherwise a signed two-byte delta
                // follows.
                if (fg & short_bit) {
                    if (p >= end) return;
                    int32_t d = b[p++];
                    v += (fg & same_bit) ? d : -d;
                } else if (!(fg & same_bit)) {
                    if (p + 2 > end) return;
                    v += be_s16(b, end, p);
                    p += 2;
                }
                out[(size_t)i] = v;
            }
        }
        int32_t first = 0;
        for (int32_t c = 0; c < nc; ++c) {
            for (int32_t i = first; i <= ends[(size_t)c]; ++i) {
                int64_t x = xs[(size_t)i], y = ys[(size_t)i];
                // Coordinates are whole font units and the matrix is 16.16, so the products are
                // already 16.16 and need no shift.
                ttf_point_add(clamp64((__int128)dx + (__int128)xx * x + (__int128)xy * y),
                              clamp64((__int128)dy + (__int128)yx * x + (__int128)yy * y), fl[(size_t)i] & 1);
            }
            contour_end_add();
            first = ends[(size_t)c] + 1;
        }
        return;
    }
    int64_t p = base + 10;
    for (;;) {
        // The count is shared by all levels of nesting, so it limits the total work and not just
        // one glyph's list.
        if (++components_seen > MAX_COMPONENTS) return;
        if (p + 4 > end) return;
        uint32_t flags = be_u16(b, end, p) & 0xFF;
        int32_t gi = (int32_t)be_u16(b, end, p + 2);
        p += 4;
        int64_t a1, a2;
        if (flags & 1) {
            if (p + 4 > end) return;
            a1 = be_s16(b, end, p);
            a2 = be_s16(b, end, p + 2);
            p += 4;
        } else {
            if (p + 2 > end) return;
            a1 = byte_s8(b, end, p);
            a2 = byte_s8(b, end, p + 1);
            p += 2;
        }
        // Starts as the identity, for components that carry no scale.
        int64_t sxx = 65536, s01 = 0, s10 = 0, syy = 65536;
        if (flags & 8) {
            if (p + 2 > end) return;
            // Multiplying by 4 turns the file's 2.14 numbers into 16.16: 16384 becomes 65536,
            // which is 1.0.
            sxx = syy = 4 * (int64_t)be_s16(b, end, p);
            p += 2;
        } else if (flags & 64) {
            if (p + 4 > end) return;
            sxx = 4 * (int64_t)be_s16(b, end, p);
            syy = 4 * (int64_t)be_s16(b, end, p + 2);
            p += 4;
        } else if (flags & 128) {
            if (p + 8 > end) return;
            sxx = 4 * (int64_t)be_s16(b, end, p);
            s01 = 4 * (int64_t)be_s16(b, end, p + 2);
            s10 = 4 * (int64_t)be_s16(b, end, p + 4);
            syy = 4 * (int64_t)be_s16(b, end, p + 6);
            p += 8;
        }
        // The component's matrix is applied first and the parent's after it, so nested scales
        // multiply.
        int64_t nxx = fxm(xx, sxx) + fxm(xy, s01), nxy = fxm(xx, s10) + fxm(xy, syy);
        int64_t nyx = fxm(yx, sxx) + fxm(yy, s01), nyy = fxm(yx, s10) + fxm(yy, syy);
        int64_t ndx = dx, ndy = dy;
        // The offset goes through the parent's matrix but not through the component's own scale.
        // Without this flag the component stays at the parent's offset.
        if (flags & 2) {
            ndx = clamp64((__int128)dx + (__int128)xx * a1 + (__int128)xy * a2);
            ndy = clamp64((__int128)dy + (__int128)yx * a1 + (__int128)yy * a2);
        }
        outline_rec(f, gi, nxx, nyx, nxy, nyy, ndx, ndy, depth + 1);
        if (!(flags & 32)) return;
    }
}

// Appends to the current outline, so callers that want a fresh one call ttf_outline_clear first.
// Depth 0 also restarts the component count.
void ttf_outline(int32_t slot, int32_t glyph, int32_t xx, int32_t yx, int32_t xy, int32_t yy, int32_t dx, int32_t dy,
                 int32_t depth) {
    if (!slot_ok(slot)) return;
    if (depth == 0) components_seen = 0;
    outline_rec(fonts[slot], glyph, xx, yx, xy, yy, dx, dy, depth);
}

// Finds the root bit by bit and rounds down, without floating point: for 10 it takes 4, then 5,
// and returns 3. Input below 1 gives 0.
int32_t isqrt(int64_t n) {
    if (n < 1) return 0;
    int64_t r = 0, bit = (int64_t)1 << 62;
    while (bit > n) bit >>= 2;
    while (bit) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return (int32_t)r;
}

void ttf_quad_flatten(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1) {
    int64_t ddx = (x1 >> 16) - (x0 >> 16), ddy = (y1 >> 16) - (y0 >> 16);
    int32_t chord = isqrt(ddx * ddx + ddy * ddy);
    // More segments for longer chords, measured in quarter pixels: up to 8 gives 2, 30 gives 10,
    // and from 72 on it stays at 24.
    int32_t n = chord <= 8 ? 2 : (chord / 3 < 24 ? chord / 3 : 24);
    int32_t px = x0, py = y0;
    for (int32_t k = 1; k <= n; ++k) {
        int32_t qx, qy;
        // The last point is copied rather than computed, so rounding cannot leave a gap in the
        // contour.
        if (k == n) {
            qx = x1;
            qy = y1;
        } else {
            int64_t t = ((int64_t)k * 65536) / n, mt = 65536 - t;
            int64_t a = (mt * mt) >> 16, m = (2 * t * mt) >> 16, c = (t * t) >> 16;
            qx = (int32_t)((a * x0 + m * cx + c * x1) >> 16);
            qy = (int32_t)((a * y0 + m * cy + c * y1) >> 16);
        }
        ttf_edge_add(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

// Returns a coverage bitmap made with new[] that the caller must free, or null for a blank,
// oversized or too costly glyph. The other measures stay 0 with null, but the advance is kept.
uint8_t* ttf_rasterize(int32_t slot, int32_t glyph, int32_t size) {
    ttf_bmp_w = ttf_bmp_h = ttf_bmp_left = ttf_bmp_top = ttf_bmp_advance = 0;
    if (!slot_ok(slot)) return nullptr;
    const TtfFont& f = fonts[slot];
    // Pixels per font unit in 16.16: size 16 with 2048 units per em gives 512.
    int64_t scale = ((int64_t)size * 65536) / f.upem;
    // Set before the outline is examined, so that a space, which has no points, still moves the
    // pen.
    ttf_bmp_advance = narrow(clamp64(((__int128)ttf_advance(slot, glyph) * scale + 32768) >> 16));
    ttf_outline_clear();
    ttf_outline(slot, glyph, 65536, 0, 0, 65536, 0, 0, 0);
    if (n_pts == 0) return nullptr;

    std::vector<int64_t> X((size_t)n_pts), Y((size_t)n_pts);
    int64_t minx = 0, maxx = 0, miny = 0, maxy = 0;
    for (int32_t i = 0; i < n_pts; ++i) {
        X[(size_t)i] = clamp64(((__int128)scale * pts[(size_t)i].x) >> 16);
        Y[(size_t)i] = clamp64(((__int128)scale * pts[(size_t)i].y) >> 16);
        if (i == 0 || X[(size_t)i] < minx) minx = X[(size_t)i];
        if (i == 0 || X[(size_t)i] > maxx) maxx = X[(size_t)i];
        if (i == 0 || Y[(size_t)i] < miny) miny = Y[(size_t)i];
        if (i == 0 || Y[(size_t)i] > maxy) maxy = Y[(size_t)i];
    }
    // Left is rounded down and top up, so the box covers whole pixels around the outline.
    int64_t left = minx >> 16, top = (maxy + 65535) >> 16;
    int64_t w = ((maxx + 65535) >> 16) - left, h = top - (miny >> 16);
    // Besides limiting memory, 1024 pixels keeps the quarter-pixel coordinates below within 2^28,
    // well inside int32_t.
    if (w < 1 || w > 1024 || h < 1 || h > 1024) return nullptr;

    // Quarter-pixel bitmap space, y down.
    std::vector<int32_t> bx((size_t)n_pts), by((size_t)n_pts);
    std::vector<int32_t> on((size_t)n_pts);
    for (int32_t i = 0; i < n_pts; ++i) {
        bx[(size_t)i] = (int32_t)(4 * (X[(size_t)i] - left * 65536));
        by[(size_t)i] = (int32_t)(4 * (top * 65536 - Y[(size_t)i]));
        on[(size_t)i] = pts[(size_t)i].on;
    }
    int32_t cs = 0;
    for (int32_t c = 0; c < n_cont; ++c) {
        int32_t ce = cends[c], n = ce - cs;
        if (n >= 2) {
            // A contour may begin with a control point, so drawing starts at its first on-curve
            // point.
            int32_t fo = -1;
            for (int32_t i = 0; i < n; ++i)
                if (on[(size_t)(cs + i)]) {
                    fo = i;
                    break;
                }
            int32_t sx, sy, first, count;
            if (fo >= 0) {
                sx = bx[(size_t)(cs + fo)];
                sy = by[(size_t)(cs + fo)];
                first = fo + 1;
                count = n - 1;
            } else {
                // With no on-curve point at all, the midpoint between the last and first control
                // points lies on the curve and serves as the start.
                sx = (int32_t)(((int64_t)bx[(size_t)(ce - 1)] + bx[(size_t)cs]) / 2);
                sy = (int32_t)(((int64_t)by[(size_t)(ce - 1)] + by[(size_t)cs]) / 2);
                first = 0;
                count = n;
            }
            int32_t curx = sx, cury = sy;
            for (int32_t k = 0; k < count; ++k) {
                int32_t i = cs + (first + k) % n;
                if (on[(size_t)i]) {
                    ttf_edge_add(curx, cury, bx[(size_t)i], by[(size_t)i]);
                    curx = bx[(size_t)i];
                    cury = by[(size_t)i];
                    continue;
                }
                int32_t j = cs + (first + k + 1) % n;
                int32_t ex, ey;
                if (k + 1 == count) {
                    // The point after the last one is the start.
                    ex = sx;
                    ey = sy;
                } else if (on[(size_t)j]) {
                    ex = bx[(size_t)j];
                    ey = by[(size_t)j];
                    // The next point was used as this curve's end, so the loop must not visit it
                    // again.
                    k += 1;
                } else {
                    // Two control points in a row imply an on-curve point halfway between them.
                    ex = (int32_t)(((int64_t)bx[(size_t)i] + bx[(size_t)j]) / 2);
                    ey = (int32_t)(((int64_t)by[(size_t)i] + by[(size_t)j]) / 2);
                }
                ttf_quad_flatten(curx, cury, bx[(size_t)i], by[(size_t)i], ex, ey);
                curx = ex;
                cury = ey;
            }
            // Closes the contour. If the last curve already ended at the start, this edge has no
            // height and is left out of the order below.
            ttf_edge_add(curx, cury, sx, sy);
        }
        cs = ce;
    }

    const int32_t W = (int32_t)w, H = (int32_t)h;
    // Edges enter the active list in order of their top row and leave it below their bottom row; the
    // crossings of each scanline are sorted once. A glyph whose crossings exceed the budget is refused.
    std::vector<int32_t> order;
    order.reserve((size_t)n_edges);
    for (int32_t k = 0; k < n_edges; ++k)
        if (edges[(size_t)k].y0 != edges[(size_t)k].y1) order.push_back(k);
    auto edge_top = [](const Edge& e) { return e.y0 < e.y1 ? e.y0 : e.y1; };
    auto edge_bottom = [](const Edge& e) { return e.y0 < e.y1 ? e.y1 : e.y0; };
    std::sort(order.begin(), order.end(),
              [&](int32_t a, int32_t b) { return edge_top(edges[(size_t)a]) < edge_top(edges[(size_t)b]); });
    std::vector<int32_t> active;
    size_t next = 0;
    int64_t budget = TTF_CROSSING_BUDGET;
    uint8_t* cov = new uint8_t[(size_t)W * (size_t)H]();
    const int64_t right = (int64_t)4 * W << 16;
    for (int32_t i = 0; i < 4 * H; ++i) {
        // Samples the middle of each quarter row, the 32768 being half a step.
        int64_t y = ((int64_t)i << 16) + 32768;
        while (next < order.size() && edge_top(edges[(size_t)order[next]]) <= y) active.push_back(order[next++]);
        size_t keep = 0;
        for (int32_t k : active)
            if (edge_bottom(edges[(size_t)k]) > y) active[keep++] = k;
        active.resize(keep);
        // The extra 1 charges empty scanlines too.
        budget -= (int64_t)active.size() + 1;
        if (budget < 0) {
            delete[] cov;
            return nullptr;
        }
        int32_t nc = 0;
        for (int32_t k : active) {
            const Edge& e = edges[(size_t)k];
            // Each edge includes its upper end and excludes its lower one, so a vertex shared by
            // two edges running the same way counts once.
            if (!((e.y0 <= y && y < e.y1) || (e.y1 <= y && y < e.y0))) continue;
            int64_t t = ((y - e.y0) << 16) / ((int64_t)e.y1 - e.y0);
            int32_t x = (int32_t)(e.x0 + ((t * ((int64_t)e.x1 - e.x0)) >> 16));
            crosses[(size_t)nc++] = Cross{x, e.y0 < e.y1 ? 1 : -1};
        }
        // Stable, so crossings at the same x keep a repeatable order.
        std::stable_sort(crosses.begin(), crosses.begin() + nc, [](const Cross& a, const Cross& b) { return a.x < b.x; });
        // Four scanlines add into the same row of pixels.
        uint8_t* row = cov + (size_t)(i / 4) * (size_t)W;
        int32_t sum = 0;
        for (int32_t k = 0; k + 1 < nc; ++k) {
            sum += crosses[(size_t)k].w;
            // Non-zero winding: overlapping contours of the same direction stay filled, while an
            // opposite one brings the sum to 0 and cuts a hole.
            if (sum == 0) continue;
            int64_t xa = crosses[(size_t)k].x, xb = crosses[(size_t)k + 1].x;
            if (xa < 0) xa = 0;
            if (xb > right) xb = right;
            if (xa >= xb) continue;
            // Splits the span at quarter-pixel columns and adds up to 15 for each; a fully covered
            // pixel gathers 4 x 4 x 15 = 240.
            for (int64_t c = xa >> 16; c <= (xb - 1) >> 16; ++c) {
                int64_t lo = xa > (c << 16) ? xa : (c << 16), hi = xb < ((c + 1) << 16) ? xb : ((c + 1) << 16);
                int32_t add = (int32_t)((15 * (hi - lo)) >> 16);
                uint8_t& px = row[c / 4];
                px = (uint8_t)(px + add > 255 ? 255 : px + add);
            }
        }
    }
    ttf_bmp_w = W;
    ttf_bmp_h = H;
    ttf_bmp_left = (int32_t)left;
    ttf_bmp_top = (int32_t)top;
    return cov;
}

// The slot is left out, so the same character and size in two fonts share a home entry and are
// told apart by the comparison in ttf_cache_get.
int32_t ttf_cache_hash(int32_t cp, int32_t size) {
    return (int32_t)((((uint32_t)cp * 433u) ^ ((uint32_t)size << 8)) & 511u);
}

// Looks at eight entries from the home position, wrapping at the end. A miss replaces the home
// entry and frees its bitmap, so a bitmap pointer from an earlier lookup may be gone after the
// next one.
int32_t ttf_cache_get(int32_t slot, int32_t cp, int32_t size) {
    ttf_init();
    int32_t h = ttf_cache_hash(cp, size);
    for (int32_t k = 0; k < 8; ++k) {
        const GlyphEntry& e = cache[(h + k) & (CACHE - 1)];
        if (e.used && e.slot == slot && e.cp == cp && e.size == size) return (h + k) & (CACHE - 1);
    }
    GlyphEntry& e = cache[h];
    delete[] e.bitmap;
    e.bitmap = ttf_rasterize(slot, ttf_glyph_index(slot, cp), size);
    // Marked used even when the bitmap is null, so blank and refused glyphs are not rasterised
    // again on each lookup.
    e.used = 1;
    e.slot = slot;
    e.cp = cp;
    e.size = size;
    e.w = ttf_bmp_w;
    e.h = ttf_bmp_h;
    e.left = ttf_bmp_left;
    e.top = ttf_bmp_top;
    e.advance = ttf_bmp_advance;
    return h;
}

const GlyphEntry& ttf_cache_entry(int32_t i) {
    ttf_init();
    return cache[i & (CACHE - 1)];
}

// Returns the character and leaves the position after it in utf8_pos. The bytes E2 82 AC give 2,
// then 130, then 8364. Bad input gives 0xFFFD and still moves forward.
int32_t utf8_next(const char* text, int32_t pos) {
    const uint8_t* s = (const uint8_t*)text;
    uint32_t c = s[pos];
    int32_t more;
    if (c < 0x80) {
        utf8_pos = pos + 1;
        return (int32_t)c;
    }
    if (c >= 0xC0 && c <= 0xDF) {
        more = 1;
        c &= 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        c &= 0x0F;
    } else if (c >= 0xF0 && c <= 0xF7) {
        more = 3;
        c &= 0x07;
    } else {
        utf8_pos = pos + 1;
        return 0xFFFD;
    }
    int32_t p = pos + 1;
    for (int32_t k = 0; k < more; ++k, ++p) {
        uint32_t b = s[p];
        // The terminating zero fails this test too, so a sequence cut short does not read past the
        // end. The position stays on the offending byte, which is decoded next.
        if (b < 0x80 || b > 0xBF) {
            utf8_pos = p;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    utf8_pos = p;
    return (int32_t)c;
}

// Mixes one colour into the frame by coverage, skipping pixels outside it. The colour's top byte
// is ignored, and each pixel written gets a top byte of 0.
void gfx2d_coverage_blit(const uint8_t* bm, int32_t w, int32_t h, int32_t x, int32_t y, uint32_t colour) {
    if (!bm) return;
    const int32_t fw = gfx2d_width(), fh = gfx2d_height();
    uint32_t* fb = gfx2d_pixels();
    for (int32_t i = 0; i < h; ++i) {
        int64_t fy = (int64_t)y + i;
        if (fy < 0 || fy >= fh) continue;
        for (int32_t j = 0; j < w; ++j) {
            uint32_t a = bm[(size_t)i * (size_t)w + (size_t)j];
            int64_t fx = (int64_t)x + j;
            if (!a || fx < 0 || fx >= fw) continue;
            uint32_t& p = fb[(size_t)fy * (size_t)fw + (size_t)fx];
            uint32_t out = 0;
            for (int32_t sh = 0; sh <= 16; sh += 8) {
                uint32_t s = (colour >> sh) & 255, d = (p >> sh) & 255;
                out |= ((s * a + d * (255 - a)) / 255) << sh;
            }
            p = out;
        }
    }
}

static int64_t font_scale(const TtfFont& f, int32_t px) { return ((int64_t)px * 65536) / f.upem; }

static int64_t line_advance(const TtfFont& f, int64_t scale) {
    // The descent is normally negative, so subtracting it adds to the height. With 800, -200 and 0
    // in 1000 units at 20 pixels, the result is 20.
    return clamp64(((__int128)((int64_t)f.asc - f.desc + f.gap) * scale + 32768) >> 16);
}

// y is the top of the first line; the baseline lies the scaled ascent below it. Returns the x
// after the last character, so that more text can follow, or x itself when nothing can be drawn.
int32_t gfx2d_font_draw(int32_t slot, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t px) {
    if (!slot_ok(slot) || px <= 0 || !text) return x;
    const TtfFont& f = fonts[slot];
    int64_t scale = font_scale(f, px);
    int64_t lh = line_advance(f, scale);
    int64_t base = (int64_t)y + clamp64(((__int128)f.asc * scale + 32768) >> 16);
    int64_t pen = x;
    for (int32_t pos = 0; text[pos];) {
        int32_t cp = utf8_next(text, pos);
        pos = utf8_pos;
        if (cp == 10) {
            pen = x;
            base += lh;
            continue;
        }
        // Used up before the next lookup, which could replace this entry.
        const GlyphEntry& e = cache[ttf_cache_get(slot, cp, px)];
        gfx2d_coverage_blit(e.bitmap, e.w, e.h, narrow(pen + e.left), narrow(base - e.top), colour);
        pen += e.advance;
    }
    return narrow(pen);
}

// The widest line, summed from the same cached advances that drawing uses, so measuring also
// rasterises glyphs not yet cached.
int32_t gfx2d_font_width(int32_t slot, const char* text, int32_t px) {
    if (!slot_ok(slot) || px <= 0 || !text) return 0;
    int64_t best = 0, line = 0;
    for (int32_t pos = 0; text[pos];) {
        int32_t cp = utf8_next(text, pos);
        pos = utf8_pos;
        if (cp == 10) {
            line = 0;
            continue;
        }
        line += cache[ttf_cache_get(slot, cp, px)].advance;
        if (line > best) best = line;
    }
    return narrow(best);
}

int32_t gfx2d_font_line_height(int32_t slot, int32_t px) {
    if (!slot_ok(slot)) return 0;
    return narrow(line_advance(fonts[slot], font_scale(fonts[slot], px)));
}

// One step of the built-in font per 8 pixels of size, never below 1: size 20 gives 2.
static int32_t bitmap_scale(int32_t size) { return size / 8 > 1 ? size / 8 : 1; }

// Any invalid slot, such as the -1 of a failed load, falls back to the built-in font, so text
// still appears.
void gfx2d_text(int32_t slot, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t size) {
    if (slot_ok(slot))
        gfx2d_font_draw(slot, x, y, text, colour, size);
    else
        gfx2d_print(x, y, text, colour, bitmap_scale(size));
}

int32_t gfx2d_text_width(int32_t slot, const char* text, int32_t size) {
    if (slot_ok(slot)) return gfx2d_font_width(slot, text, size);
    // Counts bytes, not characters, at 6 columns each: "abc" at size 16 is 3 x 2 x 6 = 36. A line
    // feed counts as well.
    return narrow((int64_t)(text ? strlen(text) : 0) * bitmap_scale(size) * 6);
}

int32_t gfx2d_text_height(int32_t slot, int32_t size) {
    if (slot_ok(slot)) return gfx2d_font_line_height(slot, size);
    return bitmap_scale(size) * 7;
}
