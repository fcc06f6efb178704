// One scatter pass at 960 x 540 (partition, near meshes and far impostors) over a 20000-tree conifer
// layer, and the peak resident memory after the set-up; the bake of one conifer layer's impostor at
// the forest's size (16 views of 768 x 1536) with the memory it adds. Run from the run folder under a
// display.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "bench_gl.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"

static Layer* layer = nullptr;
static long setup_rss_kb = 0;

static bool setup() {
    if (layer) return true;
    if (!bench_gl_open("scatter")) return false;
    foliage_programs_init();
    std::vector<Model*> lods;
    for (int k = 0; k < 4; ++k) {
        Model* m = gltf_load("assets/kit/conifer", "conifer.gltf", "conifer_a_LOD" + std::to_string(k));
        if (!m) return false;
        lods.push_back(m);
    }
    layer = layer_new(lods[0], 20000, true, 0.09f, 0, 480);
    const float dist[4] = {25, 60, 120, 200};
    layer_set_lods(layer, lods, dist);
    layer_set_impostor(layer, impostor_bake(lods[0], 8, 256, 256));
    for (int i = 0; i < 20000; ++i)
        layer_add(layer, (float)(i % 141) * 6.0f - 420, 0, -(float)(i / 141) * 6.0f, 1, (float)i, 0.5f, 1);
    camera_init(960.0f / 540.0f);
    camera_set(0, 2, 10, 0, -3);
    camera_update();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    setup_rss_kb = ru.ru_maxrss;
    return true;
}

static void BM_ScatterPass(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context or conifer model");
        return;
    }
    uint8_t px[3];
    float x = 0;
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 2;  // past the 1.5 m step: every pass re-partitions
        camera_set(x, 2, 10, 0, -3);
        camera_update();
        scatter_view_update();
        gpu_viewport(0, 0, 960, 540);
        gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        gpu_depth_test(1);
        scatter_draw();
        gpu_read_pixels(1, 1, px);  // waits for the GPU
    }
    state.counters["near"] = layer->n_near;
    state.counters["far"] = layer->n_far;
    state.counters["peak_rss_mb"] = (double)setup_rss_kb / 1024.0;
}
BENCHMARK(BM_ScatterPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_ConiferAtlasBake(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context or conifer model");
        return;
    }
    Model* lod1 = layer->lods[1];
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    const long before_kb = ru.ru_maxrss;
    uint8_t px[3];
    for (auto _ : state) {
        Impostor* imp = impostor_bake(lod1, 16, 768, 1536);
        gpu_read_pixels(1, 1, px);  // waits for the GPU
        state.PauseTiming();
        getrusage(RUSAGE_SELF, &ru);
        gpu_tex_free(imp->albedo);
        gpu_tex_free(imp->normal);
        delete imp;
        state.ResumeTiming();
    }
    // One layer's two atlases with their mipmaps; the forest keeps six of them.
    state.counters["atlas_rss_mb"] = (double)(ru.ru_maxrss - before_kb) / 1024.0;
}
BENCHMARK(BM_ConiferAtlasBake)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
