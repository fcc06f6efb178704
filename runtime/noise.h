// Deterministic 2D noise in 16.16 fixed point (65536 = 1.0): integer arithmetic only, so a given input and
// seed give the same value on every machine. Integer sums and products wrap in 32 bits.
#pragma once
#include <cstdint>

// Lattice hash of cell (X, Y): MurmurHash3's finaliser over seed + X * 0x165667B1 + Y * 0xC2B2AE35.
uint32_t noise_hash(uint32_t seed, int32_t x, int32_t y);
// 10 t^3 - 15 t^4 + 6 t^5 for a fraction t.
int32_t noise_fade(int32_t t);
// Dot product of (dx, dy) with the gradient that hash & 7 picks.
int32_t noise_grad_dot(uint32_t hash, int32_t dx, int32_t dy);
// One simplex corner: (0.5 - dx^2 - dy^2)^4 times the gradient dot, 0 outside its radius.
int32_t simplex_corner(uint32_t hash, int32_t dx, int32_t dy);

// Each in -65536..65536.
int32_t value_noise2(int32_t x, int32_t y, uint32_t seed);
int32_t gradient_noise2(int32_t x, int32_t y, uint32_t seed);
int32_t simplex2(int32_t x, int32_t y, uint32_t seed);
// Octave k samples simplex2 at 2^k times the coordinates with seed + k and weight 1 / 2^k.
int32_t fbm2(int32_t x, int32_t y, uint32_t seed, int32_t octaves);

// Squared distance (16.16) to the nearest feature point of the 3 x 3 cells around (x, y), and that cell's hash.
void worley_cell(int32_t x, int32_t y, uint32_t seed, int32_t* dist2, uint32_t* id);
int32_t worley_f1(int32_t x, int32_t y, uint32_t seed);
uint32_t worley_id(int32_t x, int32_t y, uint32_t seed);
