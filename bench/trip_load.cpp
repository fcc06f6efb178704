// Loading a full trip file: the checks, the parse and every reader, on a file of the size a long
// trip reaches (the 128 x 128 explored map, 40 photos, the records and every count list). Prints
// the median and the slowest of 200 loads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

// Saves a fresh trip into a temporary APPDATA folder, reads it back as JSON, swaps in a large map,
// photo list and records, and writes it over the same path. Starting from a real save keeps the
// other fields as the game writes them. It then times 200 loads of that file, each starting from
// the state the last one left, and removes the folder.
int main() {
    char tmpl[] = "/tmp/tv-bench-load-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    setenv("APPDATA", tmpl, 1);
    maps_register();
    home_reset();
    trip_state_reset();
    trip_save();
    std::string text;
    file_read_all(trip_path(), &text);
    Val obj = json_parse(text);
    std::string map(16384, '0');
    // One character per cell of the 128 x 128 map; every third is set, 5462 of 16384.
    for (size_t i = 0; i < map.size(); i += 3) map[i] = '1';
    json_object_set(obj, "map", json_str(map));
    Val photos = json_array();
    for (int i = 0; i < 40; ++i) {
        Val p = json_object();
        json_object_set(p, "day", json_int(i + 1));
        json_object_set(p, "hour", json_int(12500));
        json_object_set(p, "tags", json_str("elk,meadow,dawn"));
        json_object_set(p, "file", json_str(photos_dir() + "/elk-in-the-meadow-" + std::to_string(i) + ".png"));
        json_object_set(p, "why", json_str("Sharp, well framed, and close enough to count the tines."));
        json_array_push(photos, std::move(p));
    }
    json_object_set(obj, "photos", std::move(photos));
    Val records = json_array();
    for (int i = 0; i < 50; ++i) json_array_push(records, json_int(i * 37));
    json_object_set(obj, "records", std::move(records));
    text = json_write(obj);
    file_write_atomic(trip_path(), text);
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // A failed load ends the run with exit code 1, so the median never includes one.
        if (!trip_load()) {
            printf("trip_load: the file did not load (%s)\n", trip_load_status.message.c_str());
            return 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    printf("trip_load: %zu bytes; median %.3f ms, slowest %.3f ms\n", text.size(), ms[ms.size() / 2], ms.back());
    // mkdtemp has replaced the X's in tmpl, so this names the folder actually made.
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    if (system(cmd.c_str()) != 0) printf("bench: could not remove %s\n", tmpl);
    return 0;
}
