// The random lanes the placement draws from: fixed initial states, seeding and independence.
#include <gtest/gtest.h>

#include "game/trip/rng_streams.h"
#include "render3d/models/placement.h"
#include "runtime/rnd.h"

namespace {

uint32_t xorshift(uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

}  // namespace

TEST(PlacementRng, LanesSeedsAndDraws) {
    rng_streams_init();
    const uint32_t first[RNG_LANES] = {0x2545F491u, 0x2F296C2Cu, 0x390CE3C7u, 0x42F05B62u, 0x4CD3D2FDu, 0x56B74A98u};
    for (int i = 0; i < RNG_LANES; ++i) EXPECT_EQ(rng_streams[i], first[i]) << i;

    // A cell's seed on lane 3, and the draws that follow it.
    uint32_t h = (3u * 73856093u) ^ (5u * 19349663u) ^ (1u * 83492791u) ^ (4u * 2654435761u);
    rng_seed(3, h);
    uint32_t s = h * 739982445u + 1193579530u;
    EXPECT_EQ(rng_streams[3], s);
    s = xorshift(s);
    EXPECT_FLOAT_EQ(rng_float3(), (float)((s & 0x7FFFFFFF) % 10000) / 10000.0f);
    s = xorshift(s);
    EXPECT_FLOAT_EQ(rng_span3(1.0f, 1.6f), 1.0f + 0.6f * ((float)((s & 0x7FFFFFFF) % 10000) / 10000.0f));

    // A seed that would give 0 gives the fixed state; draws on one lane leave the others and the
    // program-wide generator alone.
    uint32_t inv = 739982445u;
    for (int i = 0; i < 5; ++i) inv *= 2u - 739982445u * inv;
    rng_seed(1, (0u - (165902235u + 695872825u)) * inv);
    EXPECT_EQ(rng_streams[1], 1799596469u);
    uint32_t before = rng_streams[0], shared = rnd_state;
    for (int i = 0; i < 10; ++i) rng_unit(3);
    EXPECT_EQ(rng_streams[0], before);
    EXPECT_EQ(rnd_state, shared);
    EXPECT_EQ(rng_range(2, 5, 5), 5);
    EXPECT_EQ(rng_range(2, 9, 4), 9);
    for (int i = 0; i < 50; ++i) {
        int32_t v = rng_range(2, -3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
    }
}
