// Timing of the in-process benchmarks: many runs of a few calls each, printed as the median and the
// slowest, or the fastest of a few runs; and the overlay's batch emptied without a GPU, for screens measured as the quads they write.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "render3d/scene/overlay.h"

// runs runs of inner calls of f; prints "<name>: median M us, slowest S us" per call.
template <typename F>
inline void measure(const char* name, int runs, int inner, F f) {
    std::vector<double> us;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < inner; ++k) f();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / inner);
    }
    std::sort(us.begin(), us.end());
    printf("%s: median %.3f us, slowest %.3f us\n", name, us[us.size() / 2], us.back());
}

// The fastest of runs calls of f, in seconds.
inline double best_seconds(int runs, const std::function<void()>& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

// An empty overlay batch with a fake white texture: the quads are written, never drawn.
inline void bench_overlay_reset() {
    overlay_verts.assign((size_t)OVERLAY_QUADS * OVERLAY_QUAD_FLOATS, 0.0f);
    overlay_runs.assign((size_t)OVERLAY_RUNS * 7, 0);
    overlay_white_tex = 1;
    overlay_quads = 0;
    overlay_n_runs = 0;
    overlay_run_first = 0;
    overlay_run_tex = 1;
    overlay_scissor_rect[2] = 0;
}
