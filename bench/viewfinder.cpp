// One viewfinder frame at 960 x 540 over "tavrin": ten animals in view, the camera raised at the start
// point looking a little down the valley. Split into the evaluation of what is framed, the autofocus
// march along the view, and the whole screen (which evaluates again) drawn with the generated theme.
// Run from the run folder under a display after the assets are generated.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_gl.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/viewfinder.h"
#include "game/life/valley.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

static bool ready = false;

static bool setup() {
    if (ready) return true;
    if (!bench_gl_open("viewfinder")) return false;
    const MapDef* m = bench_map_terrain("tavrin");
    if (!m || overlay_init("assets/kit/font") != 1) return false;
    ui_theme_load();
    keys_default();
    items_init();
    photos_init();
    photos_reset();
    gl_window.width = 960;
    gl_window.height = 540;
    camera_init(960.0f / 540.0f);
    hiker_state.x = m->start_x;
    hiker_state.z = m->start_z;
    hiker_state.y = terrain_height(m->start_x, m->start_z);
    hiker_state.cam_yaw = m->start_yaw;
    hiker_state.cam_pitch = -0.08f;
    camera_raise();
    viewfinder_update(1.0f / 60.0f);
    // Ten animals spread across the view 20 to 56 m ahead.
    const float fx = -std::sin(m->start_yaw), fz = -std::cos(m->start_yaw);
    for (int i = 0; i < 10; ++i) {
        const float d = 20.0f + 4.0f * (float)i, side = (float)(i - 5) * 3.0f;
        animal_spawn(i % 9, hiker_state.x + fx * d - fz * side, hiker_state.z + fz * d + fx * side, 0);
    }
    ready = true;
    return true;
}

static void BM_ViewfinderEvaluate(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context, map or font");
        return;
    }
    for (auto _ : state) photo_evaluate(-1);
    state.counters["species"] = __builtin_popcount(photo_eval.mask);
}
BENCHMARK(BM_ViewfinderEvaluate)->Unit(benchmark::kMicrosecond);

static void BM_ViewfinderAutofocus(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context, map or font");
        return;
    }
    float f = 0.0f;
    for (auto _ : state) benchmark::DoNotOptimize(f = viewfinder_autofocus());
    state.counters["metres"] = f;
}
BENCHMARK(BM_ViewfinderAutofocus)->Unit(benchmark::kMicrosecond);

// The whole frame: look and step, the focus, and the screen drawn and finished on the GPU.
static void BM_ViewfinderFrame(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no GL context, map or font");
        return;
    }
    uint8_t px[3];
    for (auto _ : state) {
        viewfinder_update(1.0f / 60.0f);
        viewfinder_focus_tick(1.0f / 60.0f);
        gpu_fb_bind(gpu_default_fb());
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        overlay_begin();
        ui_frame_begin(1.0f / 60.0f);
        viewfinder_screen();
        ui_frame_end();
        overlay_end();
        gpu_read_pixels(1, 1, px);  // waits for the GPU
    }
    state.counters["focus_m"] = viewfinder_state.focus;
}
BENCHMARK(BM_ViewfinderFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
