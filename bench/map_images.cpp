// The map screen's processor work on "tavrin": one 512 x 512 relief image (ms) and the fog key pass
// that runs every frame of the screen (us), over a quarter of the cells explored. Run from the run
// folder (it reads the map's elevation image). Prints the median and the slowest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hud/map.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "render3d/gpu/png.h"
#include "render3d/scene/terrain_height.h"

// Turns the map's elevation image into a height field, then points the terrain and map globals at
// it before building the shore field and the map state. Only after that are the relief fill and
// the fog key timed, each call on its own. The height field stays owned by main, and the global
// merely borrows it.
static bool field_load(const MapDef* m, std::vector<float>* field) {
    uint8_t* px = png_read(m->dem.c_str());
    if (!px) return false;
    // Anything but a square, single-channel, 16-bit image is refused, since the loop below reads
    // two bytes per sample and the conversion takes one side length. A refusal leaves the field
    // untouched.
    const bool ok = img_bits == 16 && img_channels == 1 && img_w == img_h;
    if (ok) {
        std::vector<uint16_t> dem((size_t)img_w * img_h);
        // PNG stores 16-bit samples high byte first: bytes 0x12, 0x34 give 0x1234 = 4660.
        for (size_t i = 0; i < dem.size(); ++i) dem[i] = (uint16_t)(px[2 * i] << 8 | px[2 * i + 1]);
        field->resize((size_t)TERRAIN_N * TERRAIN_N);
        terrain_field_from_dem(dem.data(), img_w, m->dem_min, m->dem_max, m->dem_base, terrain_shape_of_map(m),
                               field->data());
    }
    free(px);
    return ok;
}

// Takes a copy, so the caller's samples keep their order. The list must not be empty; with an even
// count the upper middle value is taken, index 1000 of 2000.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main() {
    maps_register();
    MapDef* m = mapdef_find("tavrin");
    std::vector<float> field;
    if (!m || !field_load(m, &field)) {
        printf("bench: no elevation image of tavrin here (run from the run folder)\n");
        return 1;
    }
    // This pointer goes into the vector's storage, so the field must not be resized while it is
    // set.
    height_field = field.data();
    terrain_frame = TerrainFrame{m->half, m->origin_x, m->origin_z};
    terrain_texel_scale = 0.0f;
    map_current = m;
    map_current_id = m->key;
    shore_field_build();
    camp_spawn = {m->start_x, m->start_z, 0.0f};
    map_state_init();

    // Four bytes a pixel, allocated once so that the allocation stays out of the timings.
    std::vector<uint8_t> px((size_t)MAP_RELIEF_N * MAP_RELIEF_N * 4);
    std::vector<double> relief;
    for (int i = 0; i < 15; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        map_relief_fill(px.data());
        relief.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // Every fourth cell is marked, which makes the quarter explored.
    for (int k = 0; k < MAP_CELLS; k += 4) explored_cells[k] = 1;
    std::vector<double> key;
    uint32_t sink = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // The keys are summed and a bit of the sum is printed, so the calls cannot be dropped as
        // unused.
        sink += map_fog_key();
        key.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    printf("bench: map relief 512 x 512 on tavrin: median %.1f ms, slowest %.1f ms\n", median(relief),
           *std::max_element(relief.begin(), relief.end()));
    printf("bench: map fog key pass: median %.1f us, slowest %.1f us (%u)\n", median(key),
           *std::max_element(key.begin(), key.end()), sink & 1u);
    // Cleared before the vector behind it is destroyed on return.
    height_field = nullptr;
    return 0;
}
