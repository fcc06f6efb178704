/*
 * Pins a multi-lane random generator to exact numbers, so a change to its arithmetic shows up as a
 * failed equality. The state is the global array rng_streams, one word per lane, and the fixture
 * rewrites it before each test so that no test depends on another's draws. Seeding sets one lane's
 * word; a raw draw, a unit float or a ranged integer then advances it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/trip/rng_streams.h"

namespace {

const uint32_t initial[RNG_LANES] = {0x2545F491u, 0x2F296C2Cu, 0x390CE3C7u,
                                     0x42F05B62u, 0x4CD3D2FDu, 0x56B74A98u};

struct RngStreams : ::testing::Test {
    void SetUp() override {
        rng_streams_init();
        for (int i = 0; i < RNG_LANES; ++i) rng_streams[i] = initial[i];
    }
};

}  // namespace

TEST_F(RngStreams, FixedStartsAndIndependentLanes) {
    EXPECT_EQ(rng_next(0), 1629795898);
    EXPECT_EQ(rng_next(0), 194671787);
    EXPECT_EQ(rng_next(0), 1692513196);
    for (int i = 1; i < RNG_LANES; ++i) EXPECT_EQ(rng_streams[i], initial[i]) << i;
    // Each lane's start is the previous one plus 0x09E3779B.
    for (int i = 1; i < RNG_LANES; ++i) EXPECT_EQ(initial[i] - initial[i - 1], 0x09E3779Bu);
}

TEST_F(RngStreams, SeedsAndDraws) {
    struct Case {
        int lane;
        uint32_t s, state;
        int32_t draw;
        float unit;
    };
    const Case cases[] = {
        {4, 7 * 1 + 1000, 3492461672u, 1935149275, 0.9275f},  // the daily tasks of day 1
        {4, 7 * 2 + 1000, 82404195u, 942142209, 0.2209f},     // and of day 2
        {5, 12345 + 13 * 3, 7773216u, 766267129, 0.7129f},    // a side-job layout
        {0, 0, 695872825u, 2004505015, 0.5015f},
        {3, 1, 1933561975u, 790620431, 0.0431f},
        // Seeds whose formula gives 0 start from 0x6B43A9B5 instead.
        {0, 2394891139u, 0x6B43A9B5u, -1, -1},
        {2, 165299509u, 0x6B43A9B5u, -1, -1},
        {5, 3263363008u, 0x6B43A9B5u, -1, -1},
    };
    for (const Case& c : cases) {
        rng_seed(c.lane, c.s);
        EXPECT_EQ(rng_streams[c.lane], c.state) << c.lane << " " << c.s;
        // A negative draw marks a row that checks the seeded state alone.
        if (c.draw < 0) continue;
        EXPECT_EQ(rng_next(c.lane), c.draw) << c.lane << " " << c.s;
        // The draw above moved the lane on, so it is seeded again to make the next call see the
        // same first draw.
        rng_seed(c.lane, c.s);
        EXPECT_EQ(rng_unit(c.lane), c.unit) << c.lane << " " << c.s;
        rng_seed(c.lane, c.s);
        // Both bounds can come up, hence 11 values: the first row gives 5 + 1935149275 % 11 = 9.
        EXPECT_EQ(rng_range(c.lane, 5, 15), 5 + c.draw % 11) << c.lane << " " << c.s;
    }
    // The same seed gives the same sequence.
    rng_seed(4, 1014);
    const int32_t a = rng_next(4), b = rng_next(4);
    rng_seed(4, 1014);
    EXPECT_EQ(rng_next(4), a);
    EXPECT_EQ(rng_next(4), b);
}

TEST_F(RngStreams, EmptyRangesDoNotAdvance) {
    EXPECT_EQ(rng_range(2, 5, 5), 5);
    EXPECT_EQ(rng_range(2, 7, 3), 7);
    EXPECT_EQ(rng_streams[2], initial[2]);
    // rng_range0 takes no lane; lane 0 is the one checked.
    EXPECT_EQ(rng_range0(9, 9), 9);
    EXPECT_EQ(rng_streams[0], initial[0]);
    // A range over the whole int span does not overflow.
    rng_range(1, INT32_MIN, INT32_MAX);
    EXPECT_NE(rng_streams[1], initial[1]);
}

TEST_F(RngStreams, UnitDrawsStayBelowOne) {
    float top = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float u = rng_unit(3);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        top = u > top ? u : top;
    }
    // Unit draws are whole ten-thousandths, so the largest is 9999 / 10000.
    EXPECT_EQ(top, 0.9999f);
    // Lane 0 is still at its start after the loop on lane 3, so this is 0.5898.
    EXPECT_EQ(rng_float(), (float)(1629795898 % 10000) / 10000.0f);
}
