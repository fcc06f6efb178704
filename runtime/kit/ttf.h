// The 2D kit's TrueType text: TTF and TTC files (first font), cmap formats 0/4/6/12, simple and
// composite glyphs, a 4x4-subsample anti-aliased rasteriser, a 512-entry glyph cache and UTF-8
// lines. Font files are outside input: every read is bounded by the file. An invalid slot falls
// back to the bitmap font.
#pragma once
#include <cstdint>

// Allocates the slot tables, outline, edge and crossing buffers and the glyph cache.
void ttf_init();
// Slot 0..7, or -1 (full table, unreadable file, or a required table missing or damaged).
int32_t gfx2d_font_load(const char* path);
// The same over bytes in memory (copied).
int32_t gfx2d_font_load_bytes(const uint8_t* data, int32_t len);
int32_t gfx2d_font_count();
// Forgets every font and cache entry (tests only; the game never unloads).
void ttf_reset();

// Offset of the table with the four-byte tag in the directory at dir, or -1; its length in *tlen.
int32_t ttf_table_find(const uint8_t* b, int32_t len, int32_t dir, const char* tag, int32_t* tlen);
void ttf_cmap_choose(int32_t slot, const uint8_t* b, int32_t cmap);
int32_t ttf_cmap_format(int32_t slot);
int32_t ttf_glyph_index(int32_t slot, int32_t cp);
int32_t ttf_advance(int32_t slot, int32_t glyph);
int32_t ttf_loca_start(int32_t slot, int32_t glyph);
int32_t ttf_loca_next(int32_t slot, int32_t glyph);
int32_t ttf_units_per_em(int32_t slot);

// Appends the glyph's points (16.16 font units) and contours under the 16.16 matrix and offset.
void ttf_outline(int32_t slot, int32_t glyph, int32_t xx, int32_t yx, int32_t xy, int32_t yy, int32_t dx, int32_t dy,
                 int32_t depth);
// The outline buffers: points and contour ends (point count after each contour).
int32_t ttf_point_count();
int32_t ttf_contour_count();
// Point i (16.16 font units, on-curve flag) and contour end i; zeros outside the buffers.
void ttf_point_get(int32_t i, int64_t* x, int64_t* y, int32_t* on);
int32_t ttf_contour_end(int32_t i);
void ttf_outline_clear();
void ttf_point_add(int64_t x, int64_t y, int32_t on);
void ttf_edge_add(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t ttf_edge_count();
void ttf_quad_flatten(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1);
int32_t isqrt(int64_t n);

// Rasteriser result of the last ttf_rasterize, whole pixels.
extern int32_t ttf_bmp_w, ttf_bmp_h, ttf_bmp_left, ttf_bmp_top, ttf_bmp_advance;
// A new coverage bitmap (ttf_bmp_w x ttf_bmp_h bytes, 0..255, top row first; the caller frees it
// with delete[]) or null.
uint8_t* ttf_rasterize(int32_t slot, int32_t glyph, int32_t px);

struct GlyphEntry {
    int32_t used, slot, cp, size, w, h, left, top, advance;
    uint8_t* bitmap;
};
int32_t ttf_cache_hash(int32_t cp, int32_t size);
// Entry number of the glyph, rasterised on a miss.
int32_t ttf_cache_get(int32_t slot, int32_t cp, int32_t size);
const GlyphEntry& ttf_cache_entry(int32_t i);

// The code point at pos; the position after it in utf8_pos.
extern int32_t utf8_pos;
int32_t utf8_next(const char* text, int32_t pos);

void gfx2d_coverage_blit(const uint8_t* bitmap, int32_t w, int32_t h, int32_t x, int32_t y, uint32_t colour);
// Draws text with line feeds; the pen's x after the text.
int32_t gfx2d_font_draw(int32_t slot, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t px);
int32_t gfx2d_font_width(int32_t slot, const char* text, int32_t px);
int32_t gfx2d_font_line_height(int32_t slot, int32_t px);

// TrueType when the slot is valid, else bitmap text at scale max(1, size / 8).
void gfx2d_text(int32_t slot, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t size);
int32_t gfx2d_text_width(int32_t slot, const char* text, int32_t size);
int32_t gfx2d_text_height(int32_t slot, int32_t size);
