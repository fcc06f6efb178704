// The 2D kit's PNG subset, image slots, nine-slice drawing and sprite sheet.
#include "runtime/kit/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/deflate.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/pack.h"

// Reads files into memory, decodes PNG data to 0xAARRGGBB pixels and keeps the results as numbered
// images or as 16x16 sprites. The decoder leaves its result in the shared globals, and the loaders
// move or copy it from there at once, since the next decode overwrites it. Images are drawn in
// frame coordinates with alpha mixing, past the camera, clip and blend mode; sprites go through
// the kit's ordinary drawing and obey all three. The slots and the sheet are made on first use.
int32_t gfx2d_file_len = 0;
int32_t gfx2d_png_w = 0;
int32_t gfx2d_png_h = 0;
std::vector<uint32_t> gfx2d_png_pixels;

static const int32_t IMG_SLOTS = 32, SPRITES = 160;

static bool img_ready = false;
static int32_t img_count = 0;
static std::vector<uint32_t> img_pixels[IMG_SLOTS];
static int32_t img_w[IMG_SLOTS], img_h[IMG_SLOTS];
static int32_t spr_count = 0;
static std::vector<uint32_t> spr_sheet;  // SPRITES x 256 pixels

// Clears the slots and the sheet once; each public function that uses them calls this first, so
// explicit start-up is optional.
static void img_ensure() {
    if (img_ready) return;
    for (int32_t i = 0; i < IMG_SLOTS; ++i) {
        img_pixels[i].clear();
        img_w[i] = 0;
        img_h[i] = 0;
    }
    img_count = 0;
    spr_sheet.assign((size_t)SPRITES * 256, 0);
    spr_count = 0;
    img_ready = true;
}

void gfx2d_images_init() { img_ensure(); }

// Numbers handed out earlier no longer refer to anything after this; loading starts again at 0.
void gfx2d_images_reset() {
    img_ready = false;
    img_ensure();
}

int32_t hex_digit_value(int32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads outside the buffer give 0. The limit is written as len - 4 so that a large pos cannot
// overflow the test.
uint32_t be_u32(const uint8_t* b, int64_t len, int64_t pos) {
    if (pos < 0 || pos > len - 4) return 0;
    return ((uint32_t)b[pos] << 24) | ((uint32_t)b[pos + 1] << 16) | ((uint32_t)b[pos + 2] << 8) | b[pos + 3];
}

uint32_t be_u16(const uint8_t* b, int64_t len, int64_t pos) {
    if (pos < 0 || pos > len - 2) return 0;
    return ((uint32_t)b[pos] << 8) | b[pos + 1];
}

// The 16-bit cast brings the sign back: bytes FF FE read as -2.
int32_t be_s16(const uint8_t* b, int64_t len, int64_t pos) { return (int16_t)(uint16_t)be_u16(b, len, pos); }

int32_t byte_s8(const uint8_t* b, int64_t len, int64_t pos) {
    if (pos < 0 || pos >= len) return 0;
    return (int8_t)b[pos];
}

int32_t tag_eq4(const uint8_t* b, int64_t len, int64_t pos, const char* tag) {
    if (pos < 0 || pos > len - 4) return 0;
    return memcmp(b + pos, tag, 4) == 0;
}

// A missing, unreadable or empty file gives an empty result and a length of 0, so callers cannot
// tell these apart.
std::vector<uint8_t> gfx2d_file_load(const char* path) {
    std::vector<uint8_t> out;
    gfx2d_file_len = 0;
    FILE* f = path ? pack_fopen(path, "rb") : nullptr;
    if (!f) return out;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Lengths are 32-bit: a larger file is refused.
        if (out.size() + n > 0x7FFFFFF0u) {
            out.clear();
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    fclose(f);
    gfx2d_file_len = (int32_t)out.size();
    return out;
}

// Empties the shared result. It runs at the start of each decode, so a failed one cannot leave an
// earlier picture behind, and after a sprite load to drop the source picture.
static void png_fail() {
    gfx2d_png_w = 0;
    gfx2d_png_h = 0;
    gfx2d_png_pixels.clear();
}

// Picks the neighbour nearest to a + b - c. Ties must go to a, then b, as PNG demands, or rows
// decode wrongly. For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and
// b wins.
static int32_t paeth(int32_t a, int32_t b, int32_t c) {
    int32_t p = a + b - c;
    int32_t pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// A sample of depth bits (1..8) at sample index i of a row, most significant bits first.
static uint32_t row_bits(const uint8_t* row, int64_t i, int32_t depth) {
    // With depth 2 and i = 5 the sample starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
    int64_t bit = i * depth;
    uint32_t byte = row[bit >> 3];
    int32_t shift = 8 - depth - (int32_t)(bit & 7);
    return (byte >> shift) & ((1u << depth) - 1);
}

// Works in four stages: gather the chunks, check the sizes, inflate and undo the row filters, then
// convert the samples. Returns 1 on success and 0 with an empty shared result otherwise.
int32_t gfx2d_png_decode_bytes(const uint8_t* d, int32_t len) {
    png_fail();
    if (!d || len <= 7 || d[0] != 0x89 || d[1] != 'P') return 0;
    int64_t width = 0, height = 0;
    int32_t depth = 0, ctype = 0;
    uint32_t pal[256];
    memset(pal, 0, sizeof pal);
    uint8_t trns[256];
    int32_t trns_n = 0;
    std::vector<uint8_t> idat;
    int64_t pos = 8;
    // A chunk is a 4-byte length, a 4-byte tag, the data and a 4-byte checksum. A chunk that runs
    // past the end stops the walk, and what was gathered so far is still used.
    while (len - pos >= 8) {
        uint32_t clen = be_u32(d, len, pos);
        if (clen & 0x80000000u) break;
        int64_t data = pos + 8;
        if (data + clen > len) break;
        if (tag_eq4(d, len, pos + 4, "IEND")) break;
        if (tag_eq4(d, len, pos + 4, "IHDR")) {
            if (clen >= 10) {
                width = be_u32(d, len, data);
                height = be_u32(d, len, data + 4);
                depth = d[data + 8];
                ctype = d[data + 9];
            }
        } else if (tag_eq4(d, len, pos + 4, "PLTE")) {
            // At most 256 entries of 3 bytes fit the table; an incomplete last entry is ignored.
            int64_t n = clen > 768 ? 768 : clen;
            for (int64_t k = 0; k + 2 < n; k += 3)
                pal[k / 3] = ((uint32_t)d[data + k] << 16) | ((uint32_t)d[data + k + 1] << 8) | d[data + k + 2];
        } else if (tag_eq4(d, len, pos + 4, "tRNS")) {
            // One alpha value for each palette entry; used below for colour type 3 only.
            trns_n = clen > 256 ? 256 : (int32_t)clen;
            memcpy(trns, d + data, (size_t)trns_n);
        } else if (tag_eq4(d, len, pos + 4, "IDAT")) {
            // The compressed stream may be split over several chunks at any byte, so the pieces
            // are joined before inflating.
            idat.insert(idat.end(), d + data, d + data + clen);
        }
        // The checksum is stepped over, not verified.
        pos = data + clen + 4;
    }
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
    int32_t channels = ctype == 4 ? 2 : ctype == 6 ? 4 : ctype == 2 ? 3 : 1;
    int64_t bpp = (int64_t)depth * channels;
    // A depth of 0 carries no samples: its rows are empty, so any size would "fit" the data.
    if (bpp <= 0) return 0;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    int64_t row_bytes = (bpp * width + 7) / 8;
    // Both the filtered data and the pixels must fit a signed 32-bit size.
    if (row_bytes + 1 > 0x7FFFFFFF / height) return 0;
    // Each row carries one filter byte in front of its samples, hence the + 1 here and in the row
    // offsets below.
    int64_t raw_size = height * (row_bytes + 1);
    if (raw_size > 0x7FFFFFFF || width * height > 0x7FFFFFFF / 4) return 0;
    // The stream starts with a 2-byte zlib header whose low four bits must be 8, the deflate
    // method. The header is skipped because inflate_raw takes the bare deflate data.
    if (idat.size() < 2 || (idat[0] & 15) != 8) return 0;
    // A tiny file must not claim gigabytes: the data must be able to reach the image's size.
    if (!inflate_size_reachable((int64_t)idat.size() - 2, raw_size)) return 0;
    // Zero-filled, so rows that a short stream does not reach read as filter 0 with zero samples.
    std::vector<uint8_t> raw((size_t)raw_size, 0);
    if (idat.size() - 2 > 0x7FFFFFFF) return 0;
    int32_t got = inflate_raw(idat.data() + 2, (int32_t)(idat.size() - 2), raw.data(), (int32_t)raw_size);
    if (got < 0) return 0;
    idat.clear();

    // Filters look back one whole pixel, or one byte when pixels are smaller: 4 channels of 16
    // bits give 8, a single 1-bit channel gives 1.
    int64_t dist = (bpp + 7) / 8;
    if (dist < 1) dist = 1;
    const uint8_t* prev = nullptr;
    // Filters are undone in place from top to bottom, because each row builds on the restored
    // bytes to the left and in the row above. Neighbours outside the image count as 0, and a
    // filter number outside 1..4 leaves the row as it is.
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* line = raw.data() + y * (row_bytes + 1);
        int32_t filter = line[0];
        uint8_t* row = line + 1;
        for (int64_t i = 0; i < row_bytes && filter >= 1 && filter <= 4; ++i) {
            int32_t a = i >= dist ? row[i - dist] : 0;
            int32_t b = prev ? prev[i] : 0;
            int32_t c = prev && i >= dist ? prev[i - dist] : 0;
            int32_t pred = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The sum wraps at 256, as the filters require.
            row[i] = (uint8_t)(row[i] + pred);
        }
        prev = row;
    }

    std::vector<uint32_t> px((size_t)(width * height));
    // Samples are read at 1, 2, 4 or 8 bits, or as the high byte of a 16-bit sample; other
    // depths are black.
    bool bits_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    bool bytes8 = depth == 8 || depth == 16;
    int32_t step = depth == 16 ? 2 : 1;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + y * (row_bytes + 1) + 1;
        uint32_t* out = px.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            // Opaque black stays for colour type and depth pairs that no branch below handles.
            uint32_t v = 0xFF000000u;
            if (ctype == 0 && bits_ok) {
                uint32_t s = row_bits(row, x, depth);
                // Spreads short samples over 0..255: at depth 2 the value 2 becomes 2 * 255 / 3 =
                // 170.
                if (depth < 8) s = s * 255 / ((1u << depth) - 1);
                v = 0xFF000000u | (s << 16) | (s << 8) | s;
            } else if (ctype == 0 && depth == 16) {
                uint32_t s = row[x * 2];
                v = 0xFF000000u | (s << 16) | (s << 8) | s;
            } else if (ctype == 3 && bits_ok) {
                uint32_t idx = row_bits(row, x, depth);
                // Palette entries beyond the alpha list are opaque.
                uint32_t a = (int32_t)idx < trns_n ? trns[idx] : 255;
                v = (a << 24) | pal[idx];
            } else if (ctype == 2 && bytes8) {
                // With 16-bit samples step is 2, so p[0], p[step] and p[2 * step] are the high
                // bytes of the three channels.
                const uint8_t* p = row + x * 3 * step;
                v = 0xFF000000u | ((uint32_t)p[0] << 16) | ((uint32_t)p[step] << 8) | p[2 * step];
            } else if (ctype == 4 && bytes8) {
                const uint8_t* p = row + x * 2 * step;
                v = ((uint32_t)p[step] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[0] << 8) | p[0];
            } else if (ctype == 6 && bytes8) {
                const uint8_t* p = row + x * 4 * step;
                v = ((uint32_t)p[3 * step] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[step] << 8) | p[2 * step];
            }
            out[x] = v;
        }
    }
    // The shared result is filled only here, once nothing more can fail.
    gfx2d_png_w = (int32_t)width;
    gfx2d_png_h = (int32_t)height;
    gfx2d_png_pixels = std::move(px);
    return 1;
}

int32_t gfx2d_png_decode(const char* path) {
    std::vector<uint8_t> file = gfx2d_file_load(path);
    if (file.empty()) {
        png_fail();
        return 0;
    }
    return gfx2d_png_decode_bytes(file.data(), (int32_t)file.size());
}

int32_t gfx2d_image_load(const char* path) {
    img_ensure();
    if (img_count >= IMG_SLOTS) return -1;
    if (!gfx2d_png_decode(path)) return -1;
    // The slot is taken after a successful decode, so a failed load uses none up.
    int32_t s = img_count++;
    img_pixels[s] = std::move(gfx2d_png_pixels);
    img_w[s] = gfx2d_png_w;
    img_h[s] = gfx2d_png_h;
    gfx2d_png_pixels.clear();
    return s;
}

int32_t gfx2d_image_count() {
    img_ensure();
    return img_count;
}

int32_t gfx2d_image_width(int32_t slot) {
    img_ensure();
    return slot >= 0 && slot < img_count ? img_w[slot] : 0;
}

int32_t gfx2d_image_height(int32_t slot) {
    img_ensure();
    return slot >= 0 && slot < img_count ? img_h[slot] : 0;
}

// Returns the pixel's alpha even when the point lies outside the frame and nothing is drawn.
// Coordinates are frame pixels.
int32_t gfx2d_pset_argb(int32_t x, int32_t y, uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 0) return 0;
    if (x < 0 || y < 0 || x >= gfx2d_width() || y >= gfx2d_height()) return (int32_t)a;
    uint32_t* p = gfx2d_pixels() + (size_t)y * (size_t)gfx2d_width() + (size_t)x;
    if (a == 255) {
        *p = argb & 0xFFFFFFu;
        return 255;
    }
    uint32_t out = 0;
    for (int32_t sh = 0; sh <= 16; sh += 8) {
        uint32_t s = (argb >> sh) & 255, f = (*p >> sh) & 255;
        // A weighted mean for each channel: source 200 over 100 at alpha 128 gives (25600 + 12700)
        // / 255 = 150.
        out |= ((s * a + f * (255 - a)) / 255) << sh;
    }
    *p = out;
    return (int32_t)a;
}

void gfx2d_image_draw(int32_t slot, int32_t x, int32_t y) {
    img_ensure();
    if (slot < 0 || slot >= img_count) return;
    for (int32_t i = 0; i < img_h[slot]; ++i) {
        // Summed in 64 bits so that a position near the integer limit cannot wrap back into the
        // frame.
        int64_t fy = (int64_t)y + i;
        if (fy < 0 || fy >= gfx2d_height()) continue;
        for (int32_t j = 0; j < img_w[slot]; ++j) {
            int64_t fx = (int64_t)x + j;
            if (fx < 0 || fx >= gfx2d_width()) continue;
            gfx2d_pset_argb((int32_t)fx, (int32_t)fy, img_pixels[slot][(size_t)i * img_w[slot] + j]);
        }
    }
}

// Target rows and columns outside the frame are skipped before their source is looked up.
static void draw_mapped(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t border, bool nine) {
    img_ensure();
    if (slot < 0 || slot >= img_count || w <= 0 || h <= 0) return;
    int32_t sw = img_w[slot], sh = img_h[slot];
    // Limits the loop to visible rows: with y = -5 and h = 20 it starts at row 5. Columns are
    // treated alike below.
    int64_t i0 = std::max<int64_t>(0, -(int64_t)y), i1 = std::min<int64_t>(h, (int64_t)gfx2d_height() - y);
    int64_t j0 = std::max<int64_t>(0, -(int64_t)x), j1 = std::min<int64_t>(w, (int64_t)gfx2d_width() - x);
    for (int64_t i = i0; i < i1; ++i) {
        // Plain scaling takes the nearest source row at or below: a 16-row image drawn 32 high
        // reads row 15 for target row 31.
        int64_t sy = nine ? gfx2d_nine_map((int32_t)i, h, sh, border) : ((int64_t)sh * i) / h;
        if (sy < 0 || sy >= sh) continue;
        for (int64_t j = j0; j < j1; ++j) {
            int64_t sx = nine ? gfx2d_nine_map((int32_t)j, w, sw, border) : ((int64_t)sw * j) / w;
            if (sx < 0 || sx >= sw) continue;
            gfx2d_pset_argb((int32_t)(x + j), (int32_t)(y + i), img_pixels[slot][(size_t)sy * sw + (size_t)sx]);
        }
    }
}

void gfx2d_image_draw_scaled(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) {
    draw_mapped(slot, x, y, w, h, 0, false);
}

void gfx2d_image_draw_nine(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t border) {
    draw_mapped(slot, x, y, w, h, border, true);
}

// Maps target position t of T to a source position of S, keeping b pixels at both ends unscaled.
// With T = 100, S = 30, b = 10: t = 5 gives 5, t = 95 gives 25, and t = 50 gives 10 + 10 * 40 / 80
// = 15.
int32_t gfx2d_nine_map(int32_t t, int32_t T, int32_t S, int32_t b) {
    // When the two borders leave no middle part in the target or the source, the whole length is
    // stretched evenly; this also keeps the last division away from zero.
    if (2 * (int64_t)b >= T || 2 * (int64_t)b >= S) return (int32_t)(((int64_t)t * S) / (T > 1 ? T : 1));
    if (t < b) return t;
    if (t >= T - b) return (int32_t)((int64_t)t + S - T);
    return (int32_t)(b + ((int64_t)(S - 2 * b) * (t - b)) / (T - 2 * b));
}

// Takes the top-left 16x16 pixels; a smaller picture is padded with transparent ones. The sprite
// number is used up only on success.
int32_t gfx2d_sprite_load_png(const char* path) {
    img_ensure();
    if (spr_count >= SPRITES) return -1;
    if (!gfx2d_png_decode(path)) return -1;
    uint32_t* s = spr_sheet.data() + (size_t)spr_count * 256;
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t c = 0; c < 16; ++c) {
            uint32_t v = 0;
            if (r < gfx2d_png_h && c < gfx2d_png_w) {
                uint32_t p = gfx2d_png_pixels[(size_t)r * gfx2d_png_w + c];
                // Sprites have no partial alpha: from 128 up a pixel becomes fully opaque, below
                // that it is stored as 0. The drawing functions rely on this.
                if ((p >> 24) >= 128) v = p | 0xFF000000u;
            }
            s[r * 16 + c] = v;
        }
    png_fail();
    return spr_count++;
}

// Reads a line-based sheet and appends its sprites. The first character decides: s starts a
// sprite, p sets a colour, # is skipped, and other lines are pixel rows with one palette character
// per pixel. A pixel row therefore cannot begin with s, p or #.
void gfx2d_sprites_load_text(const char* path) {
    img_ensure();
    std::vector<uint8_t> file = gfx2d_file_load(path);
    if (file.empty()) {
        spr_count = 0;
        return;
    }
    // The palette lasts for one call and starts transparent. A colour must be set before the rows
    // that use it; changing it later does not alter rows already read.
    uint32_t pal[128];
    memset(pal, 0, sizeof pal);
    int32_t cur = -1, rows = 0;
    size_t i = 0, n = file.size();
    while (i < n) {
        size_t e = i;
        while (e < n && file[e] != '\n') ++e;
        const uint8_t* line = file.data() + i;
        size_t len = e - i;
        int32_t first = len ? line[0] : 0;
        if (first == 's') {
            if (spr_count < SPRITES) {
                cur = spr_count++;
                // The cell may still hold pixels from before the count was set back, and short or
                // absent rows must stay transparent.
                memset(spr_sheet.data() + (size_t)cur * 256, 0, 256 * sizeof(uint32_t));
            } else {
                // With the sheet full, the rows of further sprites are dropped instead of landing
                // in the last one.
                cur = -1;
            }
            rows = 0;
        } else if (first == 'p') {
            // The palette character sits at index 4 and the colour at 6 to 11, as in "pal a
            // ff8000". The test against 128 keeps the table index in range.
            if (len >= 5 && line[4] < 128) {
                uint32_t v = 0;
                for (size_t k = 6; k < 12 && k < len; ++k) {
                    int32_t h = hex_digit_value(line[k]);
                    if (h >= 0) v = (v << 4) | (uint32_t)h;
                }
                pal[line[4]] = 0xFF000000u | (v & 0xFFFFFFu);
            }
        } else if (first == '#') {
        } else if (cur >= 0 && rows < 16) {
            uint32_t* s = spr_sheet.data() + (size_t)cur * 256 + (size_t)rows * 16;
            // The mask keeps bytes from 128 up inside the palette; characters past the sixteenth
            // are ignored.
            for (size_t k = 0; k < 16 && k < len; ++k) s[k] = pal[line[k] & 0x7F];
            rows += 1;
        }
        i = e + 1;
    }
}

int32_t gfx2d_sprite_count() {
    img_ensure();
    return spr_count;
}

uint32_t gfx2d_sprite_pixel(int32_t n, int32_t col, int32_t row) {
    img_ensure();
    if (n < 0 || n >= spr_count || col < 0 || col > 15 || row < 0 || row > 15) return 0;
    return spr_sheet[(size_t)n * 256 + (size_t)row * 16 + (size_t)col];
}

void gfx2d_sprite_draw(int32_t n, int32_t x, int32_t y) {
    img_ensure();
    if (n < 0 || n >= spr_count) return;
    const uint32_t* s = spr_sheet.data() + (size_t)n * 256;
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t c = 0; c < 16; ++c)
            if (s[r * 16 + c] > 0xFFFFFFu) gfx2d_pset(x + c, y + r, s[r * 16 + c] & 0xFFFFFFu);
}

void gfx2d_sprite_draw_scaled(int32_t n, int32_t x, int32_t y, int32_t sc) {
    img_ensure();
    if (n < 0 || n >= spr_count || sc <= 0) return;
    const uint32_t* s = spr_sheet.data() + (size_t)n * 256;
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t c = 0; c < 16; ++c)
            if (s[r * 16 + c] > 0xFFFFFFu) gfx2d_rectfill(x + c * sc, y + r * sc, sc, sc, s[r * 16 + c] & 0xFFFFFFu);
}

// A non-zero flip mirrors left to right by reading column 15 - c. A scale of 1 or less draws
// single pixels.
void gfx2d_sprite_draw_ex(int32_t n, int32_t x, int32_t y, int32_t sc, int32_t flip, uint32_t tint) {
    img_ensure();
    if (n < 0 || n >= spr_count) return;
    const uint32_t* s = spr_sheet.data() + (size_t)n * 256;
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t c = 0; c < 16; ++c) {
            uint32_t p = s[r * 16 + (flip ? 15 - c : c)];
            if (p <= 0xFFFFFFu) continue;
            // A non-zero tint replaces the colour of each opaque pixel, giving a silhouette. Black
            // needs a bit in the top byte, such as 0xFF000000, since 0 means no tint.
            uint32_t col = (tint ? tint : p) & 0xFFFFFFu;
            if (sc > 1)
                gfx2d_rectfill(x + c * sc, y + r * sc, sc, sc, col);
            else
                gfx2d_pset(x + c, y + r, col);
        }
}
