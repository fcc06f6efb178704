// Radiance RGBE (".hdr") sky images into 32-bit float RGB, with the brightest pixel and the sun's light.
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
