// The survey planner over all 399 surveys from a reset, and one briefing with a home of records on
// the Tavrin map. Prints the median and the slowest of many runs.
#include "game/story/surveys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "game/life/species.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"

template <typename F>
static void measure(const char* name, const char* unit, double scale, int runs, int inner, F f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < inner; ++k) f();
        const auto t1 = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / inner / scale);
    }
    std::sort(t.begin(), t.end());
    printf("%s: median %.3f %s, slowest %.3f %s\n", name, t[t.size() / 2], unit, t.back(), unit);
}

int main() {
    species_init();
    maps_register();
    map_current = mapdef_find("tavrin");
    home_reset();
    HomeTrophy trophy{};
    trophy.run = "survey:11";
    trophy.title = "The Early Snow";
    trophy.day = 17;
    home_state.trophies.push_back(trophy);
    home_state.ledger_signed = 1;

    measure("plan surveys 1..399 from a reset", "ms", 1000.0, 50, 4, [] {
        survey_plan_reset();
        survey_plan_upto(399);
    });
    size_t sink = 0;
    measure("briefing of survey 12", "us", 1.0, 200, 100, [&sink] { sink += survey_briefing(12).size(); });
    if (sink == 0) printf("the briefing came out empty\n");
    return 0;
}
