// The world build's things on the generated "tavrin" (camp, signs, seats, the first firewood, bushes
// and plants, the valley's gatherables and the pitches), the per-frame use search and prompt over the
// whole thing list, the camp's choice (525 candidates of 80 samples) and the valley's gatherables.
// Run from the run folder after the assets are generated.
#include <benchmark/benchmark.h>

#include "game/camp/camp_layout.h"
#include "game/camp/gatherables.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"

static bool world_ready() {
    static int ok = -1;
    if (ok < 0) {
        maps_register();
        model_kit_dir = "assets/kit";
        ok = map_switch("tavrin");
        items_init();
    }
    return ok == 1;
}

static void BM_WorldThingsPlace(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    for (auto _ : state) {
        world_things_place(world_start.x, world_start.z, map_current->start_yaw);
        benchmark::DoNotOptimize(thing_list.size());
    }
    state.counters["things"] = (double)thing_list.size();
}
BENCHMARK(BM_WorldThingsPlace)->Unit(benchmark::kMillisecond);

static void BM_UseSearchAndPrompt(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    hiker_state.x = camp_ring.x + 1.0f;
    hiker_state.z = camp_ring.z;
    for (auto _ : state) {
        Thing* t = usable_thing();
        std::string p = thing_prompt(t);
        benchmark::DoNotOptimize(p);
    }
    state.counters["things"] = (double)thing_list.size();
}
BENCHMARK(BM_UseSearchAndPrompt)->Unit(benchmark::kMicrosecond);

static void BM_CampLayoutChoose(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    for (auto _ : state) {
        camp_layout_choose(map_current->start_x, map_current->start_z, map_current->start_yaw);
        benchmark::DoNotOptimize(camp_ring.x);
    }
}
BENCHMARK(BM_CampLayoutChoose)->Unit(benchmark::kMillisecond);

static void BM_GatherablesPlace(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    for (auto _ : state) {
        thing_list.clear();
        gatherables_place(world_start.x, world_start.z);
        benchmark::DoNotOptimize(thing_list.size());
    }
    state.counters["things"] = (double)thing_list.size();
}
BENCHMARK(BM_GatherablesPlace)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
