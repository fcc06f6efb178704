/*
 * Turns hashes of integer lattice cells into value, gradient, simplex and cellular noise. A
 * coordinate splits into a cell, its arithmetic shift right by 16, and a fraction, its low 16
 * bits; the hash of the cell and seed then stands in for a stored random table. fbm2 layers
 * simplex2, while worley_f1 and worley_id each take one of worley_cell's two results. No function
 * keeps state, so calls can come in any order.
 */
#include "runtime/noise.h"

namespace {

constexpr uint32_t HX = 0x165667B1u;
constexpr uint32_t HY = 0xC2B2AE35u;

// 64-bit product shifted right by 16, rounding toward negative infinity.
inline int32_t fmul(int32_t a, int32_t b) { return (int32_t)(((int64_t)a * b) >> 16); }

// Wrapping 32-bit arithmetic.
inline int32_t wadd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t wsub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t wmul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

inline uint32_t fmix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Linear in x and y, so the input for a neighbouring cell is this value plus HX, HY or both. The
// noise functions rely on that to reach the other corners.
inline uint32_t hash_base(uint32_t seed, int32_t x, int32_t y) { return seed + (uint32_t)x * HX + (uint32_t)y * HY; }

inline int32_t clamp1(int64_t v) { return v < -65536 ? -65536 : v > 65536 ? 65536 : (int32_t)v; }

// 46341 is 65536 / sqrt(2), which gives the diagonal gradients the same unit length as the axis
// ones.
const int32_t grad_x[8] = {65536, -65536, 0, 0, 46341, -46341, 46341, -46341};
const int32_t grad_y[8] = {0, 0, 65536, -65536, 46341, 46341, -46341, -46341};

inline int32_t lerp(int32_t a, int32_t b, int32_t t) { return wadd(a, fmul(wsub(b, a), t)); }

}  // namespace

uint32_t noise_hash(uint32_t seed, int32_t x, int32_t y) { return fmix32(hash_base(seed, x, y)); }

// The curve is flat at both ends, so neighbouring cells join without a crease. For t = 32768 the
// powers are 16384, 8192, 4096 and 2048, and 81920 - 61440 + 12288 gives 32768 again.
int32_t noise_fade(int32_t t) {
    int32_t t2 = fmul(t, t);
    int32_t t3 = fmul(t2, t);
    int32_t t4 = fmul(t3, t);
    int32_t t5 = fmul(t4, t);
    return wadd(wsub(wmul(10, t3), wmul(15, t4)), wmul(6, t5));
}

int32_t noise_grad_dot(uint32_t hash, int32_t dx, int32_t dy) {
    return wadd(fmul(grad_x[hash & 7], dx), fmul(grad_y[hash & 7], dy));
}

int32_t simplex_corner(uint32_t hash, int32_t dx, int32_t dy) {
    int32_t r = wsub(wsub(32768, fmul(dx, dx)), fmul(dy, dy));
    // The fourth power below would lose the sign, so without this return a point outside the
    // radius would contribute too.
    if (r <= 0) return 0;
    int32_t r2 = fmul(r, r);
    int32_t r4 = fmul(r2, r2);
    return fmul(noise_grad_dot(hash, dx, dy), r4);
}

int32_t value_noise2(int32_t x, int32_t y, uint32_t seed) {
    int32_t cx = x >> 16, cy = y >> 16;
    int32_t sx = noise_fade(x & 0xFFFF), sy = noise_fade(y & 0xFFFF);
    uint32_t h = hash_base(seed, cx, cy);
    // Corner values take 17 bits, 0 to just under 2.0, and the final subtraction of 65536 centres
    // them on zero. On a lattice point both fades are 0, so p = 98304 gives 32768.
    int32_t p = (int32_t)(fmix32(h) & 0x1FFFF);
    int32_t q = (int32_t)(fmix32(h + HX) & 0x1FFFF);
    int32_t r = (int32_t)(fmix32(h + HY) & 0x1FFFF);
    int32_t s = (int32_t)(fmix32(h + HX + HY) & 0x1FFFF);
    int32_t top = lerp(p, q, sx);
    int32_t bottom = lerp(r, s, sx);
    return clamp1(wsub(lerp(top, bottom, sy), 65536));
}

int32_t gradient_noise2(int32_t x, int32_t y, uint32_t seed) {
    // The shift rounds down for negatives too: x = -1 lies in cell -1 with fraction 65535, so the
    // pattern doesn't mirror at zero.
    int32_t cx = x >> 16, cy = y >> 16;
    int32_t fx = x & 0xFFFF, fy = y & 0xFFFF;
    int32_t sx = noise_fade(fx), sy = noise_fade(fy);
    uint32_t h = hash_base(seed, cx, cy);
    int32_t p = noise_grad_dot(fmix32(h), fx, fy);
    // Each corner needs the offset from itself to the sample, hence the minus 65536 on the right
    // and lower corners.
    int32_t q = noise_grad_dot(fmix32(h + HX), fx - 65536, fy);
    int32_t r = noise_grad_dot(fmix32(h + HY), fx, fy - 65536);
    int32_t s = noise_grad_dot(fmix32(h + HX + HY), fx - 65536, fy - 65536);
    int32_t top = lerp(p, q, sx);
    int32_t bottom = lerp(r, s, sx);
    // 92682 is sqrt(2). At a cell's centre a diagonal gradient pointing at the sample gives about
    // 0.7071, which this scales to 1.0; the clamp catches rounding.
    return clamp1(fmul(lerp(top, bottom, sy), 92682));
}

int32_t simplex2(int32_t x, int32_t y, uint32_t seed) {
    int32_t s = fmul(wadd(x, y), 23994);
    int32_t i = wadd(x, s) >> 16, j = wadd(y, s) >> 16;
    int32_t t = wmul(wadd(i, j), 13849);
    int32_t x0 = wadd(wsub(x, wmul(i, 65536)), t);
    int32_t y0 = wadd(wsub(y, wmul(j, 65536)), t);
    // Picks the triangle's middle corner: a step in x when x0 is larger, otherwise in y, ties
    // included. x0 = 30000, y0 = 10000 steps in x and gives x1 = -21687, y1 = 23849.
    int32_t i1 = x0 > y0 ? 1 : 0, j1 = 1 - i1;
    int32_t x1 = wadd(wsub(x0, i1 * 65536), 13849), y1 = wadd(wsub(y0, j1 * 65536), 13849);
    // The last corner is one step in both axes, and 37838 is 65536 - 2 * 13849.
    int32_t x2 = wsub(x0, 37838), y2 = wsub(y0, 37838);
    uint32_t h = hash_base(seed, i, j);
    int32_t sum = wadd(wadd(simplex_corner(fmix32(h), x0, y0), simplex_corner(fmix32(h + (i1 ? HX : HY)), x1, y1)),
                       simplex_corner(fmix32(h + HX + HY), x2, y2));
    return clamp1(wmul(sum, 45));
}

int32_t fbm2(int32_t x, int32_t y, uint32_t seed, int32_t octaves) {
    if (octaves <= 0) return 0;
    int64_t total = 0, weight = 0;
    for (int32_t k = 0; k < octaves; ++k) {
        // From k = 17 the weight is 0, so further octaves cost time but change nothing. The guards
        // also keep the shift counts below 32.
        int32_t amp = k < 17 ? 65536 >> k : 0;
        int32_t ox = k < 32 ? (int32_t)((uint32_t)x << k) : 0;
        int32_t oy = k < 32 ? (int32_t)((uint32_t)y << k) : 0;
        total += fmul(amp, simplex2(ox, oy, seed + (uint32_t)k));
        weight += amp;
    }
    // Dividing by the summed weights restores the range: three octaves weigh 65536 + 32768 + 16384
    // = 114688. Octave 0 keeps the divisor above zero.
    return clamp1(total * 65536 / weight);
}

void worley_cell(int32_t x, int32_t y, uint32_t seed, int32_t* dist2, uint32_t* id) {
    int32_t cx = x >> 16, cy = y >> 16;
    int32_t best = 0x7FFFFFFF;
    uint32_t best_h = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            int32_t X = wadd(cx, dx), Y = wadd(cy, dy);
            // One hash places a cell's single feature point, low half for x and high half for y,
            // so any sample near that cell finds the same point.
            uint32_t h = noise_hash(seed, X, Y);
            int32_t px = wadd(wmul(X, 65536), (int32_t)(h & 0xFFFF));
            int32_t py = wadd(wmul(Y, 65536), (int32_t)(h >> 16));
            int32_t ex = wsub(px, x), ey = wsub(py, y);
            int32_t d = wadd(fmul(ex, ex), fmul(ey, ey));
            if (d < best) {
                best = d;
                best_h = h;
            }
        }
    }
    if (dist2) *dist2 = best;
    if (id) *id = best_h;
}

int32_t worley_f1(int32_t x, int32_t y, uint32_t seed) {
    int32_t d2 = 0;
    worley_cell(x, y, seed, &d2, nullptr);
    if (d2 <= 0) return 0;
    // Shifting by 16 first keeps the root in 16.16: d2 = 16384 (0.25) becomes 2^30, whose root is
    // 32768 (0.5).
    uint64_t v = (uint64_t)d2 << 16;
    // Integer square root, rounded down.
    uint64_t r = 0, bit = 1ull << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return (int32_t)r;
}

uint32_t worley_id(int32_t x, int32_t y, uint32_t seed) {
    uint32_t id = 0;
    worley_cell(x, y, seed, nullptr, &id);
    return id;
}
