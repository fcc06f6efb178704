// Radiance RGBE (".hdr") sky images into 32-bit float RGB or shared-exponent texels with their mip chain,
// with the brightest pixel and the sun's light.
#pragma once
#include <cstdint>

// Results of the last successful read.
extern float hdr_peak;       // largest red + green + blue, before the clamp to 60000
extern int hdr_peak_x;       // its column
extern int hdr_peak_y;       // its row, from the top
extern float hdr_sun[3];     // solid-angle weighted excess above 20 of the bright pixels

// width x height x 3 floats (at most 60000 each), rows from the top, in a malloc'd buffer the caller frees;
// sets the descriptor to (w, h, 3, 32) and logs the summary line. Null with a "hdr: " line on failure.
float* hdr_read(const char* path);
// The same over a file already in memory; path only names it in the log lines.
float* hdr_decode(const uint8_t* data, int n, const char* path);

// The image as RGB9E5 texels (red in bits 0-8, green 9-17, blue 18-26, the shared exponent 27-31: the
// layout GL_RGB9_E5 and E5B9G9R9 sample) followed by its whole mip chain, each level half the one above
// (at least 1) and the 2 x 2 box average of its floats; rows from the top, in a malloc'd buffer the caller
// frees, *levels the number of levels. Reads, measures and logs as hdr_read; no float image is held.
uint32_t* hdr_read_rgb9e5(const char* path, int* levels);
uint32_t* hdr_decode_rgb9e5(const uint8_t* data, int n, const char* path, int* levels);
// Starts decoding path into its texel chain on a thread: the next hdr_read_rgb9e5 of that same path
// waits for it and returns it (logging and setting the results then, as its own read would); a read
// of any other path reads that file itself. One path at a time; a new prefetch drops the last.
void hdr_prefetch(const char* path);
// Waits for the decode and frees it if nobody took it.
void hdr_prefetch_drop();
// One texel: each channel clamped to 0 .. 65408 and rounded to the nearest step of the shared exponent.
uint32_t hdr_rgb9e5_pack(float r, float g, float b);
void hdr_rgb9e5_unpack(uint32_t texel, float* rgb);
// Texels in a w x h chain down to 1 x 1, and its level count.
int64_t hdr_chain_texels(int w, int h, int* levels);
