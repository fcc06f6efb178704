// Frame-cap jitter: 300 frames capped at 60 fps, each busy for 5 ms, timed on the microsecond clock.
// Prints the median and the 99th-percentile distance of the frame period from 16666 us.
//   ./bench/bench_frame_cap [frames]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "ui/frame_pacing.h"
#include "ui/settings.h"

int main(int argc, char** argv) {
    int n = argc > 1 ? atoi(argv[1]) : 300;
    if (n < 10) n = 10;
    settings_fps_cap = 2;
    std::vector<long> dev;
    uint64_t last = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t t0 = clock_us();
        while (clock_us() - t0 < 5000) {
        }
        frame_cap_wait();
        uint64_t now = clock_us();
        if (last) dev.push_back(labs((long)(now - last) - 16666));
        last = now;
    }
    std::sort(dev.begin(), dev.end());
    printf("frame cap 60 fps: median jitter %ld us, p99 %ld us over %zu frames\n", dev[dev.size() / 2],
           dev[dev.size() * 99 / 100], dev.size());
    return 0;
}
