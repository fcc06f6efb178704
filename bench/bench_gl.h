// The set-up the GL benchmarks share: a 960 x 540 window with the renderer's context, and the
// terrain of one generated map as the renderer's start-up loads it. Run from the run folder.
#pragma once
#include <SDL.h>

#include "game/trip/maps.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_params.h"

extern SDL_Window* gl_game_window_sdl;

inline bool bench_gl_open(const char* title) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    gl_game_window_sdl = SDL_CreateWindow(title, 0, 0, 960, 540, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    return gl_game_window_sdl && gpu_backend_choose() == 1 && gpu_context_create(960, 540, "Tavrin Vero");
}

// The map's terrain loaded into the renderer; nullptr when the map is not known.
inline const MapDef* bench_map_terrain(const char* key) {
    maps_register();
    const MapDef* m = mapdef_find(key);
    if (!m) return nullptr;
    terrain_sea_set(m->sea);
    terrain_zoza_set(m->zoza_lvl, m->zoza_cx, m->zoza_cz, m->zoza_ex, m->zoza_ez);
    terrain_zoza_carve_set(m->zoza_baked ? 0 : 1);
    terrain_coast_set(m->isle_cx, m->isle_cz, m->coast_margin, m->coast_fall);
    terrain_reload(m->dem.c_str(), m->dem_min, m->dem_max, m->dem_base, m->origin_x, m->origin_z, m->ortho.c_str(),
                   m->half);
    return m;
}
