// The house screen's frame at 1920 x 1080 on both tabs (nine trophies, ten wall slots, a full yard
// with the porch light and the bed), the overlay batch filled in memory with no GPU; and the yard's
// rebuild over the full thing list of the generated "tavrin" with a piece on every spot. Run from the
// run folder after the assets are generated. Prints the median and the slowest of many runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/gl.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

static void house_frame() {
    bench_overlay_reset();
    ui_frame_begin(1.0f / 60.0f);
    house_screen();
    ui_frame_end();
}

int main() {
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;
    if (map_switch("tavrin") != 1) {
        printf("house: no tavrin map\n");
        return 1;
    }
    items_init();
    species_init();
    gl_window.width = 1920;
    gl_window.height = 1080;
    settings_hud = 1.0f;
    ui_scale = 1.0f;
    ui_fade = 1.0f;
    font_tables_load(file_read_text("assets/kit/font/font.json"), 2);

    home_reset();
    home_state.read_only = 1;  // nothing the frames do is written
    home_state.ledger_signed = 1;
    home_state.purse = 5000;
    home_state.upgrades = 3;
    for (int i = 0; i < 9; ++i) {
        HomeTrophy t{};
        t.title = "Survey number " + std::to_string(i + 1);
        t.grade = i % 3;
        t.n = i + 1;
        t.day = 10 + i;
        home_state.trophies.push_back(t);
    }
    wall_textures.tex.assign(WALL_SLOTS, -1);
    for (int s = 0; s < WALL_SLOTS; ++s) home_state.wall_score[s] = 20 + 8 * s;
    for (int s = 0; s < YARD_SPOTS; ++s) {
        home_state.yard_item[s] = s % YARD_ITEM_COUNT;
        home_state.owned[s] = 1;
    }
    clock_hour = 22.0f;
    hiker_state.x = house_pos.x;
    hiker_state.z = house_pos.z;
    yard_rebuild();
    int pieces = 0;
    for (const Thing* t : thing_list) pieces += (t->kind == 18 || t->kind == 33) && t->id >= 1000 && t->id <= 1008;
    printf("house: %d spots, %d yard things of %d\n", yard_spots.count, pieces, (int)thing_list.size());

    house_tab = 0;
    measure("house_screen, shelf and wall (1920 x 1080)", 200, 20, house_frame);
    house_tab = 1;
    measure("house_screen, the yard (1920 x 1080)", 200, 20, house_frame);
    measure("yard_rebuild (full thing list)", 100, 10, yard_rebuild);
    measure("yard_flames_tick", 200, 100, [] { yard_flames_tick(1.0f / 60.0f); });
    return 0;
}
