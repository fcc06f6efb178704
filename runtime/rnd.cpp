/*
 * Draws pseudo-random integers by stepping a 32-bit xorshift state and shaping the result into
 * ranges, chances, weighted picks and samples. Every draw but rnd_next_of advances the shared
 * rnd_state without a lock, so a sequence repeats only with the same seed and the same order of
 * calls. Ranges are reduced by remainder.
 */
#include "runtime/rnd.h"

#include <algorithm>

uint32_t rnd_state = 0x12345678u;

static uint32_t rnd_step_of(uint32_t* state) {
    uint32_t s = *state;
    if (s == 0) s = 0x12345678u;  // a zero state would stay zero
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    *state = s;
    return s;
}

static uint32_t rnd_step() { return rnd_step_of(&rnd_state); }

static uint32_t rnd_v() { return rnd_step() & 0x7FFFFFFFu; }

uint32_t rnd_seed(uint32_t seed) {
    rnd_state = seed ? seed : 0x12345678u;
    return rnd_state;
}

int32_t rnd_next() { return (int32_t)rnd_v(); }

int32_t rnd_next_of(uint32_t* state) { return (int32_t)(rnd_step_of(state) & 0x7FFFFFFFu); }

int32_t rnd_between(int32_t a, int32_t b) {
    if (a >= b) return a;
    uint32_t span = (uint32_t)((int64_t)b - a + 1);
    if (span == 0) return (int32_t)rnd_v();  // a..b covers all 2^32 values
    return (int32_t)((int64_t)a + rnd_v() % span);
}

int32_t rnd_below(int32_t n) {
    if (n < 2) return 0;
    return (int32_t)(rnd_v() % (uint32_t)n);
}

// A p of 0 or less never succeeds and 100 or more always does, yet each call still uses up one
// draw.
bool rnd_chance(int32_t p) { return (int32_t)(rnd_v() % 100) < p; }

int32_t rnd_sign() { return rnd_v() % 100 < 50 ? 1 : -1; }

uint32_t rnd_u16() { return rnd_step() & 0xFFFFu; }

// Weights {2, 0, 3} total 5; a draw of 3 passes index 0, leaving 1, skips the zero and returns 2.
int32_t rnd_weighted(const std::vector<int32_t>& weights) {
    int64_t total = 0;
    for (int32_t w : weights)
        if (w > 0) total += w;
    if (weights.empty() || total <= 0) return -1;
    int64_t r = total == 1 ? 0 : (int64_t)(rnd_v() % (uint64_t)total);
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0) continue;
        if (r < weights[i]) return (int32_t)i;
        r -= weights[i];
    }
    return -1;
}

std::vector<int32_t> rnd_sample(const std::vector<int32_t>& source, int32_t n) {
    std::vector<int32_t> out;
    if (n <= 0) return out;
    int32_t cnt = (int32_t)source.size();
    auto pick = [&]() -> int32_t { return cnt == 1 ? 0 : (int32_t)(rnd_v() % (uint32_t)cnt); };
    for (int32_t i = 0; i < n; ++i) {
        if (cnt == 0) {
            out.push_back(0);
            continue;
        }
        int32_t e = pick();
        // Repeats are avoided by value while fewer than cnt are picked; 64 tries bound the loop
        // when source holds duplicates.
        if (i < cnt && i > 0) {
            for (int tries = 0; tries < 64; ++tries) {
                if (std::find(out.begin(), out.end(), source[e]) == out.end()) break;
                e = pick();
            }
        }
        out.push_back(source[e]);
    }
    return out;
}
