// The grass pass of one frame at 960 x 540 from the start camera on "tavrin", at grass quality 1
// (the lowest preset's) and 2 (the first argument of each run), run from the run folder under a
// display. Blades are measured on a 540-row picture, as the game's, so the smallest leave and the
// small take one segment.
#include <benchmark/benchmark.h>

#include "bench_gl.h"
#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/foliage.h"
#include "render3d/models/grass.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_params.h"
#include "render3d/scene/terrain_height.h"

static Target* scene = nullptr;

static bool setup() {
    if (scene) return true;
    if (!bench_gl_open("grass")) return false;
    const MapDef* m = bench_map_terrain("tavrin");
    if (!m) return false;
    light_state_init();
    foliage_programs_init();
    grass_init();
    if (!grass_prog) return false;
    post_w = 960, post_h = 540;
    scene = target_new(960, 540, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_FLOAT, 1, (int)GL_LINEAR);
    camera_init(960.0f / 540.0f);
    camera_set(m->start_x, terrain_height(m->start_x, m->start_z) + 1.75f, m->start_z, m->start_yaw, 3.0f);
    camera_update();
    return true;
}

static void BM_GrassPass(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context, map or grass program");
        return;
    }
    grass_quality_apply((int)state.range(0), true);
    uint8_t px[3];
    for (auto _ : state) {
        target_bind(scene);
        gpu_depth_test(1);
        gpu_depth_write(1);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        grass_draw();
        gpu_fb_bind(gpu_default_fb());
        gpu_read_pixels(1, 1, px);  // waits for the GPU
    }
    state.counters["tiles"] = grass_tile_draws;
    uint32_t full = 0, far = 0;
    if (grass_cull_counts(&full, &far)) {
        state.counters["full"] = full;
        state.counters["far"] = far;
    }
}
BENCHMARK(BM_GrassPass)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
