// Laying the side jobs' things on the generated "tavrin": the four rounds markers round the town
// (job 1), the three cache crates from the trail signs (job 2) and the lost hiker in the forest
// ring (job 4). Run from the run folder after the assets are generated.
#include <benchmark/benchmark.h>

#include "game/camp/world_things.h"
#include "game/items/items.h"
#include "game/quests/side_jobs.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"

static bool world_ready() {
    static int ok = -1;
    if (ok < 0) {
        maps_register();
        model_kit_dir = "assets/kit";
        map_current = nullptr;
        ok = map_switch("tavrin");
        items_init();
        side_jobs_init();
        sp_seed = 4242;
        sp_party_seed = 2424;
    }
    return ok == 1;
}

// Each setup appends new signs or crates; the list is cut back between runs.
static void BM_SideJobSetup(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    const int job = (int)state.range(0);
    const size_t things = thing_list.size();
    for (auto _ : state) {
        state.PauseTiming();
        if (thing_list.size() > things) thing_list.resize(things);
        side_markers.clear();
        side_crates.clear();
        state.ResumeTiming();
        side_job_setup(job);
    }
}
BENCHMARK(BM_SideJobSetup)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(200);

BENCHMARK_MAIN();
