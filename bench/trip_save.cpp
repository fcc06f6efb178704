// One trip save as the autosave makes it: merge into the home, build the object, serialise, keep the
// backup and write trip.json with its flush to the disk. Prints the median and the slowest of 200.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/items/items.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

int main() {
    char tmpl[] = "/tmp/tv-bench-trip-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    setenv("APPDATA", tmpl, 1);
    maps_register();
    home_reset();
    trip_state_reset();
    for (int i = 0; i < ITEM_KINDS; ++i) pack_counts[i] = i % 7;
    std::vector<double> ms;
    std::vector<double> build_ms;
    for (int i = 0; i < 200; ++i) {
        clock_day = 1 + i;
        const auto t0 = std::chrono::steady_clock::now();
        Val obj = json_object();
        trip_header_write(obj);
        trip_write_world(obj);
        trip_write_player(obj);
        trip_write_stats(obj);
        const std::string text = json_write(obj);
        const auto t1 = std::chrono::steady_clock::now();
        trip_save();
        const auto t2 = std::chrono::steady_clock::now();
        build_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(build_ms.begin(), build_ms.end());
    std::string text;
    file_read_all(trip_path(), &text);
    printf("trip_save: %zu bytes; save median %.3f ms, slowest %.3f ms; building the text alone median %.3f ms\n",
           text.size(), ms[ms.size() / 2], ms.back(), build_ms[build_ms.size() / 2]);
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    if (system(cmd.c_str()) != 0) printf("bench: could not remove %s\n", tmpl);
    return 0;
}
