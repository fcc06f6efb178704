// The other hikers' step on the generated "tavrin": people_tick per step with ten people within 260 m
// of the hiker, every one walking or busy and posed. Run from the run folder after the assets are
// generated.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/people.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"

static bool world_ready() {
    static int ok = -1;
    if (ok < 0) {
        maps_register();
        model_kit_dir = "assets/kit";
        ok = map_switch("tavrin");
        items_init();
        if (ply_table.empty()) ply_init();
    }
    return ok == 1;
}

// Brings a person to a spot 30 to 120 m from the hiker and lets it plan from there.
static void bring_near(Person* p, int k) {
    const float a = (float)k * 0.7f, d = 30.0f + (float)(k % 4) * 25.0f;
    if (!person_random_spot(hiker_state.x + std::cos(a) * d, hiker_state.z + std::sin(a) * d, 0.0f, 15.0f)) return;
    p->x = person_spot.x;
    p->z = person_spot.z;
    p->y = terrain_height(p->x, p->z);
    p->hx = p->x;
    p->hz = p->z;
    person_plan(p);
}

// Tops the valley up to ten and keeps every one within 250 m of the hiker.
static void ten_about() {
    int k = 0;
    while (person_live < PEOPLE_MAX) {
        Person* p = person_spawn(k % 5);
        if (!p) break;
        bring_near(p, k++);
    }
    for (Person* p : person_list)
        if (p->active && person_dist_hiker(p) > 250.0f) bring_near(p, k++);
}

static bool all_near() {
    if (person_live < PEOPLE_MAX) return false;
    for (const Person* p : person_list)
        if (p->active && person_dist_hiker(p) > 250.0f) return false;
    return true;
}

static void BM_PeopleTick(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    party_mode = 0;
    // Out on the trail by the Lakeshore sign, away from the camp that people keep clear of.
    const Thing* sign = trail_sign_find(0);
    hiker_state.x = sign ? sign->x : camp_spawn.x;
    hiker_state.z = sign ? sign->z : camp_spawn.z;
    hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
    clock_day = 5;
    clock_hour = 12.0f;
    people_clear();
    ten_about();
    for (auto _ : state) {
        people_topup_hour = clock_hour;  // no top-up inside the timing
        people_tick(1.0f / 60.0f);
        if (!all_near()) {
            state.PauseTiming();
            ten_about();
            state.ResumeTiming();
        }
    }
    state.counters["people"] = (double)person_live;
}
BENCHMARK(BM_PeopleTick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
