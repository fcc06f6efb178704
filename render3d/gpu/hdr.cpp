#include "render3d/gpu/hdr.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/gpu/png.h"

float hdr_peak = 0;
int hdr_peak_x = 0;
int hdr_peak_y = 0;
float hdr_sun[3] = {0, 0, 0};

namespace {

constexpr float SUN_THRESHOLD = 20.0f;
constexpr float PI = 3.14159265358979f;

// Value times 65536, truncated toward zero (and held inside the 64-bit range).
long long q16(float v) {
    double d = (double)v * 65536.0;
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return LLONG_MAX;
    if (d <= -9.2e18) return LLONG_MIN;
    return (long long)d;
}

// Decimal digits at data[*p]; false when there are none or the number leaves the int range.
bool read_uint(const uint8_t* data, int n, int* p, int* out) {
    int64_t v = 0;
    int i = *p;
    if (i >= n || data[i] < '0' || data[i] > '9') return false;
    while (i < n && data[i] >= '0' && data[i] <= '9') {
        v = v * 10 + (data[i] - '0');
        if (v > INT_MAX) return false;
        ++i;
    }
    *p = i;
    *out = (int)v;
    return true;
}

// One scanline of width pixels into line (width x 4 bytes); false when it runs past the file or its row.
bool read_scanline(const uint8_t* data, int n, int* p, uint8_t* line, int width) {
    int64_t i = *p;
    if (n - i >= 3 && data[i] == 2 && data[i + 1] == 2 && data[i + 2] < 128) {
        i += 4;
        for (int c = 0; c < 4; ++c) {
            int x = 0;
            while (x < width) {
                if (i >= n) return false;
                int cnt = data[i++];
                if (cnt > 128) {
                    cnt -= 128;
                    if (i >= n || cnt > width - x) return false;
                    uint8_t v = data[i++];
                    for (int k = 0; k < cnt; ++k) line[(x + k) * 4 + c] = v;
                } else {
                    if (cnt > width - x || cnt > n - i) return false;
                    for (int k = 0; k < cnt; ++k) line[(x + k) * 4 + c] = data[i + k];
                    i += cnt;
                }
                x += cnt;
            }
        }
    } else {
        if (n - i < (int64_t)width * 4) return false;
        memcpy(line, data + i, (size_t)width * 4);
        i += (int64_t)width * 4;
    }
    *p = (int)i;
    return true;
}

void hdr_log(const char* what, const char* path) { printf("hdr: %s%s\n", what, path ? path : ""); }

}  // namespace

float* hdr_decode(const uint8_t* data, int n, const char* path) {
    if (!data || n <= 0) {
        hdr_log("cannot read ", path);
        return nullptr;
    }
    // The header ends at the first empty line.
    int p = -1;
    for (int i = 0; i + 1 < n; ++i) {
        if (data[i] == '\n' && data[i + 1] == '\n') {
            p = i + 2;
            break;
        }
    }
    int height = 0, width = 0;
    bool ok = p >= 0;
    if (ok) {
        p += 3;  // "-Y "
        ok = read_uint(data, n, &p, &height);
    }
    if (ok) {
        p += 4;  // " +X "
        ok = read_uint(data, n, &p, &width);
    }
    ok = ok && width > 0 && height > 0 && (int64_t)width * height <= INT_MAX / 3;
    if (ok) {
        p += 1;
        // Each scanline takes at least two bytes per 127 values of each component: a file too short for the
        // image it declares is refused before the image is allocated.
        int64_t rle = 4 + 8 * (((int64_t)width + 126) / 127);
        int64_t least = (int64_t)height * (rle < (int64_t)width * 4 ? rle : (int64_t)width * 4);
        ok = p <= n && n - p >= least;
    }
    if (!ok) {
        hdr_log("bad header ", path);
        return nullptr;
    }
    float* img = (float*)malloc(sizeof(float) * (size_t)width * height * 3);
    uint8_t* line = (uint8_t*)malloc((size_t)width * 4);
    if (!img || !line) {
        free(img);
        free(line);
        hdr_log("bad header ", path);
        return nullptr;
    }
    float scale[256];
    for (int e = 0; e < 256; ++e) scale[e] = ldexpf(1.0f, e - 136);
    float peak = 0, sky = 0, sun[3] = {0, 0, 0};
    int peak_x = hdr_peak_x, peak_y = hdr_peak_y;
    const float dphi = 2 * PI / (float)width, dtheta = PI / (float)height;
    for (int y = 0; y < height; ++y) {
        if (!read_scanline(data, n, &p, line, width)) {
            free(img);
            free(line);
            hdr_log("bad header ", path);
            return nullptr;
        }
        float theta = ((float)y + 0.5f) * PI / (float)height;
        float omega = dphi * dtheta * sinf(theta);
        bool upper = y < height / 2;
        float cth = cosf(theta);
        float* o = img + (size_t)y * width * 3;
        for (int x = 0; x < width; ++x, o += 3) {
            const uint8_t* q = line + x * 4;
            if (q[3] == 0) {
                o[0] = o[1] = o[2] = 0;
                continue;
            }
            float sc = scale[q[3]];  // m x 2^(E - 136), exact
            float r = (float)q[0] * sc, g = (float)q[1] * sc, b = (float)q[2] * sc;
            o[0] = r < 60000.0f ? r : 60000.0f;
            o[1] = g < 60000.0f ? g : 60000.0f;
            o[2] = b < 60000.0f ? b : 60000.0f;
            float s = r + g + b;
            if (s > peak) {
                peak = s;
                peak_x = x;
                peak_y = y;
            }
            if (upper) sky += (g < SUN_THRESHOLD ? g : SUN_THRESHOLD) * cth * omega;
            if (g > SUN_THRESHOLD || r > SUN_THRESHOLD) {
                sun[0] += (r > SUN_THRESHOLD ? r - SUN_THRESHOLD : 0.0f) * omega;
                sun[1] += (g > SUN_THRESHOLD ? g - SUN_THRESHOLD : 0.0f) * omega;
                sun[2] += (b > SUN_THRESHOLD ? b - SUN_THRESHOLD : 0.0f) * omega;
            }
        }
    }
    free(line);
    img_w = width;
    img_h = height;
    img_channels = 3;
    img_bits = 32;
    hdr_peak = peak;
    hdr_peak_x = peak_x;
    hdr_peak_y = peak_y;
    for (int c = 0; c < 3; ++c) hdr_sun[c] = sun[c];
    printf("hdr: peak/1000 %lld sky irradiance(up) %lld sun irradiance %lld (Q16.16 = /65536)\n", q16(peak / 1000.0f),
           q16(sky), q16(sun[1]));
    return img;
}

float* hdr_read(const char* path) {
    uint8_t* data = image_file_read(path);
    if (!data) {
        hdr_log("cannot read ", path);
        return nullptr;
    }
    float* img = hdr_decode(data, img_file_len, path);
    free(data);
    return img;
}
