// The 2D kit's images: its own PNG subset, 32 image slots drawn with alpha (plain, stretched,
// nine-slice), and a sheet of 160 sprites of 16x16 from PNG files or a small text format.
// Image and sprite pixels are 0xAARRGGBB.
#pragma once
#include <cstdint>
#include <vector>

// Allocates the image slots and the sprite sheet; run by gfx2d_init.
void gfx2d_images_init();

// The whole file (from a pack or the disk); empty when missing or of length 0.
std::vector<uint8_t> gfx2d_file_load(const char* path);
// Length of the last file gfx2d_file_load read.
extern int32_t gfx2d_file_len;

// Decoder result of the last gfx2d_png_decode: sizes 0 and no pixels after a failure.
extern int32_t gfx2d_png_w;
extern int32_t gfx2d_png_h;
extern std::vector<uint32_t> gfx2d_png_pixels;
// 1 and the decoder result, or 0.
int32_t gfx2d_png_decode(const char* path);
// The same over bytes in memory.
int32_t gfx2d_png_decode_bytes(const uint8_t* data, int32_t len);

// Slot 0..31, or -1.
int32_t gfx2d_image_load(const char* path);
int32_t gfx2d_image_count();
int32_t gfx2d_image_width(int32_t slot);
int32_t gfx2d_image_height(int32_t slot);
// Frame-coordinate drawing with alpha; no camera, zoom, clip or blend.
int32_t gfx2d_pset_argb(int32_t x, int32_t y, uint32_t argb);
void gfx2d_image_draw(int32_t slot, int32_t x, int32_t y);
void gfx2d_image_draw_scaled(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h);
void gfx2d_image_draw_nine(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t border);
// The source coordinate of target coordinate t for target size T, source size S and border b.
int32_t gfx2d_nine_map(int32_t t, int32_t T, int32_t S, int32_t b);

// Sprite 0..159, or -1.
int32_t gfx2d_sprite_load_png(const char* path);
// Appends the sprites of a text sheet; an unreadable file empties the sheet.
void gfx2d_sprites_load_text(const char* path);
int32_t gfx2d_sprite_count();
// Pixel (column, row) of sprite n; 0 outside.
uint32_t gfx2d_sprite_pixel(int32_t n, int32_t col, int32_t row);
// Sprites draw through the kit's camera, zoom, clip and blend.
void gfx2d_sprite_draw(int32_t n, int32_t x, int32_t y);
void gfx2d_sprite_draw_scaled(int32_t n, int32_t x, int32_t y, int32_t scale);
void gfx2d_sprite_draw_ex(int32_t n, int32_t x, int32_t y, int32_t scale, int32_t flip, uint32_t tint);

// Forgets every image and sprite (tests only; the game never unloads).
void gfx2d_images_reset();

int32_t hex_digit_value(int32_t c);
// Big-endian reads of bytes[pos..]; 0 when the read would pass len.
uint32_t be_u32(const uint8_t* b, int64_t len, int64_t pos);
uint32_t be_u16(const uint8_t* b, int64_t len, int64_t pos);
int32_t be_s16(const uint8_t* b, int64_t len, int64_t pos);
int32_t byte_s8(const uint8_t* b, int64_t len, int64_t pos);
// 1 when the four bytes at pos equal tag.
int32_t tag_eq4(const uint8_t* b, int64_t len, int64_t pos, const char* tag);
