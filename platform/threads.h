// Work split into bands over a few threads.
#pragma once
#include <cstdint>
#include <thread>
#include <vector>

// Runs f(a, b) over the bands of [0, n), one band a thread and the first on the calling thread, and
// returns when every band is done. threads is clamped to 1..n.
template <class F>
void threads_bands(int64_t n, int threads, F&& f) {
    if (threads > n) threads = (int)n;
    if (threads < 1) threads = 1;
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; k++) pool.emplace_back([&f, n, k, threads] { f(n * k / threads, n * (k + 1) / threads); });
    f(0, n / threads);
    for (std::thread& t : pool) t.join();
}
