// The trailhead town and the fish shoal: building the town on the generated "tavrin", and on flat dry
// ground where every one of the 36 dock headings is probed to 198 m (98 probes each); one step of the
// shoal of 28 fish beside the dock. Run from the run folder after the assets are generated.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/shoal.h"
#include "game/life/town.h"
#include "game/trip/maps.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"

static bool world_ready() {
    static int ok = -1;
    if (ok < 0) {
        maps_register();
        model_kit_dir = "assets/kit";
        map_current = nullptr;
        ok = map_switch("tavrin");
        items_init();
    }
    return ok == 1;
}

// Drops what the last build made, keeping the world's own Things.
static void town_clear(size_t things) {
    if (thing_list.size() > things) thing_list.resize(things);
    for (Actor* a : vendor_figure_actors) actor_remove(a);
    vendor_figure_actors.clear();
}

static void BM_TownBuild(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    const MapDef* m = map_current;
    const size_t things = thing_list.size();
    for (auto _ : state) {
        state.PauseTiming();
        town_clear(things);
        state.ResumeTiming();
        town_build(world_start.x, world_start.z, (float)m->start_yaw * 3.14159265f / 180.0f);
    }
    state.counters["wet"] = dock_deck.built;
}
BENCHMARK(BM_TownBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// No water within 198 m of the start: all 36 headings x 98 probes and the 200 m shore walk.
static void BM_TownBuildAllHeadings(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    const size_t things = thing_list.size();
    // The highest of a few points near the centre: far from the lakes and the sea.
    float bx = map_current->origin_x, bz = map_current->origin_z, best = -1e9f;
    for (int i = -8; i <= 8; ++i)
        for (int j = -8; j <= 8; ++j) {
            const float x = map_current->origin_x + (float)i * 60.0f, z = map_current->origin_z + (float)j * 60.0f;
            const float h = terrain_height(x, z);
            if (h > best) best = h, bx = x, bz = z;
        }
    for (auto _ : state) {
        state.PauseTiming();
        town_clear(things);
        state.ResumeTiming();
        town_build(bx, bz, 0.0f);
    }
    town_clear(things);
    town_build(world_start.x, world_start.z, (float)map_current->start_yaw * 3.14159265f / 180.0f);
}
BENCHMARK(BM_TownBuildAllHeadings)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_ShoalsUpdate(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    screen_id = 1;
    hiker_state.x = dock_deck.x;
    hiker_state.z = dock_deck.z;
    shoal_hide();
    shoals_update(1.0f / 60.0f);
    int shown = 0;
    for (int i = 0; i < SHOAL_FISH; ++i) shown += shoal_state.radius[i] > 0.0f;
    for (auto _ : state) shoals_update(1.0f / 60.0f);
    state.counters["placed"] = shown;
    state.counters["model"] = shoal_state.loaded;
}
BENCHMARK(BM_ShoalsUpdate)->Unit(benchmark::kMicrosecond);

static void BM_ShoalPlace(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    hiker_state.x = dock_deck.x;
    hiker_state.z = dock_deck.z;
    for (auto _ : state) shoal_place();
}
BENCHMARK(BM_ShoalPlace)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
