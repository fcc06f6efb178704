// The vendor trade screen and the vehicles: one frame of Mateo's Sell page with every kind he buys
// in the pack (the overlay batch filled on the CPU, no GPU), and one step of rowing the boat and of
// riding the horse on the generated "tavrin". Run from the run folder after the assets are
// generated. Prints the median and the slowest of many runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/life/vehicles.h"
#include "game/trip/maps.h"
#include "game/trip/trip_state.h"
#include "platform/window.h"
#include "render3d/gpu/gl.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "tests/render3d/scene/font_fixture.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

static void bench_sell_page() {
    gl_window.width = 1920;
    gl_window.height = 1080;
    ui_scale = 1.0f;
    ui_fade = 1.0f;
    font_tables_load(fontfix::json(95), 2);
    items_init();
    recipes_init();
    gear_table_init();
    vendor_stock_init();
    int kinds = 0;
    for (int k = 0; k < ITEM_KINDS; ++k)
        if (vendor_buys(1, k)) {
            pack_counts[k] = 3;
            ++kinds;
        }
    vendor_open(1);
    vendor_page = 1;
    char name[96];
    snprintf(name, sizeof name, "vendor_screen (Sell page, %d kinds)", kinds);
    measure(name, 200, 20, [] {
        bench_overlay_reset();
        ui_frame_begin(1.0f / 60.0f);
        vendor_screen();
        ui_frame_end();
    });
}

static void bench_drive() {
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;
    if (map_switch("tavrin") != 1) {
        printf("vehicle_drive: no tavrin map\n");
        return;
    }
    Vehicle* boat = vehicle_mine(3);
    Vehicle* horse = vehicle_mine(1);
    if (!boat || !horse) {
        printf("vehicle_drive: no boat or horse\n");
        return;
    }
    const float bx = boat->x, bz = boat->z;
    float by = boat->yaw;
    boat->owned = 1;
    vehicle_mount(boat);
    trip_dist = 0.0f;
    measure("vehicle_drive (rowboat)", 200, 200, [&] {
        vehicle_drive(0.0f, 1.0f, 0, 1.0f / 60.0f);
        // Back to the berth on another heading once far out or aground.
        if (std::hypot(boat->x - bx, boat->z - bz) > 40.0f || boat->speed == 0.0f) {
            by += 0.5f;
            boat->x = bx;
            boat->z = bz;
            boat->yaw = by;
            boat->speed = 1.0f;
        }
    });
    printf("  rowed %.0f m\n", trip_dist);
    vehicle_leave();
    const float hx = horse->x, hz = horse->z;
    float hy = horse->yaw;
    horse->owned = 1;
    vehicle_mount(horse);
    trip_dist = 0.0f;
    measure("vehicle_drive (horse)", 200, 200, [&] {
        vehicle_drive(0.0f, 1.0f, 1, 1.0f / 60.0f);
        if (std::hypot(horse->x - hx, horse->z - hz) > 40.0f || horse->speed == 0.0f) {
            hy += 0.5f;
            horse->x = hx;
            horse->z = hz;
            horse->y = terrain_height(hx, hz);
            horse->yaw = hy;
            horse->speed = 1.0f;
            horse->fuel = 100.0f;
            horse->food = 100.0f;
        }
    });
    printf("  rode %.0f m\n", trip_dist);
    vehicle_leave();
}

int main() {
    bench_sell_page();
    bench_drive();
    return 0;
}
