// Image files into pixel buffers: the PNG reader, the shared file read and the descriptor of the last image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The last image read, or the pixels about to become a texture. Readers set all four on success only.
extern int img_w;
extern int img_h;
extern int img_channels;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
extern int img_bits;      // 8, 16 (most significant byte first) or 32 (float)
// Length of the last file that image_file_read returned.
extern int img_file_len;

// The whole file (asset packs first, then the disk) in a malloc'd buffer with 8 zeroed spare bytes, or null
// for a missing, empty or unreadable file. The caller frees it.
uint8_t* image_file_read(const char* path);
// The same with the length in *len and no global touched: safe on any thread.
uint8_t* image_file_bytes(const char* path, int* len);

// Pixels from the top row down, rows packed; the caller frees them. Null (with a "png: " line) on failure.
// Palette images give RGB, grey below 8 bits is scaled to 0..255; transparency and gamma are ignored.
uint8_t* png_read(const char* path);
// The same over a file already in memory; path only names it in the log lines.
uint8_t* png_decode(const uint8_t* data, int n, const char* path);

// One decoded image's descriptor, as the globals above give it, and its file's length.
struct PngImage {
    int w = 0, h = 0, channels = 0, bits = 0, file_len = 0;
};
// Starts decoding the files on that many threads, in list order, a few images ahead of their use:
// png_read of a listed path, once, waits for its decode and returns those pixels. A path whose
// decode has not begun when it is read is read by the caller as usual.
void png_prefetch(const std::vector<std::string>& paths, int threads);
// A listed path that will not be read after all: its decode is freed (or never made).
void png_prefetch_forget(const char* path);
// Stops the workers and frees the images nobody took.
void png_prefetch_drop();

uint32_t png_u32_be(const uint8_t* data, int pos);
bool png_tag_is(const uint8_t* data, int pos, char a, char b, char c, char d);
// Undoes filter type of one scanline in place: buf[row..row+len) against the unfiltered row at buf[prior..].
void png_unfilter(uint8_t* buf, int row, int prior, int len, int bpp, int type);

// Fills pixels whose red + green + blue is below threshold from their non-dark neighbours, one ring per pass.
// Only 8-bit images of 3 or 4 channels, as the descriptor describes them.
void image_mask_dilate(uint8_t* pixels, int threshold, int passes);
