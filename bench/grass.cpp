// The grass pass of one frame at 960 x 540 from the start camera on "tavrin", at grass quality 0
// and 2 (the first argument of each run), run from the run folder under a display.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/foliage.h"
#include "render3d/models/grass.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_params.h"
#include "render3d/scene/terrain_height.h"

extern SDL_Window* gl_game_window_sdl;

static Target* scene = nullptr;

static bool setup() {
    if (scene) return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    gl_game_window_sdl = SDL_CreateWindow("grass", 0, 0, 960, 540, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!gl_game_window_sdl || gpu_backend_choose() != 1 || !gpu_context_create(960, 540, "Tavrin Vero")) return false;
    maps_register();
    const MapDef* m = mapdef_find("tavrin");
    if (!m) return false;
    terrain_sea_set(m->sea);
    terrain_zoza_set(m->zoza_lvl, m->zoza_cx, m->zoza_cz, m->zoza_ex, m->zoza_ez);
    terrain_zoza_carve_set(m->zoza_baked ? 0 : 1);
    terrain_coast_set(m->isle_cx, m->isle_cz, m->coast_margin, m->coast_fall);
    terrain_reload(m->dem.c_str(), m->dem_min, m->dem_max, m->dem_base, m->origin_x, m->origin_z, m->ortho.c_str(),
                   m->half);
    light_state_init();
    foliage_programs_init();
    grass_init();
    if (!grass_prog) return false;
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
}
BENCHMARK(BM_GrassPass)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
