// Telemetry costs: one event queued, the batch body of 200 lines with the player id put in, and a
// queue file save of 5000 lines. Prints the median of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/json.h"
#include "services/telemetry.h"

// Runs a callable n times and returns the middle of its sorted times in microseconds. main points
// APPDATA at a new temporary folder, then takes three such measurements on the one shared
// telemetry queue. It empties that queue between them, so lines left by one don't count in the
// next.
template <class F>
static double median_us(int n, F f) {
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    // For an even n this is the upper middle, index 2500 of 5000; n must be at least 1.
    return us[us.size() / 2];
}

int main() {
    char tmpl[] = "/tmp/tv-bench-telemetry-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    setenv("APPDATA", tmpl, 1);
    telemetry_init(0);
    Val props = json_object();
    json_object_set(props, "species", json_str("Brook trout"));
    json_object_set(props, "size_cm", json_int(31));
    json_object_set(props, "legend", json_int(0));
    const double ev = median_us(5000, [&] {
        telemetry_event("fish_caught", props);
        // Keeps the queue bounded; the rare call that also clears it hardly moves a median.
        if (telemetry.queue.size() > 4000) telemetry.queue.clear();
    });
    telemetry.queue.clear();
    for (int i = 0; i < 200; ++i) telemetry_event("fish_caught", props);
    size_t len = 0;
    const double body = median_us(500, [&] { len = telemetry_batch_body(200).size(); });
    telemetry.queue.clear();
    for (int i = 0; i < 5000; ++i) telemetry_event("heartbeat", props);
    const double save = median_us(50, [&] {
        // Marked before each of the 50 saves, so no run depends on the flag left by the last.
        telemetry.dirty = 1;
        telemetry_queue_save();
    });
    printf("telemetry_event: %.2f us per call\n", ev);
    printf("telemetry_batch_body(200): %.1f us (%zu bytes)\n", body, len);
    printf("telemetry_queue_save(5000 lines): %.1f us\n", save);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
