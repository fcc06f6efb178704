/*
 * Holds the lane states in a static array and serves draws from it. Seeding and drawing both call
 * rng_streams_init first, which fills the array once, so callers need no set-up. The range and
 * unit helpers reach the state through rng_next, and an invalid lane yields 0 there.
 */
#include "game/trip/rng_streams.h"

uint32_t* rng_streams = nullptr;

static uint32_t lane_states[RNG_LANES];

static int lane_ok(int lane) { return lane >= 0 && lane < RNG_LANES; }

void rng_streams_init() {
    if (rng_streams) return;
    uint32_t s = 0x2545F491u;
    for (int i = 0; i < RNG_LANES; ++i, s += 0x09E3779Bu) lane_states[i] = s;
    rng_streams = lane_states;
}

uint32_t rng_seeded_state(int lane, uint32_t s) {
    const uint32_t v = s * 739982445u + (uint32_t)lane * 165902235u + 695872825u;
    // Xorshift maps 0 to 0, so a zero state would stick for good.
    return v ? v : 1799596469u;
}

void rng_seed(int lane, uint32_t s) {
    rng_streams_init();
    if (!lane_ok(lane)) return;
    rng_streams[lane] = rng_seeded_state(lane, s);
}

int32_t rng_next(int lane) {
    rng_streams_init();
    if (!lane_ok(lane)) return 0;
    uint32_t x = rng_streams[lane];
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_streams[lane] = x;
    return (int32_t)(x & 0x7FFFFFFFu);
}

int32_t rng_range(int lane, int32_t a, int32_t b) {
    if (a >= b) return a;
    // Up to 2^32 values: the span is formed in 64 bits.
    int64_t span = (int64_t)b - a + 1;
    // For 5..8 the span is 4, and a draw of 10 gives 5 + 2 = 7.
    return (int32_t)((int64_t)a + (int64_t)rng_next(lane) % span);
}

// Runs from 0 to 0.9999, so a test of "less than 1" always passes and "less than 0" never does.
float rng_unit(int lane) { return (float)(rng_next(lane) % 10000) / 10000.0f; }
float rng_float() { return rng_unit(0); }
int32_t rng_range0(int32_t a, int32_t b) { return rng_range(0, a, b); }
float rng_float1() { return rng_unit(1); }
int32_t rng_range2(int32_t a, int32_t b) { return rng_range(2, a, b); }
