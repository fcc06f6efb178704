// The bitmap font atlas (font.json and font.png of a font folder) and the text drawn from it through
// the overlay: UTF-8 decoding, glyph lookup, measuring, drawing, shadows, centring and wrapping.
// Sizes are pixels per em; y is the top of a line, whose baseline lies at y + 0.8 size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t FONT_MAP_SIZE = 8192;

extern int32_t font_tex;  // 0 while no font is loaded
extern int32_t font_cols, font_rows, font_cell, font_em;
extern float font_pad_x, font_base_y;
extern int32_t font_glyphs;
extern std::vector<float> font_adv;
extern std::vector<int32_t> font_map;  // glyph + 1 per code point below 8192, 0 none
extern std::vector<int32_t> font_far_codes, font_far_glyphs;
extern int32_t font_space, font_fallback;
// The smallest size text is measured and drawn at, 0 none: a smaller text is drawn at this size,
// centred on the line it was given. The HUD and the menus raise it to font_readable_px while they draw.
extern int32_t font_min_size;
// The smallest text a player can read on a 540-line window.
inline constexpr int32_t font_readable_px = 11;
int32_t text_size_floored(int32_t size);

// 1 when the folder's font was loaded, else 0 and the current font stays.
int font_load(const char* font_dir);
// Reads the glyph tables of a font.json text for the atlas tex and makes them current; 0 (tables
// unchanged) when the file cannot describe a usable font.
int font_tables_load(const std::string& json_text, int32_t tex);

// Code point at byte pos of a text of len bytes; its byte length (1..4) in *clen.
int32_t text_decode_char(const char* text, int32_t pos, int32_t len, int32_t* clen);
int32_t font_glyph_index(uint32_t cp);

int32_t text_width(int32_t size, const char* text);
int32_t text_draw(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a);
int32_t text_draw_shadowed(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a);
int32_t text_draw_centred(int32_t cx, int32_t y, int32_t size, const char* text, float r, float g, float b, float a);
// The y below the last line.
int32_t text_draw_wrapped(int32_t x, int32_t y, int32_t size, int32_t max_w, const char* text, float r, float g,
                          float b, float a);
