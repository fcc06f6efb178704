// The monotonic clock and the sleeps; bounds are loose, the machine is shared.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"

namespace {

TEST(Clock, MonotonicMicroseconds) {
    uint64_t prev = clock_us();
    for (int i = 0; i < 100000; i++) {
        uint64_t now = clock_us();
        ASSERT_GE(now, prev);
        prev = now;
    }
    // The same origin and unit as the system's monotonic clock.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t sys = (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
    uint64_t ours = clock_us();
    EXPECT_GE(ours, sys);
    EXPECT_LT(ours - sys, 100000u);
}

TEST(Clock, PreciseSleepLandsAfterItsDuration) {
    for (int64_t us : {300, 2000, 12500}) {
        uint64_t t0 = clock_us();
        sleep_precise(us);
        uint64_t took = clock_us() - t0;
        EXPECT_GE(took, (uint64_t)us) << us;
        EXPECT_LT(took, (uint64_t)us + 20000) << us;
    }
}

TEST(Clock, NothingToSleepReturnsAtOnce) {
    struct Case {
        void (*fn)(int64_t);
        int64_t us;
    } cases[] = {{sleep_precise, 0}, {sleep_precise, -5000}, {sleep_whole_ms, 999}, {sleep_whole_ms, -1}};
    for (const Case& c : cases) {
        uint64_t t0 = clock_us();
        c.fn(c.us);
        EXPECT_LT(clock_us() - t0, 900u) << c.us;
    }
}

TEST(Clock, WholeMillisecondFallbackDropsTheFraction) {
    uint64_t t0 = clock_us();
    sleep_whole_ms(2500);
    uint64_t took = clock_us() - t0;
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 2500u + 20000u);
}

}  // namespace
