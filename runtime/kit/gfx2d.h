// The 2D kit: a 320x240 software frame buffer of 0x00RRGGBB pixels with a camera, zoom, shake,
// clip rectangle and additive blend, a 5x7 bitmap font, presentation on the game window and a
// PPM dump. Its start-up opens the one game window.
#pragma once
#include <cstdint>

// Allocates every store of the kit, clears the frame and opens the game window.
void gfx2d_init();

int32_t gfx2d_width();
int32_t gfx2d_height();
// The frame buffer itself, width x height pixels, top row first.
uint32_t* gfx2d_pixels();

// One shake step, then every pixel = colour (no camera, clip or blend).
void gfx2d_cls(uint32_t colour);
// Drawing through camera, shake, zoom, clip and blend.
void gfx2d_pset(int32_t x, int32_t y, uint32_t colour);
// The frame pixel in frame coordinates; 0 outside the frame.
uint32_t gfx2d_pget(int32_t x, int32_t y);
void gfx2d_rectfill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void gfx2d_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void gfx2d_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
void gfx2d_circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour);
void gfx2d_circlefill(int32_t cx, int32_t cy, int32_t r, uint32_t colour);
void gfx2d_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour);
void gfx2d_plot4(int32_t cx, int32_t cy, int32_t dx, int32_t dy, uint32_t colour);
void gfx2d_tri(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
void gfx2d_trifill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
void gfx2d_bar(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t max, uint32_t fg, uint32_t bg);
// Per-channel sum, each channel at most 255, top byte 0.
uint32_t gfx2d_color_add(uint32_t a, uint32_t b);

void gfx2d_camera(int32_t x, int32_t y);
// Moves the camera toward centring (x, y); rate is 16.16.
void gfx2d_camera_follow(int32_t x, int32_t y, int32_t rate);
// 16.16 factor; 1 when it differs from 1.0.
int32_t gfx2d_zoom(int32_t factor);
void gfx2d_shake(int32_t strength, int32_t frames);
void gfx2d_shake_tick();
void gfx2d_shake_roll(int32_t strength);
void gfx2d_clip(int32_t x, int32_t y, int32_t w, int32_t h);
void gfx2d_clip_reset();
// 1 additive, anything else overwrite.
void gfx2d_blend(int32_t mode);

// Bitmap text: characters 32..90, lower case drawn as capitals, 6 x scale pixels a character.
void gfx2d_char(int32_t x, int32_t y, int32_t code, uint32_t colour, int32_t scale);
void gfx2d_print(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t scale);
void gfx2d_print_int(int32_t x, int32_t y, int32_t n, uint32_t colour, int32_t scale);
int32_t gfx2d_print_width(const char* text);
// The 413-character glyph text: 59 glyphs of 7 rows, "0" + a 5-bit row mask (bit 4 leftmost).
const char* gfx2d_font_table();

// The window: presents the frame at the window scale (then sleeps 16 ms), runs the message pump
// (returns the frame key: 10 Enter, 27 Esc, 32 Space, "a" "w" "d" "s" for the arrows, else the
// key's character, 0 for none), tells whether the window is open, and closes it.
void gfx2d_flip();
int32_t gfx2d_pump();
int32_t gfx2d_running();
void gfx2d_quit();

// Writes the frame as a binary PPM (P6); skipped when the file cannot be opened.
void gfx2d_save_ppm(const char* path);

// Copy the text's bytes (no terminator) / n in decimal into buf from pos on; the position after.
int32_t gfx2d_buf_put_str(char* buf, int32_t pos, const char* text);
int32_t gfx2d_buf_put_int(char* buf, int32_t pos, int32_t n);
