// Shared pieces of the asset generator: parallel rows, deterministic noise, PNG files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs fn(row) for every row 0..rows-1 on all cores; fn must only write its own row.
void gen_parallel_rows(int rows, const std::function<void(int)>& fn);

// The final mixing of the noise hashes: every input bit reaches every output bit.
inline uint32_t gen_hash_mix(uint32_t h) {
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
// A lattice point's value in [-1, 1] from the low 24 bits of its hash.
inline double gen_lattice_value(uint32_t h) { return (double)(h & 0xFFFFFFu) / 8388607.5 - 1.0; }
// The quintic fade of value noise between lattice points, t in [0, 1].
inline double gen_fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// floor(v) for |v| below 2^62, inline where the library's floor is a call: the same value (but for
// -0, which gives +0).
inline double gen_floor(double v) {
    double f = (double)(int64_t)v;
    return f > v ? f - 1.0 : f;
}
inline double gen_lattice(int32_t x, int32_t z, uint32_t seed) {
    return gen_lattice_value(gen_hash_mix((uint32_t)x * 0x8da6b343u ^ (uint32_t)z * 0xd8163841u ^ seed * 0xcb1ab31fu));
}

// Value noise in [-1, 1] on a lattice of unit spacing, seeded; fbm of octaves, halving amplitude.
// Inline: the maps call them a few hundred million times.
inline double gen_noise(double x, double z, uint32_t seed) {
    double fx = gen_floor(x), fz = gen_floor(z);
    int32_t ix = (int32_t)fx, iz = (int32_t)fz;
    double tx = x - fx, tz = z - fz;
    tx = gen_fade(tx);
    tz = gen_fade(tz);
    double a = gen_lattice(ix, iz, seed), b = gen_lattice(ix + 1, iz, seed);
    double c = gen_lattice(ix, iz + 1, seed), d = gen_lattice(ix + 1, iz + 1, seed);
    double top = a + (b - a) * tx, bot = c + (d - c) * tx;
    return top + (bot - top) * tz;
}
inline double gen_fbm(double x, double z, int octaves, uint32_t seed) {
    double sum = 0.0, amp = 1.0, norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * gen_noise(x, z, seed + (uint32_t)o * 101u);
        norm += amp;
        amp *= 0.5;
        // Rotate between octaves so that the lattice does not show.
        double nx = x * 1.6 + z * 1.2, nz = -x * 1.2 + z * 1.6;
        x = nx + 17.3;
        z = nz - 9.1;
    }
    return sum / norm;
}
// 1 - |noise| summed over octaves, in [0, 1]: sharp crests.
double gen_ridge(double x, double z, int octaves, uint32_t seed);

inline double gen_clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double gen_smooth(double e0, double e1, double v) {
    double t = gen_clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
// Linear interpolation through (xs[i], ys[i]), xs ascending; flat beyond the ends.
double gen_curve(const double* xs, const double* ys, int n, double x);

// Writes a PNG (8 or 16 bits a sample, 1 to 4 channels, rows top to bottom; 16-bit samples in host
// order) compressed with zlib on all cores, byte for byte the same on every run. 0 on failure.
int gen_png_write(const std::string& path, int width, int height, int channels, int bits, const void* pixels);

// mkdir -p of the folder that holds path.
int gen_make_parent(const std::string& path);
