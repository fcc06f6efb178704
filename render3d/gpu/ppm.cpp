/*
 * Turns a raw PPM image into packed 8-bit RGB, averaged down by a whole factor on request. Reading
 * by path loads the file, hands its bytes to the decoder and frees them, which is possible because
 * the pixels are a separate copy. The shared image descriptor changes only once decoding has
 * succeeded.
 */
#include "render3d/gpu/ppm.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "render3d/gpu/png.h"

namespace {

// Skips blanks, line feeds, carriage returns and tabs, then reads decimal digits; a number that does not start
// with a digit is 0, one beyond the int range is -1.
int header_number(const uint8_t* data, int n, int* p) {
    int i = *p;
    while (i < n && (data[i] == ' ' || data[i] == '\n' || data[i] == '\r' || data[i] == '\t')) ++i;
    int64_t v = 0;
    while (i < n && data[i] >= '0' && data[i] <= '9') {
        // Past INT_MAX the value stops growing while its digits are still consumed, so v cannot
        // overflow and the position ends after the number.
        if (v <= INT_MAX) v = v * 10 + (data[i] - '0');
        ++i;
    }
    *p = i;
    return v > INT_MAX ? -1 : (int)v;
}

}  // namespace

uint8_t* ppm_decode(const uint8_t* data, int n, int factor) {
    if (!data || n < 2) return nullptr;
    int p = 2;
    int w = header_number(data, n, &p);
    int h = header_number(data, n, &p);
    header_number(data, n, &p);
    // Only one separator byte is skipped here, because pixel data may itself begin with a byte
    // that looks like a blank.
    p += 1;
    // A 4 x 2 image needs 24 bytes: 24 / 3 = 8 pixels passes, 23 / 3 = 7 is refused.
    if (w < 1 || h < 1 || p > n || (int64_t)w * h > (int64_t)(n - p) / 3) return nullptr;
    int f = factor >= 2 ? factor : 1;
    // At factor 2 a 7 x 5 image gives 3 x 2; the leftover column and row are dropped.
    int ow = w / f, oh = h / f;
    // A factor larger than the image leaves no pixel: refused rather than an empty image.
    if (ow < 1 || oh < 1) return nullptr;
    const uint8_t* src = data + p;
    uint8_t* out = (uint8_t*)malloc((size_t)ow * oh * 3);
    if (!out) return nullptr;
    if (f == 1) {
        for (int64_t i = 0; i < (int64_t)w * h * 3; ++i) out[i] = src[i];
    } else {
        std::vector<int64_t> sum((size_t)ow * 3);
        const int64_t area = (int64_t)f * f;
        for (int oy = 0; oy < oh; ++oy) {
            for (auto& s : sum) s = 0;
            for (int r = 0; r < f; ++r) {
                const uint8_t* row = src + ((int64_t)oy * f + r) * w * 3;
                for (int ox = 0; ox < ow; ++ox) {
                    const uint8_t* q = row + (int64_t)ox * f * 3;
                    int64_t* s = &sum[(size_t)ox * 3];
                    for (int k = 0; k < f; ++k, q += 3) {
                        s[0] += q[0];
                        s[1] += q[1];
                        s[2] += q[2];
                    }
                }
            }
            uint8_t* o = out + (int64_t)oy * ow * 3;
            for (int i = 0; i < ow * 3; ++i) o[i] = (uint8_t)(sum[(size_t)i] / area);
        }
    }
    img_w = ow;
    img_h = oh;
    img_channels = 3;
    img_bits = 8;
    return out;
}

uint8_t* ppm_read_pixels(const char* path, int factor) {
    uint8_t* data = image_file_read(path);
    if (!data) return nullptr;
    uint8_t* px = ppm_decode(data, img_file_len, factor);
    free(data);
    return px;
}
