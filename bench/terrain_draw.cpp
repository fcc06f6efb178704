// The terrain passes of one frame at 960 x 540 (sun visibility and the lit terrain) from the start
// camera on "tavrin", run from the run folder under a display. Besides the wall time it counts the
// process's CPU time per pass of each (the renderer's threads included), which a loaded machine
// disturbs far less.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include "bench_gl.h"
#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/ground.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"

static Target* scene = nullptr;

// User and system time of the whole process, every thread.
static double cpu_seconds() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

static bool setup() {
    if (scene) return true;
    if (!bench_gl_open("terrain")) return false;
    const MapDef* m = bench_map_terrain("tavrin");
    if (!m) return false;
    tex_anisotropy_set(8);  // the default preset's
    ground_materials_load();
    terrain_init();
    // A stand-in for the ground-cover carpet that the game bakes at start-up: its size and filtering,
    // a mottled green.
    if (!carpet_tex) {
        const int n = 1024;
        std::vector<uint8_t> px((size_t)n * n * 4);
        uint32_t h = 977;
        for (size_t i = 0; i < (size_t)n * n; ++i) {
            h = h * 1103515245u + 12345u;
            const int v = (int)((h >> 16) & 63);
            px[i * 4 + 0] = (uint8_t)(60 + v / 2), px[i * 4 + 1] = (uint8_t)(90 + v), px[i * 4 + 2] = (uint8_t)(40 + v / 3);
            px[i * 4 + 3] = 255;
        }
        img_w = img_h = n, img_channels = 4, img_bits = 8;
        terrain_carpet_set((uint32_t)tex_from_pixels(px.data(), true, true));
    }
    // The default preset's detail distance.
    terrain_far_split = 150.0f;
    terrain_far_band = 45.0f;
    scene = target_new(960, 540, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_FLOAT, 1, (int)GL_LINEAR);
    terrain_pass_target = scene;
    camera_init(960.0f / 540.0f);
    camera_set(m->start_x, terrain_height(m->start_x, m->start_z) + 1.7f, m->start_z, m->start_yaw, -5.0f);
    camera_update();
    return true;
}

static void BM_TerrainPasses(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context or map");
        return;
    }
    double sun_s = 0, lit_s = 0;
    for (auto _ : state) {
        target_bind(scene);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        const double t0 = cpu_seconds();
        terrain_sun_prepare();
        gpu_finish();
        const double t1 = cpu_seconds();
        terrain_draw();
        gpu_finish();
        sun_s += t1 - t0;
        lit_s += cpu_seconds() - t1;
    }
    const double n = (double)std::max<int64_t>(state.iterations(), 1);
    state.counters["patches"] = cdlod_stats.total;
    state.counters["draws"] = cdlod_stats.draws;
    state.counters["programs"] = cdlod_stats.programs;
    state.counters["sun_cpu_ms"] = sun_s * 1000.0 / n;
    state.counters["lit_cpu_ms"] = lit_s * 1000.0 / n;
}
BENCHMARK(BM_TerrainPasses)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

BENCHMARK_MAIN();
