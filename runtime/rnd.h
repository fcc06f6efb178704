// The shared xorshift32 random state (13, 17, 5), 0x12345678 at start. Not cryptographic.
#pragma once
#include <cstdint>
#include <vector>

extern uint32_t rnd_state;

uint32_t rnd_seed(uint32_t seed);
// One step: the new state with its top bit cleared.
int32_t rnd_next();
// The same step on a state of the caller's own (a worker thread's draws, leaving rnd_state alone).
int32_t rnd_next_of(uint32_t* state);
int32_t rnd_between(int32_t a, int32_t b);
int32_t rnd_below(int32_t n);
bool rnd_chance(int32_t p);
int32_t rnd_sign();
uint32_t rnd_u16();
int32_t rnd_weighted(const std::vector<int32_t>& weights);
std::vector<int32_t> rnd_sample(const std::vector<int32_t>& source, int32_t n);
