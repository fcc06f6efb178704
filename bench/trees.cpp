// The tree index over the planted forest of "tavrin": the proxy's per-step query and nearest-tree
// queries at the proxy's 8 m and a sight line's 60 m, at points spread over the forest. Run from the
// run folder under a display.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_gl.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/foliage.h"
#include "render3d/models/forest.h"
#include "render3d/models/world_setup.h"

static Thing bench_proxy{};
static int planted = 0;

static bool setup() {
    if (planted) return tree_table.count > 0;
    planted = 1;
    if (!bench_gl_open("trees")) {
        printf("trees: no GL context: %s\n", SDL_GetError());
        return false;
    }
    shader_roots_set("packages/kavel.render3d", "assets/polyhaven");
    model_kit_dir = "assets/kit";
    foliage_programs_init();
    const MapDef* m = bench_map_terrain("tavrin");
    if (!m) return false;
    map_current = const_cast<MapDef*>(m);
    forest_plant();
    bench_proxy.kind = 29;
    tree_proxy = &bench_proxy;
    return tree_table.count > 0;
}

// A walk of points over the forest's trees, offset so they rarely stand on one.
static void point(int i, float* x, float* z) {
    const int t = (int)(((unsigned)i * 2654435761u) % (unsigned)tree_table.count);
    *x = tree_table.x[t] + 3.0f;
    *z = tree_table.z[t] - 2.0f;
}

static void BM_TreeAimUpdate(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context, map or forest");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        point(i++, &hiker_state.x, &hiker_state.z);
        tree_aim_update();
        benchmark::DoNotOptimize(tree_near);
    }
    state.counters["trees"] = tree_table.count;
}
BENCHMARK(BM_TreeAimUpdate);

static void BM_TreeNearest(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context, map or forest");
        return;
    }
    const float radius = (float)state.range(0);
    int i = 0, found = 0;
    for (auto _ : state) {
        float x, z;
        point(i++, &x, &z);
        found += tree_nearest(x, z, radius) >= 0;
    }
    state.counters["found_share"] = benchmark::Counter((double)found / (double)(i ? i : 1));
}
BENCHMARK(BM_TreeNearest)->Arg(8)->Arg(60);

BENCHMARK_MAIN();
