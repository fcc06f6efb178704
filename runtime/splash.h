// The splash window shown while the game starts, the window icon, and the image decoding both use.
#pragma once
#include <cstdint>

// Pixels as blue, green, red, alpha bytes, not premultiplied, top-down, rows packed. A new buffer
// (free with free()) and the image's size and horizontal DPI (72 when it declares none or less
// than 1); null when the bytes do not decode.
uint8_t* image_decode_wic(const uint8_t* bytes, int64_t len, int* w, int* h, int* dpi);

// Decodes, blends over bg (0xRRGGBB) and opens the splash; nothing when one is open or the image
// does not decode.
void splash_open(const uint8_t* bytes, int64_t len, uint32_t bg);
// Nothing when no splash is open.
void splash_close();
int splash_is_open();
// Decodes an image file's bytes and makes it the game window's icon.
void window_icon_from_image(const uint8_t* bytes, int64_t len);

// Each colour channel of n BGRA pixels over the background colour; alpha becomes 255.
void splash_blend(uint8_t* px, int64_t n, uint32_t bg);
// The shown size for an image of w x h pixels at the image's DPI, on a display of the given DPI
// and screen size.
void splash_shown_size(int w, int h, int image_dpi, int display_dpi, int screen_w, int screen_h,
                       int* out_w, int* out_h);
