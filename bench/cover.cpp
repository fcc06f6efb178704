// Ground-cover streaming on the first generated map from its camp: the first update of the tuft and
// twelve flower streams (everything wanted, no budget), then stream updates per frame while the
// camera runs 0.1 m a frame under the default 2500 us budget. Run from the run folder.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "platform/clock.h"
#include "render3d/gpu/reports.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"
#include "render3d/models/world_setup.h"

static bool world_ready = false;

static bool world_ensure() {
    if (world_ready) return true;
    maps_register();
    if (map_list.empty()) return false;
    MapDef* map = map_list[0];
    map_current = map;
    mapdef_apply_render(map);
    world_terrain_ensure();
    camp_layout_choose(map->start_x, map->start_z, map->start_yaw);
    world_ready = true;
    return true;
}

// The ground-cover streams as the cover set-up makes them, over layers without GPU buffers.
static void streams_make() {
    scatter_reset();
    stream_stamp = 0;
    Stream* b = stream_new(layer_new(nullptr, 120000, true, 0, 0, 420), 32, 470, 60, 160, 400, 470);
    b->kind = 4;
    for (int i = 0; i < 12; i++) {
        Stream* f = stream_new(layer_new(nullptr, 20000, true, 0, 0, 110), 32, 130, 130, 130, 130, 130);
        f->kind = 20 + i;
    }
}

static void BM_StreamFirstUpdate(benchmark::State& state) {
    if (!world_ensure()) {
        state.SkipWithError("no map");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        streams_make();
        state.ResumeTiming();
        stream_deadline = (int64_t)clock_us() + stream_budget_us;
        for (Stream* s : *stream_list) stream_update(s, camp_ring.x, camp_ring.z);
    }
    int64_t held = 0;
    for (Stream* s : *stream_list)
        for (int i = 0; i < s->n; i++) held += s->chunks[(size_t)i].count;
    state.counters["instances"] = (double)held;
}
BENCHMARK(BM_StreamFirstUpdate)->Unit(benchmark::kMillisecond);

// One iteration is one frame; the view generation moves every 1.5 m as the scatter view does.
static void BM_StreamUpdatePerFrame(benchmark::State& state) {
    if (!world_ensure()) {
        state.SkipWithError("no map");
        return;
    }
    streams_make();
    float x = camp_ring.x, z = camp_ring.z, since = 0;
    for (Stream* s : *stream_list) stream_update(s, x, z);
    const int64_t gen0 = stream_totals.gen_us;
    int64_t frames = 0, worst = 0;
    for (auto _ : state) {
        x += 0.1f;
        z += 0.03f;
        since += 0.1f;
        if (since > 1.5f) {
            since = 0;
            scatter_view_gen++;
        }
        const int64_t t0 = (int64_t)clock_us();
        stream_deadline = t0 + stream_budget_us;
        for (Stream* s : *stream_list) stream_update(s, x, z);
        const int64_t us = (int64_t)clock_us() - t0;
        if (us > worst) worst = us;
        frames++;
    }
    state.counters["worst_us"] = (double)worst;
    state.counters["gen_us_per_frame"] = frames ? (double)(stream_totals.gen_us - gen0) / (double)frames : 0.0;
    state.counters["evictions"] = (double)stream_evictions;
}
BENCHMARK(BM_StreamUpdatePerFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

BENCHMARK_MAIN();
