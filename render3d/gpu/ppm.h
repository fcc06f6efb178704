// Raw PPM ("P6") files into pixels, with an optional box downscale.
#pragma once
#include <cstdint>

// RGB pixels of width / f by height / f (f = factor when 2 or more, else 1), each the integer mean of its f x f
// source pixels, rows from the top, in a malloc'd buffer the caller frees; sets the descriptor to
// (width / f, height / f, 3, 8). Null, with no log line, when the file is unreadable or its header or size is not
// acceptable. The magic is not examined and the maximum value is read and ignored.
uint8_t* ppm_read_pixels(const char* path, int factor);
// The same over a file already in memory.
uint8_t* ppm_decode(const uint8_t* data, int n, int factor);
