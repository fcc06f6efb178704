// The cooking stations' per-frame work on the generated "tavrin" with a pot, the flat stone and a
// smoker standing by the fire and every one of their slots busy: the game-time step, and the HUD
// timers' projection and layout (without a GPU the overlay keeps no vertices, so nothing is drawn).
// Run from the run folder after the assets are generated.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"

static bool kitchen_ready() {
    static int ok = -1;
    if (ok >= 0) return ok == 1;
    maps_register();
    model_kit_dir = "assets/kit";
    ok = map_switch("tavrin");
    if (ok != 1) return false;
    world_things_place(world_start.x, world_start.z, map_current->start_yaw);
    items_init();
    effects_init();
    recipes_init();
    const float x = camp_ring.x, z = camp_ring.z;
    hiker_state.x = x + 2.0f;
    hiker_state.z = z + 2.0f;
    hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
    const char* models[] = {"", "", "pot", "", "smoker"};
    for (int s : {2, 4}) {
        Thing* t = thing_new(s + 17, models[s], x + (float)s - 3.0f, z + 1.2f, 0.0f, 0.03f, 2.2f, 0);
        station_thing_set(s, t);
    }
    fire_state = {1, 100000.0f};
    gl_window.width = 960;
    gl_window.height = 540;
    camera_init(960.0f / 540.0f);
    camera_set(hiker_state.x, hiker_state.y + 1.7f, hiker_state.z + 3.0f, 0.0f, -20.0f);
    camera_update();
    screen_id = 1;
    const Thing* pot = station_thing(2);
    printf("cooking: %d things; the pot %s on the screen\n", (int)thing_list.size(),
           world_to_screen(pot->x, pot->y + 1.05f, pot->z) ? "projects" : "does not project");
    return true;
}

// Every slot of the pot, the flat stone and the smoker cooking a dish of its own station.
static void fill_all() {
    const int recipes[5] = {0, 0, 22, 21, 26};
    for (int s = 2; s <= 4; ++s)
        for (int k = 0; k < station_slot_count(s); ++k) {
            station_slot_fill(s, k, recipes[s]);
            station_slots.t[s * 4 + k] = 1.0e6f;
        }
}

static void BM_StationsTick(benchmark::State& state) {
    if (!kitchen_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    fill_all();
    for (auto _ : state) {
        stations_tick(1.0f / 60.0f);
        benchmark::DoNotOptimize(station_slots.t[8]);
    }
    toast_clear();
    state.counters["slots"] = (double)(station_slots_used(2) + station_slots_used(3) + station_slots_used(4));
    state.counters["things"] = (double)thing_list.size();
}
BENCHMARK(BM_StationsTick)->Unit(benchmark::kMicrosecond);

static void BM_StationHud(benchmark::State& state) {
    if (!kitchen_ready()) {
        state.SkipWithError("no tavrin map");
        return;
    }
    fill_all();
    for (auto _ : state) {
        station_hud();
        benchmark::DoNotOptimize(hud_projected);
    }
}
BENCHMARK(BM_StationHud)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
