#include "render3d/gpu/png.h"

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/deflate.h"
#include "runtime/pack.h"

int img_w = 0;
int img_h = 0;
int img_channels = 0;
int img_bits = 0;
int img_file_len = 0;

uint8_t* image_file_bytes(const char* path, int* len) {
    if (!path) return nullptr;
    FILE* f = pack_fopen(path, "rb");
    if (!f) return nullptr;
    long n = -1;
    if (fseek(f, 0, SEEK_END) == 0) n = ftell(f);
    if (n <= 0 || n > INT_MAX - 8 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    uint8_t* buf = (uint8_t*)malloc((size_t)n + 8);
    if (!buf) {
        fclose(f);
        return nullptr;
    }
    size_t got = fread(buf, 1, (size_t)n, f);
    fclose(f);
    if (got != (size_t)n) {
        free(buf);
        return nullptr;
    }
    memset(buf + n, 0, 8);
    *len = (int)n;
    return buf;
}

uint8_t* image_file_read(const char* path) { return image_file_bytes(path, &img_file_len); }

uint32_t png_u32_be(const uint8_t* data, int pos) {
    const uint8_t* p = data + pos;
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

bool png_tag_is(const uint8_t* data, int pos, char a, char b, char c, char d) {
    const uint8_t* p = data + pos;
    return p[0] == (uint8_t)a && p[1] == (uint8_t)b && p[2] == (uint8_t)c && p[3] == (uint8_t)d;
}

namespace {

inline int iabs(int v) { return v < 0 ? -v : v; }

void unfilter_sub(uint8_t* r, int len, int bpp) {
    for (int i = bpp; i < len; ++i) r[i] = (uint8_t)(r[i] + r[i - bpp]);
}

void unfilter_up(uint8_t* __restrict r, const uint8_t* __restrict p, int len) {
    for (int i = 0; i < len; ++i) r[i] = (uint8_t)(r[i] + p[i]);
}

void unfilter_avg(uint8_t* __restrict r, const uint8_t* __restrict p, int len, int bpp) {
    int head = bpp < len ? bpp : len;
    for (int i = 0; i < head; ++i) r[i] = (uint8_t)(r[i] + (p[i] >> 1));
    for (int i = bpp; i < len; ++i) r[i] = (uint8_t)(r[i] + ((r[i - bpp] + p[i]) >> 1));
}

// Paeth predictor: a when it is no farther from a + b - c than b and c, else b when no farther than c, else c.
inline int paeth(int a, int b, int c) {
    int pa = iabs(b - c), pb = iabs(a - c), pc = iabs(a + b - 2 * c);
    int m = pb < pa ? pb : pa;
    int pred = pb < pa ? b : a;
    return pc < m ? c : pred;
}

// The left and upper-left bytes ride in registers: no store-to-load round trip on the dependency chain.
template <int BPP>
void paeth_fixed(uint8_t* __restrict r, const uint8_t* __restrict p, int len) {
    int a[BPP], c[BPP];
    for (int k = 0; k < BPP; ++k) {
        a[k] = r[k];
        c[k] = p[k];
    }
    int i = BPP;
    for (; i + BPP <= len; i += BPP) {
        for (int k = 0; k < BPP; ++k) {
            int b = p[i + k];
            int v = (r[i + k] + paeth(a[k], b, c[k])) & 255;
            r[i + k] = (uint8_t)v;
            a[k] = v;
            c[k] = b;
        }
    }
    for (; i < len; ++i) r[i] = (uint8_t)(r[i] + paeth(r[i - BPP], p[i], p[i - BPP]));
}

#if defined(__SSE2__)
// N bytes at q zero-extended to 16-bit lanes.
template <int N>
inline __m128i lanes_load(const uint8_t* q) {
    uint64_t v = 0;
    memcpy(&v, q, N);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)v), _mm_setzero_si128());
}

// The low bytes of the first eight lanes.
inline uint64_t lanes_bytes(__m128i v) { return (uint64_t)_mm_cvtsi128_si64(_mm_packus_epi16(v, v)); }

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// paeth() of every 16-bit lane, with no branch: x plus the predictor, reduced to a byte.
inline __m128i paeth_lanes(__m128i x, __m128i a, __m128i b, __m128i c) {
    __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(ac, bc));
    __m128i take_b = _mm_cmpgt_epi16(pa, pb), take_c = _mm_cmpgt_epi16(_mm_min_epi16(pa, pb), pc);
    __m128i pred = _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), take_b));
    pred = _mm_xor_si128(pred, _mm_and_si128(_mm_xor_si128(pred, c), take_c));
    return _mm_and_si128(_mm_add_epi16(x, pred), _mm_set1_epi16(255));
}

// A pixel of 3 or 6 bytes loads as 4 or 8; the lanes past the pixel are never stored. The pixels that
// leave no room for the wider load are done byte by byte.
constexpr int load_span(int bpp) { return bpp == 3 ? 4 : bpp == 6 ? 8 : bpp; }

// One row, its pixels' channels side by side; from the second pixel on (the head is done).
template <int BPP>
void paeth_simd(uint8_t* __restrict r, const uint8_t* __restrict p, int len) {
    constexpr int span = load_span(BPP);
    __m128i a = lanes_load<BPP>(r), c = lanes_load<BPP>(p);
    int i = BPP;
    for (; i + span <= len; i += BPP) {
        __m128i b = lanes_load<span>(p + i);
        a = paeth_lanes(lanes_load<span>(r + i), a, b, c);
        c = b;
        uint64_t w = lanes_bytes(a);
        memcpy(r + i, &w, BPP);
    }
    for (; i < len; ++i) r[i] = (uint8_t)(r[i] + paeth(r[i - BPP], p[i], p[i - BPP]));
}

// Two rows at once, r1 one pixel behind r0 in the upper four lanes, the pixel of r0 it needs from above
// taken from the lanes just computed: two independent left-neighbour chains in one register. Whole rows,
// heads included; r0's prior row is p0, r1's is r0.
template <int BPP>
void paeth_pair_simd(uint8_t* __restrict r0, const uint8_t* __restrict p0, uint8_t* __restrict r1, int len) {
    constexpr int span = load_span(BPP);
    for (int i = 0; i < BPP; ++i) r0[i] = (uint8_t)(r0[i] + p0[i]);
    for (int i = 0; i < BPP; ++i) r1[i] = (uint8_t)(r1[i] + r0[i]);
    for (int i = BPP; i < 2 * BPP; ++i) r0[i] = (uint8_t)(r0[i] + paeth(r0[i - BPP], p0[i], p0[i - BPP]));
    __m128i a = _mm_unpacklo_epi64(lanes_load<BPP>(r0 + BPP), lanes_load<BPP>(r1));
    __m128i c = _mm_unpacklo_epi64(lanes_load<BPP>(p0 + BPP), lanes_load<BPP>(r0));
    int i = 2 * BPP;
    for (; i + span <= len; i += BPP) {
        __m128i b = _mm_unpacklo_epi64(lanes_load<span>(p0 + i), a);
        __m128i x = _mm_unpacklo_epi64(lanes_load<span>(r0 + i), lanes_load<span>(r1 + i - BPP));
        a = paeth_lanes(x, a, b, c);
        c = b;
        uint64_t w = lanes_bytes(a);
        memcpy(r0 + i, &w, BPP);
        memcpy(r1 + i - BPP, (const uint8_t*)&w + 4, BPP);
    }
    for (int k = i; k < len; ++k) r0[k] = (uint8_t)(r0[k] + paeth(r0[k - BPP], p0[k], p0[k - BPP]));
    for (int k = i - BPP; k < len; ++k) r1[k] = (uint8_t)(r1[k] + paeth(r1[k - BPP], r0[k], r0[k - BPP]));
}
#endif

void unfilter_paeth(uint8_t* __restrict r, const uint8_t* __restrict p, int len, int bpp) {
    int head = bpp < len ? bpp : len;
    // With no left neighbour the predictor is the byte above.
    for (int i = 0; i < head; ++i) r[i] = (uint8_t)(r[i] + p[i]);
    if (len <= bpp) return;
    switch (bpp) {
        case 1: paeth_fixed<1>(r, p, len); break;
#if defined(__SSE2__)
        case 2: paeth_simd<2>(r, p, len); break;
        case 3: paeth_simd<3>(r, p, len); break;
        case 4: paeth_simd<4>(r, p, len); break;
        case 6: paeth_simd<6>(r, p, len); break;
        case 8: paeth_simd<8>(r, p, len); break;
#else
        case 2: paeth_fixed<2>(r, p, len); break;
        case 3: paeth_fixed<3>(r, p, len); break;
        case 4: paeth_fixed<4>(r, p, len); break;
        case 6: paeth_fixed<6>(r, p, len); break;
        case 8: paeth_fixed<8>(r, p, len); break;
#endif
        default:
            for (int i = bpp; i < len; ++i) r[i] = (uint8_t)(r[i] + paeth(r[i - bpp], p[i], p[i - bpp]));
    }
}

// Two consecutive Paeth rows, r1's prior row being r0, where the filter distance has a two-row path;
// false leaves both rows untouched.
bool unfilter_paeth_pair(uint8_t* r0, const uint8_t* p0, uint8_t* r1, int len, int bpp) {
#if defined(__SSE2__)
    if (len >= 2 * bpp) {
        switch (bpp) {
            case 2: paeth_pair_simd<2>(r0, p0, r1, len); return true;
            case 3: paeth_pair_simd<3>(r0, p0, r1, len); return true;
            case 4: paeth_pair_simd<4>(r0, p0, r1, len); return true;
            default: break;
        }
    }
#else
    (void)r0, (void)p0, (void)r1, (void)len, (void)bpp;
#endif
    return false;
}

// The sample of depth bits that starts at bit pos of row, most significant bit first (depth 1..16).
inline uint32_t sample_at(const uint8_t* row, int64_t pos, int depth) {
    const uint8_t* q = row + (pos >> 3);
    uint32_t v = (uint32_t)q[0] << 16 | (uint32_t)q[1] << 8 | q[2];
    return (v >> (24 - (int)(pos & 7) - depth)) & ((1u << depth) - 1);
}

void png_log(const char* what, const char* path) { printf("png: %s%s\n", what, path ? path : ""); }

}  // namespace

void png_unfilter(uint8_t* buf, int row, int prior, int len, int bpp, int type) {
    if (len <= 0 || bpp < 1) return;
    uint8_t* r = buf + row;
    const uint8_t* p = buf + prior;
    switch (type) {
        case 1:
            unfilter_sub(r, len, bpp);
            break;
        case 2:
            unfilter_up(r, p, len);
            break;
        case 3:
            unfilter_avg(r, p, len, bpp);
            break;
        case 4:
            unfilter_paeth(r, p, len, bpp);
            break;
        default:
            break;
    }
}

// The decoder proper: the descriptor goes to *out only, so that threads can decode side by side.
static uint8_t* png_decode_to(const uint8_t* data, int n, const char* path, PngImage* out_info) {
    if (!data || n < 8 || data[0] != 0x89 || data[1] != 'P') {
        png_log("not a png: ", path);
        return nullptr;
    }
    uint8_t palette[768] = {};  // entries the file does not give stay black
    std::vector<uint8_t> comp;
    uint32_t w = 0, h = 0;
    int depth = 0, ctype = 0;
    int64_t off = 8;
    while (off + 8 <= n) {
        uint32_t len = png_u32_be(data, (int)off);
        if (len & 0x80000000u) break;
        int64_t d = off + 8;
        if (d + len > n) break;
        int tag = (int)off + 4;
        if (png_tag_is(data, tag, 'P', 'L', 'T', 'E')) {
            if (len > 0) memcpy(palette, data + d, len < 768 ? len : 768);
        } else if (png_tag_is(data, tag, 'I', 'H', 'D', 'R')) {
            // The fields are read where they stand, but never from beyond the end of the file.
            if (d + 10 <= n) {
                w = png_u32_be(data, (int)d);
                h = png_u32_be(data, (int)d + 4);
                depth = data[d + 8];
                ctype = data[d + 9];
            }
        } else if (png_tag_is(data, tag, 'I', 'D', 'A', 'T')) {
            if (comp.empty()) comp.reserve((size_t)n);
            comp.insert(comp.end(), data + d, data + d + len);
        } else if (png_tag_is(data, tag, 'I', 'E', 'N', 'D')) {
            break;
        }
        off = d + len + 4;
    }
    if (w < 1 || h < 1 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return nullptr;
    // Depth 0 has no samples and above 16 no sample layout this reader knows: refused like a missing header.
    if (depth < 1 || depth > 16) return nullptr;
    int ch = ctype == 6 ? 4 : ctype == 4 ? 2 : ctype == 2 ? 3 : 1;
    int64_t stride = ((int64_t)w * ch * depth + 7) / 8;
    // A row wider than the int range is refused before the products below could overflow.
    if (stride > INT_MAX) return nullptr;
    int bpp = (ch * depth + 7) / 8;
    if (bpp < 1) bpp = 1;
    bool expand = ctype == 3 || depth < 8;
    int out_ch = ctype == 3 ? 3 : expand ? 1 : ch;
    int64_t total = (int64_t)h * (1 + stride);
    // w * h alone may reach 2^62: its product with the channels is taken only once it fits an int.
    const int64_t pixels = (int64_t)w * h;
    int64_t out_size = expand ? (pixels > INT_MAX ? INT64_MAX : pixels * out_ch) : (int64_t)h * stride;
    // Every size must fit the decoder's and the descriptor's 32-bit ints.
    if (total > INT_MAX || stride + total + 8 > INT_MAX || out_size > INT_MAX) return nullptr;

    // Image data that cannot reach the image's size are refused before a buffer of that size is made.
    if (comp.size() < 2 || (comp[0] & 15) != 8 || !inflate_size_reachable((int64_t)comp.size() - 2, total)) {
        png_log("inflate failed: ", path);
        return nullptr;
    }
    uint8_t* buf = (uint8_t*)malloc((size_t)(stride + total + 8));
    if (!buf) return nullptr;
    uint8_t* scan = buf + stride;
    int32_t got = inflate_raw(comp.data() + 2, (int32_t)(comp.size() - 2), scan, (int32_t)total);
    if (got < 0) {
        free(buf);
        png_log("inflate failed: ", path);
        return nullptr;
    }
    // Rows the data do not reach read as zero, as do the spare bytes.
    memset(buf, 0, (size_t)stride);
    memset(scan + got, 0, (size_t)(total - got + 8));

    int32_t rs = (int32_t)stride;
    uint8_t* out;
    if (expand) {
        for (int64_t y = 0; y < h; ++y) {
            int32_t base = (int32_t)(stride + y * (1 + stride));
            int32_t prior = y == 0 ? 0 : base - rs;
            png_unfilter(buf, base + 1, prior, rs, bpp, buf[base]);
        }
        out = (uint8_t*)malloc((size_t)(out_size > 0 ? out_size : 1));
        if (!out) {
            free(buf);
            return nullptr;
        }
        uint8_t* o = out;
        uint32_t maxv = (1u << depth) - 1;
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* row = scan + y * (1 + stride) + 1;
            if (ctype == 3) {
                for (int64_t x = 0; x < w; ++x) {
                    uint32_t i = depth == 8 ? row[x] : sample_at(row, x * depth, depth);
                    if (i > 255) {
                        o[0] = o[1] = o[2] = 0;
                    } else {
                        memcpy(o, palette + 3 * i, 3);
                    }
                    o += 3;
                }
            } else {
                for (int64_t x = 0; x < w; ++x) *o++ = (uint8_t)(sample_at(row, x * depth, depth) * 255 / maxv);
            }
        }
        free(buf);
    } else {
        // Each unfiltered row moves down over the zero row and the filter bytes, where it is the prior row of the
        // next one; output row y never overlaps scanline y + 1 or later. The buffer becomes the pixels.
        // Two Paeth rows in a row are undone together, the second reading the first where it stands.
        for (int64_t y = 0; y < h; ++y) {
            int32_t base = (int32_t)(stride + y * (1 + stride));
            int32_t prior = y == 0 ? 0 : (int32_t)((y - 1) * stride);
            int32_t next = base + 1 + rs;
            if (y + 1 < h && buf[base] == 4 && buf[next] == 4 &&
                unfilter_paeth_pair(buf + base + 1, buf + prior, buf + next + 1, rs, bpp)) {
                memmove(buf + y * stride, buf + base + 1, (size_t)stride);
                memmove(buf + (y + 1) * stride, buf + next + 1, (size_t)stride);
                ++y;
                continue;
            }
            png_unfilter(buf, base + 1, prior, rs, bpp, buf[base]);
            memmove(buf + y * stride, buf + base + 1, (size_t)stride);
        }
        out = buf;
    }
    *out_info = PngImage{(int)w, (int)h, out_ch, expand ? 8 : depth, n};
    return out;
}

static void image_descriptor_set(const PngImage& d) {
    img_w = d.w;
    img_h = d.h;
    img_channels = d.channels;
    img_bits = d.bits;
}

uint8_t* png_decode(const uint8_t* data, int n, const char* path) {
    PngImage d;
    uint8_t* px = png_decode_to(data, n, path, &d);
    if (px) image_descriptor_set(d);
    return px;
}

static uint8_t* png_read_to(const char* path, PngImage* d) {
    int len = 0;
    uint8_t* data = image_file_bytes(path, &len);
    if (!data) {
        png_log("cannot read ", path);
        return nullptr;
    }
    uint8_t* px = png_decode_to(data, len, path, d);
    free(data);
    d->file_len = len;
    return px;
}

// Files being decoded ahead of their png_read, each taken once. Workers take the next file in list
// order; a worker waits while kPrefetchAhead decoded images lie untaken, so that the pixels held at
// once stay a few images' worth.
struct PrefetchSlot {
    std::string path;
    uint8_t* px = nullptr;
    PngImage d;
    int state = 0;  // 0 waiting, 1 decoding, 2 decoded, 3 taken
};
struct PngPrefetch {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<PrefetchSlot> slots;
    std::vector<std::thread> workers;
    size_t next = 0;  // the next slot a worker starts
    int untaken = 0;  // decoded, not taken
    bool stop = false;
};
static PngPrefetch png_prefetch_state;
constexpr int kPrefetchAhead = 4;

static void prefetch_worker() {
    PngPrefetch& p = png_prefetch_state;
    std::unique_lock<std::mutex> g(p.lock);
    for (;;) {
        p.changed.wait(g, [&] { return p.stop || p.next >= p.slots.size() || p.untaken < kPrefetchAhead; });
        if (p.stop || p.next >= p.slots.size()) return;
        const size_t i = p.next++;
        if (p.slots[i].state != 0) continue;  // taken by a reader that did not wait for it
        p.slots[i].state = 1;
        const std::string path = p.slots[i].path;
        g.unlock();
        PngImage d;
        uint8_t* px = png_read_to(path.c_str(), &d);
        g.lock();
        if (p.slots[i].state == 3) {  // forgotten while it decoded
            free(px);
            continue;
        }
        p.slots[i].px = px;
        p.slots[i].d = d;
        p.slots[i].state = 2;
        p.untaken++;
        p.changed.notify_all();
    }
}

void png_prefetch(const std::vector<std::string>& paths, int threads) {
    png_prefetch_drop();
    PngPrefetch& p = png_prefetch_state;
    if (paths.empty() || threads < 1) return;
    {
        std::lock_guard<std::mutex> g(p.lock);
        p.stop = false;
        p.next = 0;
        p.untaken = 0;
        for (const std::string& path : paths) {
            PrefetchSlot s;
            s.path = path;
            p.slots.push_back(std::move(s));
        }
    }
    for (int i = 0; i < threads && i < (int)paths.size(); i++) p.workers.emplace_back(prefetch_worker);
}

void png_prefetch_drop() {
    PngPrefetch& p = png_prefetch_state;
    {
        std::lock_guard<std::mutex> g(p.lock);
        p.stop = true;
        p.changed.notify_all();
    }
    for (std::thread& t : p.workers) t.join();
    p.workers.clear();
    for (PrefetchSlot& s : p.slots) free(s.px);
    p.slots.clear();
    p.next = 0;
    p.untaken = 0;
}

void png_prefetch_forget(const char* path) {
    PngPrefetch& p = png_prefetch_state;
    std::lock_guard<std::mutex> g(p.lock);
    for (PrefetchSlot& s : p.slots) {
        if (s.state == 3 || s.path != path) continue;
        if (s.state == 2) p.untaken--;
        free(s.px);
        s.px = nullptr;
        s.state = 3;
        p.changed.notify_all();
        return;
    }
}

// The prefetched decode of path, waited for: true with its pixels (null when it failed) when the
// path was prefetched and not taken yet; false when the caller reads the file itself.
static bool prefetch_take(const char* path, uint8_t** px, PngImage* d) {
    PngPrefetch& p = png_prefetch_state;
    std::unique_lock<std::mutex> g(p.lock);
    for (PrefetchSlot& s : p.slots) {
        if (s.state == 3 || s.path != path) continue;
        if (s.state == 0) {
            // Not started: read here rather than wait for a worker.
            s.state = 3;
            return false;
        }
        p.changed.wait(g, [&] { return s.state == 2; });
        *px = s.px;
        *d = s.d;
        s.px = nullptr;
        s.state = 3;
        p.untaken--;
        p.changed.notify_all();
        return true;
    }
    return false;
}

uint8_t* png_read(const char* path) {
    PngImage d;
    uint8_t* px = nullptr;
    if (!path || !prefetch_take(path, &px, &d)) px = png_read_to(path, &d);
    if (!px) return nullptr;
    image_descriptor_set(d);
    img_file_len = d.file_len;
    return px;
}

void image_mask_dilate(uint8_t* pixels, int threshold, int passes) {
    if (!pixels || img_bits != 8 || img_channels < 3 || img_w < 1 || img_h < 1) return;
    const int64_t w = img_w, h = img_h, ch = img_channels, n = w * h;
    // 0 light, 1 dark, 2 dark and waiting in the next pass's list.
    std::vector<uint8_t> state((size_t)n);
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* p = pixels + i * ch;
        state[(size_t)i] = p[0] + p[1] + p[2] < threshold ? 1 : 0;
    }
    auto neighbours = [w, h](int64_t i, int64_t nb[4]) {
        const int64_t x = i % w, y = i / w;
        nb[0] = x > 0 ? i - 1 : -1;
        nb[1] = x + 1 < w ? i + 1 : -1;
        nb[2] = y > 0 ? i - w : -1;
        nb[3] = y + 1 < h ? i + w : -1;
    };
    // A pass fills every dark pixel that has a light neighbour with the mean of its light neighbours,
    // which no pass writes; what it fills is light from the next pass on. So the first pass takes the
    // dark pixels beside light ones, and every later one only the dark neighbours of the last pass's.
    std::vector<int64_t> list, next;
    for (int64_t i = 0; i < n; ++i) {
        if (state[(size_t)i] != 1) continue;
        int64_t nb[4];
        neighbours(i, nb);
        for (int64_t j : nb)
            if (j >= 0 && state[(size_t)j] == 0) {
                state[(size_t)i] = 2;
                list.push_back(i);
                break;
            }
    }
    for (int pass = 0; pass < passes && !list.empty(); ++pass) {
        for (int64_t i : list) {
            int64_t nb[4];
            neighbours(i, nb);
            int sum[3] = {0, 0, 0}, cnt = 0;
            for (int64_t j : nb) {
                if (j < 0 || state[(size_t)j] != 0) continue;
                const uint8_t* q = pixels + j * ch;
                sum[0] += q[0];
                sum[1] += q[1];
                sum[2] += q[2];
                ++cnt;
            }
            if (!cnt) continue;
            uint8_t* p = pixels + i * ch;
            for (int c = 0; c < 3; ++c) p[c] = (uint8_t)(sum[c] / cnt);
        }
        for (int64_t i : list) state[(size_t)i] = 0;
        next.clear();
        for (int64_t i : list) {
            int64_t nb[4];
            neighbours(i, nb);
            for (int64_t j : nb)
                if (j >= 0 && state[(size_t)j] == 1) {
                    state[(size_t)j] = 2;
                    next.push_back(j);
                }
        }
        list.swap(next);
    }
}
