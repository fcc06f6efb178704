// The monotonic clock and the sleeps; bounds are loose, the machine is shared. A sleep's upper bound
// is checked on the quickest of a few tries: a loaded machine can hold any one thread back for tens of
// milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "platform/clock.h"

namespace {

// The quickest of five runs of f, in microseconds.
template <typename F>
uint64_t quickest(F f) {
    uint64_t best = UINT64_MAX;
    for (int i = 0; i < 5; i++) {
        uint64_t t0 = clock_us();
        f();
        best = std::min(best, clock_us() - t0);
    }
    return best;
}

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
        EXPECT_GE(clock_us() - t0, (uint64_t)us) << us;
        EXPECT_LT(quickest([us] { sleep_precise(us); }), (uint64_t)us + 20000) << us;
    }
}

TEST(Clock, NothingToSleepReturnsAtOnce) {
    struct Case {
        void (*fn)(int64_t);
        int64_t us;
    } cases[] = {{sleep_precise, 0}, {sleep_precise, -5000}, {sleep_whole_ms, 999}, {sleep_whole_ms, -1}};
    for (const Case& c : cases) EXPECT_LT(quickest([&c] { c.fn(c.us); }), 900u) << c.us;
}

TEST(Clock, WholeMillisecondFallbackDropsTheFraction) {
    uint64_t t0 = clock_us();
    sleep_whole_ms(2500);
    EXPECT_GE(clock_us() - t0, 2000u);
    EXPECT_LT(quickest([] { sleep_whole_ms(2500); }), 2500u + 20000u);
}

}  // namespace
