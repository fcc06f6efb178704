// The terrain passes of one frame at 960 x 540 (sun visibility and the lit terrain) from the start
// camera on "tavrin", run from the run folder under a display.
#include <benchmark/benchmark.h>

#include "bench_gl.h"
#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/ground.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"

static Target* scene = nullptr;

static bool setup() {
    if (scene) return true;
    if (!bench_gl_open("terrain")) return false;
    const MapDef* m = bench_map_terrain("tavrin");
    if (!m) return false;
    ground_materials_load();
    terrain_init();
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
    uint8_t px[3];
    for (auto _ : state) {
        target_bind(scene);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        terrain_sun_prepare();
        terrain_draw();
        gpu_fb_bind(gpu_default_fb());
        gpu_read_pixels(1, 1, px);  // waits for the GPU
    }
    state.counters["patches"] = cdlod_stats.total;
}
BENCHMARK(BM_TerrainPasses)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
