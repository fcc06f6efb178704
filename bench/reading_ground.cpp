// Reading the ground on the generated "tavrin": one HUD pass of the sense with 1200 tracks and 120
// droppings laid in rings round the hiker, the camera looking along the trail. Run from the run folder
// after the assets are generated.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/camp/study.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/particles.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "party/players.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"

static bool world_ready() {
    static int ok = -1;
    if (ok < 0) {
        maps_register();
        model_kit_dir = "assets/kit";
        ok = map_switch("tavrin");
        items_init();
        if (ply_table.empty()) ply_init();
    }
    return ok == 1;
}

// Rings of tracks (400 of each kind) and droppings from 2 to 44 m round the hiker.
static void lay_rings() {
    for (int k = 1; k <= 3; ++k)
        if (!track_rings[k].layer) track_rings[k].layer = new Layer{};
    for (int i = 0; i < 1200; ++i) {
        const float a = 0.0131f * (float)(i * 37 % 1200) * 6.2831853f / 15.72f, d = 2.0f + 42.0f * (float)(i % 97) / 96.0f;
        const int kind = 1 + i % 3;
        track_lay_at(kind, hiker_state.x + std::cos(a) * d, hiker_state.z + std::sin(a) * d, a, kind == 3 ? 2 : 0,
                     i % 50 == 0, clock_hour - (float)(i % 7));
    }
    for (int i = 0; i < 120; ++i) {
        const float a = 6.2831853f * (float)i / 120.0f, d = 3.0f + 40.0f * (float)(i % 11) / 10.0f;
        Thing* t = thing_new(27, nullptr, hiker_state.x + std::cos(a) * d, hiker_state.z + std::sin(a) * d, a, 0.0f,
                             2.2f, 0);
        t->timer = (float)(i % 6);
    }
}

static void BM_ReadingGroundHud(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    hiker_state.x = world_start.x;
    hiker_state.z = world_start.z;
    hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
    sky_set_hour(12.0f);
    clock_hour = 12.0f;
    lay_rings();
    gl_window.width = 1920;
    gl_window.height = 1080;
    camera_init(1920.0f / 1080.0f);
    camera_set(hiker_state.x, hiker_state.y + 1.7f, hiker_state.z, 0.0f, -20.0f);
    glow_texture = 5;  // a stand-in handle: the overlay gathers the quads without a GPU
    gear_tiers[15] = 1;
    screen_id = 1;
    senses_state = {1, 0, 1.0f};
    for (auto _ : state) reading_ground_hud();
    state.counters["markers"] = (double)sense_markers.ground;
    glow_texture = 0;
}
BENCHMARK(BM_ReadingGroundHud)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
