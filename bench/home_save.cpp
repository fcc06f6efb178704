// One home save with its backup and read-back, for a home after many runs: 120 trophies, the life
// list and the house. Prints the median and the slowest of 200.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/trip/home.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

// Sets APPDATA to a fresh temporary folder before the first home call, fills the shared home_state
// with trophies and runs, and then times home_save() on that state over and over. Saves that
// report failure are counted but still timed, so the printed times hold for a working save only
// when the failed count is zero. The scratch folder is removed at the end.
int main() {
    char tmpl[] = "/tmp/tv-bench-home-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    setenv("APPDATA", tmpl, 1);
    home_reset();
    for (int i = 0; i < 120; ++i) {
        HomeTrophy t{};
        t.run = "survey:" + std::to_string(i + 1);
        t.title = "Survey " + std::to_string(i + 1) + ": the high meadows in a dry year";
        t.grade = i % 3;
        t.paid = 400;
        // Values wrap within 0 to 30: trophy 119 starts at 119 % 31 = 26, reaches 30 at k = 4 and
        // goes on from 0 at k = 5.
        for (int k = 0; k < 10; ++k) t.grid[k] = (i + k) % 31;
        home_state.trophies.push_back(t);
        home_state.runs.push_back(t.run);
    }
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < 200; ++i) {
        // A new purse each round means no two saves carry the same state.
        home_state.purse = i;
        const auto t0 = std::chrono::steady_clock::now();
        if (!home_save()) ++failed;
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::string text;
    file_read_all(home_path(), &text);
    printf("home_save: %zu bytes; median %.3f ms, slowest %.3f ms; %d failed\n", text.size(), ms[ms.size() / 2],
           ms.back(), failed);
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    if (system(cmd.c_str()) != 0) printf("bench: could not remove %s\n", tmpl);
    return 0;
}
