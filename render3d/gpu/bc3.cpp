// BC3 encoder: per block the alpha as an eight-step ramp between its extremes, and the colour as a
// line fitted along the principal axis of the counted texels, refined once by least squares. The
// colour endpoints are always written with c0 > c1 (or equal), so decoders that honour DXT1's
// three-colour form read the block the same way.
#include "render3d/gpu/bc3.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/threads.h"

namespace {

// Rounds to the nearest of 32 levels: 4 gives (124 + 127) / 255 = 0, while 5 gives 282 / 255 = 1.
inline int quant5(int v) { return (v * 31 + 127) / 255; }
inline int quant6(int v) { return (v * 63 + 127) / 255; }
// Repeats the top bits in the low ones, so both ends are exact: 0 stays 0 and 31 becomes 248 | 7 =
// 255.
inline int expand5(int v) { return (v << 3) | (v >> 2); }
inline int expand6(int v) { return (v << 2) | (v >> 4); }
// Clamps before the cast and rounds half up; the fit in refit can land outside 0..255.
inline int clamp255(float v) { return v <= 0.0f ? 0 : v >= 255.0f ? 255 : (int)(v + 0.5f); }

uint16_t pack565(int r, int g, int b) { return (uint16_t)((quant5(r) << 11) | (quant6(g) << 5) | quant5(b)); }

void unpack565(uint16_t v, int* c) {
    c[0] = expand5(v >> 11);
    c[1] = expand6((v >> 5) & 63);
    c[2] = expand5(v & 31);
}

// Builds the four-colour form whichever endpoint is larger, for the encoder's error measure and
// the decoder alike. Index 2 lies a third of the way from c0 to c1 and index 3 two thirds: 255 and
// 0 give 170 and 85.
void palette_of(uint16_t c0, uint16_t c1, int pal[4][3]) {
    unpack565(c0, pal[0]);
    unpack565(c1, pal[1]);
    for (int k = 0; k < 3; k++) {
        pal[2][k] = (2 * pal[0][k] + pal[1][k]) / 3;
        pal[3][k] = (pal[0][k] + 2 * pal[1][k]) / 3;
    }
}

// Nearest palette entry of every texel; the weighted squared error of the counted ones.
int64_t pick_indices(const uint8_t* t, const uint8_t* w, uint16_t c0, uint16_t c1, uint8_t* idx) {
    int pal[4][3];
    palette_of(c0, c1, pal);
    int64_t err = 0;
    for (int i = 0; i < 16; i++) {
        const uint8_t* p = t + i * 4;
        // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075, so some
        // entry is always taken. Equal distances keep the lower index.
        int best = 0, best_d = 1 << 30;
        for (int k = 0; k < 4; k++) {
            const int dr = p[0] - pal[k][0], dg = p[1] - pal[k][1], db = p[2] - pal[k][2];
            const int d = dr * dr + dg * dg + db * db;
            if (d < best_d) best_d = d, best = k;
        }
        idx[i] = (uint8_t)best;
        // Uncounted texels still receive their nearest index, but they have no say in which
        // endpoints win.
        if (w[i]) err += best_d;
    }
    return err;
}

// Endpoints of the least-squares line through the counted texels for the given indices.
bool refit(const uint8_t* t, const uint8_t* w, const uint8_t* idx, uint16_t* c0, uint16_t* c1) {
    // The share of c0 in each palette entry, in the index order of palette_of; the rest of the
    // entry is c1.
    static const float kA[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    float aa = 0, ab = 0, bb = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
    for (int i = 0; i < 16; i++) {
        if (!w[i]) continue;
        const float a = kA[idx[i]], b = 1.0f - a;
        aa += a * a;
        ab += a * b;
        bb += b * b;
        for (int k = 0; k < 3; k++) {
            ax[k] += a * (float)t[i * 4 + k];
            bx[k] += b * (float)t[i * 4 + k];
        }
    }
    // Determinant of the two normal equations aa * e0 + ab * e1 = ax and ab * e0 + bb * e1 = bx.
    // It vanishes when all counted texels share one index: one point on the line cannot fix two
    // ends. The outputs are then left unwritten, so the caller must test the result before using
    // them.
    const float det = aa * bb - ab * ab;
    if (std::fabs(det) < 1e-4f) return false;
    int e0[3], e1[3];
    for (int k = 0; k < 3; k++) {
        e0[k] = clamp255((ax[k] * bb - bx[k] * ab) / det);
        e1[k] = clamp255((bx[k] * aa - ax[k] * ab) / det);
    }
    *c0 = pack565(e0[0], e0[1], e0[2]);
    *c1 = pack565(e1[0], e1[1], e1[2]);
    return true;
}

void encode_alpha(const uint8_t* t, uint8_t* out) {
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; i++) {
        const int a = t[i * 4 + 3];
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    // The larger value goes first because a0 > a1 selects the eight-step ramp in the decoder. With
    // flat alpha both ends are equal and the codes stay 0, which decodes to that value.
    out[0] = (uint8_t)hi;
    out[1] = (uint8_t)lo;
    uint64_t bits = 0;
    if (hi > lo) {
        const int range = hi - lo;
        for (int i = 0; i < 16; i++) {
            // Position 0 (lo) .. 7 (hi) on the ramp; codes 0 and 1 are the ends, 2..7 step down from hi.
            const int p = ((t[i * 4 + 3] - lo) * 14 + range) / (2 * range);
            // With lo 0 and hi 255, alpha 200 gives p = (2800 + 255) / 510 = 5 and code 3, which
            // bc3_decode_block turns into 255 * 5 / 7 = 182.
            const int code = p == 7 ? 0 : p == 0 ? 1 : 8 - p;
            bits |= (uint64_t)code << (3 * i);
        }
    }
    // Sixteen 3-bit codes fill 48 bits, stored low byte first with texel 0 in the lowest bits.
    for (int k = 0; k < 6; k++) out[2 + k] = (uint8_t)(bits >> (8 * k));
}

void encode_color(const uint8_t* t, const uint8_t* weight, uint8_t* out) {
    uint8_t w[16];
    int counted = 0;
    // A null weight counts every texel; otherwise any non-zero weight counts fully, with no
    // grading between.
    for (int i = 0; i < 16; i++) counted += (w[i] = weight ? (weight[i] ? 1 : 0) : 1);
    // With nothing counted, the block is encoded as if everything were. This keeps n above zero
    // for the mean and guarantees that the endpoint search finds a texel.
    if (!counted) memset(w, 1, sizeof w);
    // Mean and covariance of the counted texels.
    float mean[3] = {0, 0, 0}, n = 0;
    int mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
    for (int i = 0; i < 16; i++) {
        if (!w[i]) continue;
        n += 1;
        for (int k = 0; k < 3; k++) {
            const int v = t[i * 4 + k];
            mean[k] += (float)v;
            mn[k] = v < mn[k] ? v : mn[k];
            mx[k] = v > mx[k] ? v : mx[k];
        }
    }
    for (float& m : mean) m /= n;
    uint16_t c0, c1;
    uint8_t idx[16];
    // A single counted colour has no axis to fit, so both endpoints take it and the indices stay
    // 0.
    if (mn[0] == mx[0] && mn[1] == mx[1] && mn[2] == mx[2]) {
        c0 = c1 = pack565(mn[0], mn[1], mn[2]);
    } else {
        // Upper triangle of the symmetric matrix, in the order rr, rg, rb, gg, gb, bb. It is not
        // divided by n, since only the direction of the axis matters.
        float cov[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 16; i++) {
            if (!w[i]) continue;
            const float r = (float)t[i * 4] - mean[0], g = (float)t[i * 4 + 1] - mean[1], b = (float)t[i * 4 + 2] - mean[2];
            cov[0] += r * r, cov[1] += r * g, cov[2] += r * b, cov[3] += g * g, cov[4] += g * b, cov[5] += b * b;
        }
        // Power iteration starts from the extents of the colour box, which are not all zero
        // because flat blocks took the other branch. Each multiplication by the covariance turns
        // the vector towards the principal axis.
        float v[3] = {(float)(mx[0] - mn[0]), (float)(mx[1] - mn[1]), (float)(mx[2] - mn[2])};
        for (int it = 0; it < 4; it++) {
            const float x = cov[0] * v[0] + cov[1] * v[1] + cov[2] * v[2];
            const float y = cov[1] * v[0] + cov[3] * v[1] + cov[4] * v[2];
            const float z = cov[2] * v[0] + cov[4] * v[1] + cov[5] * v[2];
            // Scaling by the largest component keeps the values bounded; unit length is not
            // needed, because projections are only compared with each other.
            const float m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
            // The product can vanish when the start vector is at right angles to the spread, as
            // when green falls exactly as red rises. The vector from before is then kept instead
            // of dividing by zero.
            if (m < 1e-6f) break;
            v[0] = x / m, v[1] = y / m, v[2] = z / m;
        }
        // The counted texels farthest along the axis either way are the first endpoints.
        int ilo = -1, ihi = -1;
        float plo = 0, phi = 0;
        for (int i = 0; i < 16; i++) {
            if (!w[i]) continue;
            const float p = (float)t[i * 4] * v[0] + (float)t[i * 4 + 1] * v[1] + (float)t[i * 4 + 2] * v[2];
            if (ilo < 0 || p < plo) plo = p, ilo = i;
            if (ihi < 0 || p > phi) phi = p, ihi = i;
        }
        c0 = pack565(t[ihi * 4], t[ihi * 4 + 1], t[ihi * 4 + 2]);
        c1 = pack565(t[ilo * 4], t[ilo * 4 + 1], t[ilo * 4 + 2]);
        int64_t err = pick_indices(t, w, c0, c1, idx);
        uint16_t r0, r1;
        uint8_t ridx[16];
        // An exact result skips the refit, and refitted endpoints replace the first pair only when
        // the counted error after 565 rounding is strictly lower. The order of the tests matters:
        // r0 and r1 hold values only once refit has returned true.
        if (err > 0 && refit(t, w, idx, &r0, &r1) && pick_indices(t, w, r0, r1, ridx) < err) c0 = r0, c1 = r1;
    }
    // Swapping changes what each index means, so the indices are picked again below, not reused
    // from the fitting.
    if (c0 < c1) {
        const uint16_t s = c0;
        c0 = c1;
        c1 = s;
    }
    uint32_t bits = 0;
    // Different colours can still round to the same 565 value. Index 0 everywhere is then
    // required, since a decoder using the three-colour form would read index 3 as black.
    if (c0 != c1) {
        pick_indices(t, w, c0, c1, idx);
        for (int i = 0; i < 16; i++) bits |= (uint32_t)idx[i] << (2 * i);
    }
    out[0] = (uint8_t)(c0 & 255);
    out[1] = (uint8_t)(c0 >> 8);
    out[2] = (uint8_t)(c1 & 255);
    out[3] = (uint8_t)(c1 >> 8);
    for (int k = 0; k < 4; k++) out[4 + k] = (uint8_t)(bits >> (8 * k));
}

// Block rows [r0, r1) of the image.
void encode_rows(const uint8_t* rgba, int w, int h, const uint8_t* mask, uint8_t* out, int r0, int r1) {
    const int bw = (w + 3) / 4;
    uint8_t t[64], wt[16];
    for (int by = r0; by < r1; by++)
        for (int bx = 0; bx < bw; bx++) {
            for (int y = 0; y < 4; y++) {
                // Blocks that reach past the image repeat its last row and column: at width 5 the
                // second block reads columns 4, 4, 4, 4. The mask is sampled at the same place, so
                // repeated texels carry the weight of their source.
                const int sy = by * 4 + y < h ? by * 4 + y : h - 1;
                for (int x = 0; x < 4; x++) {
                    const int sx = bx * 4 + x < w ? bx * 4 + x : w - 1;
                    const size_t at = (size_t)sy * (size_t)w + (size_t)sx;
                    memcpy(t + (y * 4 + x) * 4, rgba + at * 4, 4);
                    wt[y * 4 + x] = mask ? mask[at] : 1;
                }
            }
            // The output position depends only on bx and by, so separate ranges of block rows
            // write separate bytes and can run at the same time.
            bc3_encode_block(t, wt, out + ((size_t)by * (size_t)bw + (size_t)bx) * 16);
        }
}

}  // namespace

// Partial blocks take a full 16 bytes: 5 x 5 needs 2 x 2 blocks, 64 bytes.
size_t bc3_size(int w, int h) {
    if (w < 1 || h < 1) return 0;
    return (size_t)((w + 3) / 4) * (size_t)((h + 3) / 4) * 16;
}

// Sides halve rounding down and stop at 1, as in the reductions below. For 8 x 4 and three levels
// the sum is 32 + 16 + 16 = 64 bytes; levels beyond 1 x 1 add 16 each.
size_t bc3_chain_size(int w, int h, int levels) {
    size_t n = 0;
    for (int i = 0; i < levels; i++) {
        n += bc3_size(w, h);
        w = w / 2 > 0 ? w / 2 : 1;
        h = h / 2 > 0 ? h / 2 : 1;
    }
    return n;
}

// Alpha fills bytes 0..7 and colour 8..15. The weights steer the colour alone; alpha is fitted to
// all sixteen texels.
void bc3_encode_block(const uint8_t* texels, const uint8_t* weight, uint8_t* block) {
    encode_alpha(texels, block);
    encode_color(texels, weight, block + 8);
}

void bc3_decode_block(const uint8_t* block, uint8_t* texels) {
    const int a0 = block[0], a1 = block[1];
    int ramp[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    for (int k = 2; k < 8; k++) {
        // When a0 is not the larger, the ramp has four steps between the ends and codes 6 and 7
        // mean 0 and 255. encode_alpha reaches this form only with equal ends, where it writes
        // code 0.
        if (a0 > a1) ramp[k] = (a0 * (8 - k) + a1 * (k - 1)) / 7;
        else ramp[k] = k < 6 ? (a0 * (6 - k) + a1 * (k - 1)) / 5 : (k == 6 ? 0 : 255);
    }
    uint64_t abits = 0;
    for (int k = 0; k < 6; k++) abits |= (uint64_t)block[2 + k] << (8 * k);
    const uint16_t c0 = (uint16_t)(block[8] | (block[9] << 8)), c1 = (uint16_t)(block[10] | (block[11] << 8));
    int pal[4][3];
    palette_of(c0, c1, pal);
    uint32_t cbits = 0;
    for (int k = 0; k < 4; k++) cbits |= (uint32_t)block[12 + k] << (8 * k);
    for (int i = 0; i < 16; i++) {
        const int* c = pal[(cbits >> (2 * i)) & 3];
        texels[i * 4] = (uint8_t)c[0];
        texels[i * 4 + 1] = (uint8_t)c[1];
        texels[i * 4 + 2] = (uint8_t)c[2];
        texels[i * 4 + 3] = (uint8_t)ramp[(abits >> (3 * i)) & 7];
    }
}

void bc3_encode(const uint8_t* rgba, int w, int h, const uint8_t* mask, uint8_t* out, int threads) {
    if (w < 1 || h < 1) return;
    const int rows = (h + 3) / 4;
    // Few blocks are not worth a thread.
    if (threads > rows) threads = rows;
    // Below 65536 texels (256 x 256) the work stays on the calling thread. The product is taken in
    // 64 bits so that large sides cannot overflow.
    if ((int64_t)w * h < 65536 || threads < 2) {
        encode_rows(rgba, w, h, mask, out, 0, rows);
        return;
    }
    // Bands are counted in block rows, not pixel rows. The lambda refers to this function's
    // arguments, which must stay alive until the last band is done.
    threads_bands(rows, threads, [&](int64_t a, int64_t b) { encode_rows(rgba, w, h, mask, out, (int)a, (int)b); });
}

// Averages 2 x 2 texels, rounding half up, on the stored values and without weighting colour by
// alpha. An odd side above 1 loses its last row or column: width 5 reads columns 0..3. The clamps
// matter for a side of 1, where the same texel is taken twice.
void rgba_half(const uint8_t* src, int w, int h, uint8_t* dst) {
    const int w2 = w / 2 > 0 ? w / 2 : 1, h2 = h / 2 > 0 ? h / 2 : 1;
    for (int y = 0; y < h2; y++) {
        const size_t y0 = (size_t)(2 * y < h ? 2 * y : h - 1), y1 = (size_t)(2 * y + 1 < h ? 2 * y + 1 : h - 1);
        for (int x = 0; x < w2; x++) {
            const size_t x0 = (size_t)(2 * x < w ? 2 * x : w - 1), x1 = (size_t)(2 * x + 1 < w ? 2 * x + 1 : w - 1);
            const uint8_t* a = src + (y0 * (size_t)w + x0) * 4;
            const uint8_t* b = src + (y0 * (size_t)w + x1) * 4;
            const uint8_t* c = src + (y1 * (size_t)w + x0) * 4;
            const uint8_t* d = src + (y1 * (size_t)w + x1) * 4;
            uint8_t* o = dst + ((size_t)y * (size_t)w2 + (size_t)x) * 4;
            for (int k = 0; k < 4; k++) o[k] = (uint8_t)((a[k] + b[k] + c[k] + d[k] + 2) >> 2);
        }
    }
}

namespace {

// One axis of the reduction from n texels to m: for output texel i, the two source texels its centre
// falls between (edges clamped) and the second's weight in 256ths.
struct HalfTap {
    int a, b, w;
};

std::vector<HalfTap> half_taps(int n, int m) {
    std::vector<HalfTap> t((size_t)m);
    for (int i = 0; i < m; i++) {
        // Maps the output texel's centre into source coordinates. From 5 to 2 texels, u is 0.75
        // and 3.25, giving texels 0 and 1 with weight 192, then 3 and 4 with weight 64. An even
        // side gives weight 128, a plain average of two.
        const float u = ((float)i + 0.5f) * (float)n / (float)m - 0.5f;
        int a = (int)std::floor(u);
        // The fraction is taken before the clamps move a, otherwise the weight would be wrong at
        // the edges.
        const float f = u - (float)a;
        int b = a + 1;
        a = a < 0 ? 0 : a > n - 1 ? n - 1 : a;
        b = b < 0 ? 0 : b > n - 1 ? n - 1 : b;
        t[(size_t)i] = {a, b, (int)(f * 256.0f + 0.5f)};
    }
    return t;
}

// Weight 0 returns a exactly and 256 returns b exactly; between them the result is rounded: 10 and
// 20 at 192 give 10 + (2048 >> 8) = 18.
inline int lerp_256(int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); }

// Blends along x in both source rows, then between the two results along y, rounding to whole
// codes at each stage. The parameters match half_rows_srgb, so that half_levels can take either.
void half_rows(const uint8_t* src, int w, int ch, uint8_t* dst, int y_lo, int y_hi, const std::vector<HalfTap>& tx,
               const std::vector<HalfTap>& ty) {
    const size_t w2 = tx.size();
    for (int y = y_lo; y < y_hi; y++) {
        const HalfTap& v = ty[(size_t)y];
        const uint8_t* r0 = src + (size_t)v.a * (size_t)w * (size_t)ch;
        const uint8_t* r1 = src + (size_t)v.b * (size_t)w * (size_t)ch;
        uint8_t* o = dst + (size_t)y * w2 * (size_t)ch;
        for (size_t x = 0; x < w2; x++) {
            const size_t ia = (size_t)tx[x].a * (size_t)ch, ib = (size_t)tx[x].b * (size_t)ch;
            const int wx = tx[x].w;
            for (int k = 0; k < ch; k++)
                o[x * (size_t)ch + (size_t)k] = (uint8_t)lerp_256(lerp_256(r0[ia + k], r0[ib + k], wx),
                                                                  lerp_256(r1[ia + k], r1[ib + k], wx), v.w);
        }
    }
}

// sRGB texels in linear light as the software devices convert them (a cubic fitted to the curve, the
// first 16 codes on a line), and the linear value at which each code's encoding begins, for the
// devices' encoding (a*l^0.375 + b*l^0.5 + c in 255ths above the linear segment, rounded): a value
// encodes to the number of those at or below it. Alpha stays linear and rounds half to even.
struct SrgbTables {
    float linear[256];
    // Entry k is where code k + 1 begins; code 0 needs no threshold, hence 255 entries.
    float from[255];
    // The encoding by eighths of a thousandth (nearly): the code at each bucket's start, and where the
    // next code begins when that is inside the bucket (2 when not; -1 when a second code begins there
    // too, which the buckets are too narrow for, and the search then answers).
    static constexpr int kBuckets = 8192;
    uint8_t base[kBuckets];
    float next[kBuckets];
    static float encoded(float l) {
        if (l <= 0.0031308f) return l * 12.92f * 255.0f;
        return 0.675f * 1.0622f * 255.0f * std::pow(l, 0.375f) + 0.325f * 1.0622f * 255.0f * std::sqrt(l) - 15.82f;
    }
    // Binary search for the number of thresholds at or below l, which is the code itself. It needs
    // from to be filled and ascending.
    uint8_t search(float l) const {
        int lo = 0, n = 255;
        while (n > 0) {
            const int half = n / 2;
            if (from[lo + half] <= l) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return (uint8_t)lo;
    }
    uint8_t encode(float l) const {
        // The bucket count is a power of two, so this scaling is exact and agrees with the bucket
        // edges used in the constructor.
        const float b = l * (float)kBuckets;
        if (!(b >= 0.0f)) return 0;  // also NaN
        if (b >= (float)kBuckets) return 255;
        const int i = (int)b;
        if (next[i] < 0.0f) return search(l);
        // For l = 0.0002 the bucket is 1, with base 0 and next about 0.00015, so the code is 1.
        // The marker 2 is never reached, as l is below 1 here.
        return (uint8_t)(base[i] + (l >= next[i] ? 1 : 0));
    }
    SrgbTables() {
        for (int i = 0; i < 256; i++) {
            const float x = (float)i / 255.0f;
            // The cubic would give 0.0023 for code 0; the line keeps black at exactly 0.
            linear[i] = i > 15 ? ((x * 0.3012f + 0.6935f) * x + 0.0030f) * x + 0.0023f : (float)i / (12.6f * 255.0f);
        }
        for (int k = 0; k < 255; k++) {
            float lo = 0.0f, hi = 1.0f;  // encoded(lo) rounds below k + 1, encoded(hi) to k + 1 or more
            // Forty halvings narrow the interval to about the precision of a float. Keeping hi,
            // the side that already rounds up, makes the threshold belong to the new code, as the
            // <= in search expects.
            for (int i = 0; i < 40; i++) {
                const float mid = 0.5f * (lo + hi);
                if (encoded(mid) + 0.5f >= (float)(k + 1)) hi = mid;
                else lo = mid;
            }
            from[k] = hi;
        }
        // Runs after the thresholds are complete, because search reads them. c counts those at or
        // below the bucket's start, so from[c] is the next one above it.
        for (int i = 0; i < kBuckets; i++) {
            const float lo = (float)i / (float)kBuckets, hi = (float)(i + 1) / (float)kBuckets;
            const int c = search(lo);
            base[i] = (uint8_t)c;
            next[i] = c < 255 && from[c] < hi ? from[c] : 2.0f;
            if (c < 254 && from[c + 1] < hi) next[i] = -1.0f;
        }
    }
};

// Follows half_rows but blends in linear light without rounding between the stages. Black and
// white in equal parts give code 187 here, against 128 when the stored codes are blended.
void half_rows_srgb(const uint8_t* src, int w, int ch, uint8_t* dst, int y_lo, int y_hi,
                    const std::vector<HalfTap>& tx, const std::vector<HalfTap>& ty) {
    // Built once, on the first call; C++ makes other threads arriving meanwhile wait, and
    // afterwards the tables are only read.
    static const SrgbTables t;
    const size_t w2 = tx.size();
    for (int y = y_lo; y < y_hi; y++) {
        const HalfTap& v = ty[(size_t)y];
        const float fy = (float)v.w / 256.0f;
        const uint8_t* r0 = src + (size_t)v.a * (size_t)w * (size_t)ch;
        const uint8_t* r1 = src + (size_t)v.b * (size_t)w * (size_t)ch;
        uint8_t* o = dst + (size_t)y * w2 * (size_t)ch;
        for (size_t x = 0; x < w2; x++) {
            const size_t ia = (size_t)tx[x].a * (size_t)ch, ib = (size_t)tx[x].b * (size_t)ch;
            const float fx = (float)tx[x].w / 256.0f;
            for (int k = 0; k < ch; k++) {
                auto at = [&](const uint8_t* r, size_t i) {
                    // The first three channels go through the table; only a fourth is treated as
                    // alpha and scaled plainly.
                    return k < 3 ? t.linear[r[i + (size_t)k]] : (float)r[i + (size_t)k] * (1.0f / 255.0f);
                };
                const float top = at(r0, ia) + (at(r0, ib) - at(r0, ia)) * fx;
                const float bottom = at(r1, ia) + (at(r1, ib) - at(r1, ia)) * fx;
                const float l = top + (bottom - top) * fy;
                // nearbyint follows the current floating-point rounding mode, so half to even
                // depends on the default mode being in force.
                o[x * (size_t)ch + (size_t)k] = k < 3 ? t.encode(l) : (uint8_t)std::nearbyint(l * 255.0f);
            }
        }
    }
}

// Computes the taps once per axis and shares them read-only among the bands, which divide the
// output rows. Both sides must be at least 1, and dst must not overlap src, since one band may
// write while another still reads.
void half_levels(decltype(&half_rows) rows, const uint8_t* src, int w, int h, int ch, uint8_t* dst, int threads) {
    const int w2 = w / 2 > 0 ? w / 2 : 1, h2 = h / 2 > 0 ? h / 2 : 1;
    const std::vector<HalfTap> tx = half_taps(w, w2), ty = half_taps(h, h2);
    threads_bands(h2, threads, [&](int64_t a, int64_t b) { rows(src, w, ch, dst, (int)a, (int)b, tx, ty); });
}

}  // namespace

// Blends the stored codes as they are. Unlike rgba_half, the last column or row of an odd side
// still contributes.
void texels_half_filtered(const uint8_t* src, int w, int h, int ch, uint8_t* dst, int threads) {
    half_levels(half_rows, src, w, h, ch, dst, threads);
}

// For colour stored as sRGB; the sampling positions and weights are those of texels_half_filtered.
void texels_half_filtered_srgb(const uint8_t* src, int w, int h, int ch, uint8_t* dst, int threads) {
    half_levels(half_rows_srgb, src, w, h, ch, dst, threads);
}
