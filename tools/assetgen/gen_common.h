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

// Value noise in [-1, 1] on a lattice of unit spacing, seeded; fbm of octaves, halving amplitude.
double gen_noise(double x, double z, uint32_t seed);
double gen_fbm(double x, double z, int octaves, uint32_t seed);
// 1 - |noise| summed over octaves, in [0, 1]: sharp crests.
double gen_ridge(double x, double z, int octaves, uint32_t seed);

double gen_smooth(double e0, double e1, double v);
double gen_clamp(double v, double lo, double hi);
// Linear interpolation through (xs[i], ys[i]), xs ascending; flat beyond the ends.
double gen_curve(const double* xs, const double* ys, int n, double x);

// Writes a PNG (8 or 16 bits a sample, 1 to 4 channels, rows top to bottom; 16-bit samples in host
// order) compressed with zlib on all cores, byte for byte the same on every run. 0 on failure.
int gen_png_write(const std::string& path, int width, int height, int channels, int bits, const void* pixels);

// mkdir -p of the folder that holds path.
int gen_make_parent(const std::string& path);
