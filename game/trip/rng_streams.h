// Six independent xorshift32 random lanes beside the program-wide generator, each serving one kind
// of use, so that one kind of draw never shifts another's numbers.
#pragma once
#include <cstdint>

constexpr int RNG_LANES = 6;

// Lane states, created with their fixed initial states on first use; never 0.
extern uint32_t* rng_streams;

void rng_streams_init();
// state = s * 739982445 + lane * 165902235 + 695872825 (32 bits), 1799596469 when that is 0.
void rng_seed(int lane, uint32_t s);
// The state rng_seed(lane, s) gives the lane, for draws from a state of the caller's own (seed_unit_of).
uint32_t rng_seeded_state(int lane, uint32_t s);
// Advances the lane; its new state masked to 31 bits.
int32_t rng_next(int lane);
// a .. b inclusive; a (and no draw) when a >= b.
int32_t rng_range(int lane, int32_t a, int32_t b);
// (draw mod 10000) / 10000.
float rng_unit(int lane);
float rng_float();
int32_t rng_range0(int32_t a, int32_t b);
float rng_float1();
int32_t rng_range2(int32_t a, int32_t b);
