#include "render3d/gpu/hdr.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// Where the decoded rows go: begin sizes the output (false when it cannot be allocated), row returns
// the float row y is written into, done hands it over once it is complete.
struct RowSink {
    void* ctx;
    bool (*begin)(void* ctx, int w, int h);
    float* (*row)(void* ctx, int y);
    void (*done)(void* ctx, int y);
};

// What a decode measured, kept apart from the globals so that a decode can run on another thread.
struct HdrInfo {
    int w = 0, h = 0;
    float peak = 0, sky = 0, sun[3] = {0, 0, 0};
    int peak_x = 0, peak_y = 0;  // kept when no pixel is brighter than black
};

// The measures become the last read's results, with their summary line.
void hdr_publish(const HdrInfo& r) {
    img_w = r.w;
    img_h = r.h;
    img_channels = 3;
    img_bits = 32;
    hdr_peak = r.peak;
    hdr_peak_x = r.peak_x;
    hdr_peak_y = r.peak_y;
    for (int c = 0; c < 3; ++c) hdr_sun[c] = r.sun[c];
    printf("hdr: peak/1000 %lld sky irradiance(up) %lld sun irradiance %lld (Q16.16 = /65536)\n",
           q16(r.peak / 1000.0f), q16(r.sky), q16(r.sun[1]));
}

bool hdr_decode_rows(const uint8_t* data, int n, const char* path, const RowSink& sink, HdrInfo* info) {
    if (!data || n <= 0) {
        hdr_log("cannot read ", path);
        return false;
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
        return false;
    }
    uint8_t* line = (uint8_t*)malloc((size_t)width * 4);
    if (!line || !sink.begin(sink.ctx, width, height)) {
        free(line);
        hdr_log("bad header ", path);
        return false;
    }
    float scale[256];
    for (int e = 0; e < 256; ++e) scale[e] = ldexpf(1.0f, e - 136);
    float peak = 0, sky = 0, sun[3] = {0, 0, 0};
    int peak_x = info->peak_x, peak_y = info->peak_y;
    const float dphi = 2 * PI / (float)width, dtheta = PI / (float)height;
    for (int y = 0; y < height; ++y) {
        if (!read_scanline(data, n, &p, line, width)) {
            free(line);
            hdr_log("bad header ", path);
            return false;
        }
        float theta = ((float)y + 0.5f) * PI / (float)height;
        float omega = dphi * dtheta * sinf(theta);
        bool upper = y < height / 2;
        float cth = cosf(theta);
        float* o = sink.row(sink.ctx, y);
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
        if (sink.done) sink.done(sink.ctx, y);
    }
    free(line);
    info->w = width;
    info->h = height;
    info->peak = peak;
    info->sky = sky;
    info->peak_x = peak_x;
    info->peak_y = peak_y;
    for (int c = 0; c < 3; ++c) info->sun[c] = sun[c];
    return true;
}

// The float image: rows are decoded in place.
struct FloatImage {
    float* px = nullptr;
    int w = 0;
};

bool float_begin(void* ctx, int w, int h) {
    FloatImage* f = (FloatImage*)ctx;
    f->w = w;
    f->px = (float*)malloc(sizeof(float) * (size_t)w * h * 3);
    return f->px != nullptr;
}
float* float_row(void* ctx, int y) {
    FloatImage* f = (FloatImage*)ctx;
    return f->px + (size_t)y * f->w * 3;
}

// The texel chain: each finished row is packed into its level and, paired with the row above it, box
// filtered into the next level, so that no level is ever held as floats beyond one row.
constexpr int kMaxLevels = 32;
struct Chain {
    uint32_t* tex = nullptr;
    int levels = 0;
    int w[kMaxLevels] = {}, h[kMaxLevels] = {};
    size_t off[kMaxLevels] = {};
    std::vector<float> above[kMaxLevels];  // the even row of each level, waiting for its odd partner
    std::vector<float> out[kMaxLevels];    // the row being built in each level below 0
};

bool chain_begin(void* ctx, int w, int h) {
    Chain* c = (Chain*)ctx;
    int64_t total = hdr_chain_texels(w, h, &c->levels);
    for (int i = 0, lw = w, lh = h; i < c->levels; ++i) {
        c->w[i] = lw;
        c->h[i] = lh;
        c->off[i] = i ? c->off[i - 1] + (size_t)c->w[i - 1] * c->h[i - 1] : 0;
        if (lh > 1) c->above[i].assign((size_t)lw * 3, 0.0f);
        c->out[i].assign((size_t)lw * 3, 0.0f);
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
    }
    c->tex = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)total);
    return c->tex != nullptr;
}
float* chain_row(void* ctx, int) { return ((Chain*)ctx)->out[0].data(); }

void chain_put(Chain* c, int level, int y, const float* row) {
    const int w = c->w[level];
    uint32_t* t = c->tex + c->off[level] + (size_t)y * w;
    for (int x = 0; x < w; ++x) t[x] = hdr_rgb9e5_pack(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
    if (level + 1 >= c->levels) return;
    const float* top = row;
    if (c->h[level] > 1) {
        // Rows pair up 0-1, 2-3, ...; the last row of an odd height has no partner and is left out.
        if ((y & 1) == 0) {
            if (y + 1 < c->h[level]) memcpy(c->above[level].data(), row, sizeof(float) * (size_t)w * 3);
            return;
        }
        top = c->above[level].data();
    }
    float* o = c->out[level + 1].data();
    for (int x = 0; x < c->w[level + 1]; ++x) {
        const int a = (2 * x < w ? 2 * x : w - 1) * 3, b = (2 * x + 1 < w ? 2 * x + 1 : w - 1) * 3;
        for (int k = 0; k < 3; ++k) o[x * 3 + k] = 0.25f * (top[a + k] + top[b + k] + row[a + k] + row[b + k]);
    }
    chain_put(c, level + 1, c->h[level] > 1 ? y / 2 : y, o);
}
void chain_done(void* ctx, int y) {
    Chain* c = (Chain*)ctx;
    chain_put(c, 0, y, c->out[0].data());
}

}  // namespace

uint32_t hdr_rgb9e5_pack(float r, float g, float b) {
    // Nine-bit mantissas under one five-bit exponent (bias 15), rounded to nearest; the powers of two
    // come from the float's own exponent bits.
    const float top = 65408.0f;  // 511 / 512 x 2^16
    r = r > 0.0f ? (r < top ? r : top) : 0.0f;  // NaN goes to 0
    g = g > 0.0f ? (g < top ? g : top) : 0.0f;
    b = b > 0.0f ? (b < top ? b : top) : 0.0f;
    float m = r > g ? r : g;
    m = m > b ? m : b;
    uint32_t bits;
    memcpy(&bits, &m, 4);
    int e = (int)(bits >> 23) - 127;  // floor(log2 m) for a normal m
    int shared = (e > -16 ? e : -16) + 16;  // 0 .. 31
    // One over the step 2^(shared - 24).
    uint32_t inv_bits = (uint32_t)(127 + 24 - shared) << 23;
    float inv;
    memcpy(&inv, &inv_bits, 4);
    if ((int)(m * inv + 0.5f) == 512) {
        ++shared;
        inv *= 0.5f;
    }
    auto mant = [inv](float v) {
        int q = (int)(v * inv + 0.5f);
        return (uint32_t)(q < 511 ? q : 511);
    };
    return mant(r) | mant(g) << 9 | mant(b) << 18 | (uint32_t)shared << 27;
}

void hdr_rgb9e5_unpack(uint32_t t, float* rgb) {
    const float step = ldexpf(1.0f, (int)(t >> 27) - 15 - 9);
    rgb[0] = (float)(t & 511u) * step;
    rgb[1] = (float)(t >> 9 & 511u) * step;
    rgb[2] = (float)(t >> 18 & 511u) * step;
}

int64_t hdr_chain_texels(int w, int h, int* levels) {
    int64_t total = 0;
    int n = 0;
    if (w > 0 && h > 0) {
        while (n < kMaxLevels) {
            total += (int64_t)w * h;
            ++n;
            if (w == 1 && h == 1) break;
            w = w / 2 > 0 ? w / 2 : 1;
            h = h / 2 > 0 ? h / 2 : 1;
        }
    }
    if (levels) *levels = n;
    return total;
}

namespace {
// A decode as the globals stood before it.
HdrInfo hdr_info_now() {
    HdrInfo r;
    r.peak_x = hdr_peak_x;
    r.peak_y = hdr_peak_y;
    return r;
}

uint32_t* chain_decode(const uint8_t* data, int n, const char* path, int* levels, HdrInfo* info) {
    Chain c;
    RowSink sink = {&c, chain_begin, chain_row, chain_done};
    const bool ok = hdr_decode_rows(data, n, path, sink, info);
    if (!ok) {
        free(c.tex);
        c.tex = nullptr;
    }
    *levels = ok ? c.levels : 0;
    return c.tex;
}

// The one sky image decoded ahead of its read on a worker thread; the measures are published when it
// is taken.
struct HdrPrefetch {
    std::thread worker;
    std::string path;
    uint32_t* tex = nullptr;
    int levels = 0, file_len = 0;
    bool missing = false;  // logged when it is taken
    HdrInfo info;
};
// Never destroyed: a process that exits while the worker runs must not end on a joinable thread.
HdrPrefetch& hdr_prefetch_state = *new HdrPrefetch();

void hdr_prefetch_work() {
    HdrPrefetch& p = hdr_prefetch_state;
    int len = 0;
    uint8_t* data = image_file_bytes(p.path.c_str(), &len);
    if (!data) {
        p.missing = true;
        return;
    }
    p.file_len = len;
    p.tex = chain_decode(data, len, p.path.c_str(), &p.levels, &p.info);
    free(data);
}
}  // namespace

float* hdr_decode(const uint8_t* data, int n, const char* path) {
    FloatImage f;
    RowSink sink = {&f, float_begin, float_row, nullptr};
    HdrInfo info = hdr_info_now();
    if (hdr_decode_rows(data, n, path, sink, &info)) {
        hdr_publish(info);
        return f.px;
    }
    free(f.px);
    return nullptr;
}

uint32_t* hdr_decode_rgb9e5(const uint8_t* data, int n, const char* path, int* levels) {
    HdrInfo info = hdr_info_now();
    int got = 0;
    uint32_t* tex = chain_decode(data, n, path, &got, &info);
    if (tex) hdr_publish(info);
    if (levels) *levels = got;
    return tex;
}

void hdr_prefetch(const char* path) {
    hdr_prefetch_drop();
    if (!path) return;
    HdrPrefetch& p = hdr_prefetch_state;
    p.path = path;
    p.info = hdr_info_now();
    p.worker = std::thread(hdr_prefetch_work);
}

void hdr_prefetch_drop() {
    HdrPrefetch& p = hdr_prefetch_state;
    if (p.worker.joinable()) p.worker.join();
    free(p.tex);
    p = HdrPrefetch{};
}

uint32_t* hdr_read_rgb9e5(const char* path, int* levels) {
    HdrPrefetch& p = hdr_prefetch_state;
    if (path && p.worker.joinable() && p.path == path) {
        p.worker.join();
        uint32_t* tex = p.tex;
        p.tex = nullptr;
        if (p.missing) hdr_log("cannot read ", path);
        if (tex) {
            img_file_len = p.file_len;
            hdr_publish(p.info);
        }
        if (levels) *levels = tex ? p.levels : 0;
        hdr_prefetch_drop();
        return tex;
    }
    uint8_t* data = image_file_read(path);
    if (!data) {
        hdr_log("cannot read ", path);
        if (levels) *levels = 0;
        return nullptr;
    }
    uint32_t* tex = hdr_decode_rgb9e5(data, img_file_len, path, levels);
    free(data);
    return tex;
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
