/*
 * Checks the global random generator by its exact values and by whether a call steps it. Each test
 * first sets rnd_state, directly or through rnd_seed, because the calls share it. Comparing the
 * state afterwards tells a drawn answer from one that was already settled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/rnd.h"

TEST(Rnd, SequenceAndSeeding) {
    rnd_state = 0x12345678u;
    EXPECT_EQ(rnd_next(), 0x07985AA5);
    EXPECT_EQ(rnd_state, 0x87985AA5u);
    EXPECT_EQ(rnd_seed(0), 0x12345678u);
    EXPECT_EQ(rnd_seed(5), 5u);
    rnd_state = 0;  // assigned directly: the generator must not stick at zero
    EXPECT_NE(rnd_next(), 0);
}

TEST(Rnd, RangesWithoutStep) {
    rnd_seed(77);
    EXPECT_EQ(rnd_between(3, 3), 3);
    EXPECT_EQ(rnd_between(5, 2), 5);
    EXPECT_EQ(rnd_below(1), 0);
    EXPECT_EQ(rnd_below(0), 0);
    EXPECT_EQ(rnd_below(-4), 0);
    EXPECT_EQ(rnd_state, 77u);
    for (int i = 0; i < 1000; ++i) {
        int v = rnd_between(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 4);
        EXPECT_LT(rnd_below(7), 7);
    }
    // The span here is 2^32 values, which wraps to 0 in 32 bits; any int is a valid result, so the
    // call only has to return.
    int full = rnd_between(INT32_MIN, INT32_MAX);
    (void)full;
    EXPECT_FALSE(rnd_chance(0));
    EXPECT_TRUE(rnd_chance(100));
    int s = rnd_sign();
    EXPECT_TRUE(s == 1 || s == -1);
}

TEST(Rnd, Weighted) {
    rnd_seed(11);
    EXPECT_EQ(rnd_weighted({0, -2, 0}), -1);
    EXPECT_EQ(rnd_weighted({}), -1);
    EXPECT_EQ(rnd_weighted({0, 1, 0}), 1);
    EXPECT_EQ(rnd_state, 11u);
    // (2, 0, 1): r = v mod 3 picks 0 for r in 0..1 and 2 for r = 2.
    for (int i = 0; i < 50; ++i) {
        // One xorshift step worked out by hand: the draw is the new state without its top bit, and
        // the state must have moved exactly once.
        uint32_t before = rnd_state;
        uint32_t s = before;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        int r = (int)((s & 0x7FFFFFFF) % 3);
        EXPECT_EQ(rnd_weighted({2, 0, 1}), r < 2 ? 0 : 2);
        EXPECT_EQ(rnd_state, s);
    }
}

TEST(Rnd, Sample) {
    rnd_seed(3);
    EXPECT_EQ(rnd_sample({}, 3), (std::vector<int32_t>{0, 0, 0}));
    uint32_t before = rnd_state;
    EXPECT_EQ(rnd_sample({7}, 2), (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(rnd_state, before);
    EXPECT_TRUE(rnd_sample({1, 2, 3}, 0).empty());
    std::vector<int32_t> s = rnd_sample({1, 2, 3}, 3);
    std::sort(s.begin(), s.end());
    EXPECT_EQ(s, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(rnd_sample({1, 2, 3}, 7).size(), 7u);
}
