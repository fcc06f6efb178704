#include "render3d/models/world_setup.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/items/hand_tools.h"
#include "game/life/shoal.h"
#include "game/life/valley.h"
#include "game/quests/side_jobs.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "party/remote_hikers.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/models/actor.h"
#include "render3d/models/cover.h"
#include "render3d/models/foliage_tint.h"
#include "render3d/models/forest.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/placement.h"
#include "render3d/models/rocks.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_params.h"
#include "render3d/scene/water.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "ui/loading.h"

std::string model_kit_dir;
WorldStart world_start = {0.0f, 0.0f};
MapRender map_render = {std::string(), std::string(), 0, 0, 0, 0, 0, 4096, 0, 0, 0, 0};

static const float PI = 3.14159265358979f;

void mapdef_apply_render(const MapDef* map) {
    if (!map) return;
    MapRender& r = map_render;
    r.dem = map->dem;
    r.dem_min = map->dem_min;
    r.dem_max = map->dem_max;
    r.dem_base = map->dem_base;
    r.origin_x = map->origin_x;
    r.origin_z = map->origin_z;
    dem_range = DemRange{map->dem_min, map->dem_max, map->dem_base};
    r.reflect_level = mapdef_reflect_level(map);
    bool ortho_ok = !map->ortho.empty() && file_exists(map->ortho) && !dev_switch_set("R3D_NOORTHO");
    r.ortho = ortho_ok ? map->ortho : std::string();
    r.half = map->half;
    terrain_frame = TerrainFrame{map->half, map->origin_x, map->origin_z};
    terrain_texel_scale = 0.0f;
    // The height fog follows the map: its base at once, its noon density from the next sky hour.
    r.fog_base = map->fog_base;
    fog_base = map->fog_base;
    if (map->fog_noon != 0.0f) {
        r.fog_density = map->fog_noon;
        r.fog_rebase = 1;
        fog_density = map->fog_noon;
        fog_base_density = 0.0f;
    }
    if (map->snow_line != 0.0f) snow_line = map->snow_line;
    terrain_sea_set(map->sea);
    terrain_zoza_set(map->zoza_lvl, map->zoza_cx, map->zoza_cz, map->zoza_ex, map->zoza_ez);
    terrain_zoza_carve_set(map->zoza_baked ? 0 : 1);
    terrain_coast_set(map->isle_cx, map->isle_cz, map->coast_margin, map->coast_fall);
}

// The renderer's water: the sea first, then the lakes; the placement still reads the lakes from the
// map itself (water_level_at).
void mapdef_water_register(const MapDef* map) { water_bodies_from_map(map); }

void mapdef_populate(const MapDef* map) {
    if (!map) return;
    float x = world_start.x, z = world_start.z;
    world_things_place(x, z, map->start_yaw);
    species_init();
    vehicles_init();
    tracks_init();
    town_build(x, z, (float)map->start_yaw * PI / 180.0f);
    collider_grid_build();
    animals_populate(x, z);
}

void world_colliders_add() {
    for (size_t k = 0; k < tree_layers.size(); ++k) {
        const Layer* l = tree_layers[k];
        if (!l) continue;
        float f = k < tree_trunk_factors.size() ? tree_trunk_factors[k] : 0.0f;
        for (int i = 0; i < l->count; ++i) {
            const float* v = &l->inst[(size_t)i * 8];
            collider_add(v[0], v[2], q16(0.12) + v[3] * f, -COLLIDER_COLUMN, COLLIDER_COLUMN);
        }
    }
    for (size_t k = 0; k < boulder_layers.size(); ++k) {
        const Layer* l = boulder_layers[k];
        if (!l) continue;
        for (int i = 0; i < l->count; ++i) {
            const float* v = &l->inst[(size_t)i * 8];
            float c = q16(0.1) + v[3] * q16(0.9);
            if (k == 0)
                collider_add(v[0], v[2], c, v[1] - 1.0f, v[1] + q16(1.6) * c);
            else
                collider_add(v[0], v[2], c, -COLLIDER_COLUMN, COLLIDER_COLUMN);
        }
    }
}

// The CPU height field of a map without a GL context: the elevation image's 16-bit samples through
// the same mapping and shaping the height-field pass applies.
static float* cpu_field = nullptr;

static void terrain_field_cpu_build(const std::string& dem) {
    uint8_t* px = dem.empty() ? nullptr : png_read(dem.c_str());
    bool ok = px && img_bits == 16 && img_channels == 1 && img_w == img_h && img_w > 0;
    if (!cpu_field) cpu_field = (float*)std::malloc(sizeof(float) * (size_t)TERRAIN_N * TERRAIN_N);
    if (!cpu_field) {
        std::free(px);
        return;
    }
    if (ok) {
        std::vector<uint16_t> s((size_t)img_w * img_h);
        for (size_t i = 0; i < s.size(); ++i) s[i] = (uint16_t)(px[2 * i] << 8 | px[2 * i + 1]);
        terrain_field_from_dem(s.data(), img_w, dem_range.min, dem_range.max, dem_range.base,
                               terrain_shape_current(), cpu_field);
    } else {
        // Without an elevation image the ground lies flat at the datum, shaped like the pass shapes it.
        uint16_t zero = 0;
        terrain_field_from_dem(&zero, 1, 0.0f, 1.0f, 0.0f, terrain_shape_current(), cpu_field);
    }
    std::free(px);
    height_field = cpu_field;
    terrain_texel_scale = 0.0f;
}

// The terrain for the new map: the terrain's own reload under either renderer; without one the images
// and a CPU height field, so that the height queries and the placement still see the new ground.
static void world_terrain_reload(const MapRender& r) {
    if (gpu_live()) {
        terrain_reload(r.dem.c_str(), r.dem_min, r.dem_max, r.dem_base, r.origin_x, r.origin_z, r.ortho.c_str(), r.half);
        return;
    }
    terrain_release();
    terrain_frame = TerrainFrame{r.half, r.origin_x, r.origin_z};
    terrain_texel_scale = 0.0f;
    if (!r.dem.empty()) dem_load(r.dem.c_str(), r.dem_min, r.dem_max, r.dem_base, r.origin_x, r.origin_z);
    if (!r.ortho.empty()) ortho_load(r.ortho.c_str());
    terrain_field_cpu_build(r.dem);
}

void world_terrain_ensure() {
    if (!height_field) world_terrain_reload(map_render);
}

int map_switch(const std::string& name) {
    MapDef* map = nullptr;
    for (MapDef* m : map_list)
        if (m->key == name) {
            map = m;
            break;
        }
    if (!map) return 0;
    if (map_current && map_current->key == name) return 1;

    // The hiker's own actors, the bobber, the fish in the hand and the shoal outlive the map.
    std::vector<Actor*> keep = {hiker_state.actor, held_item_actor, torch_flame_actor, bobber_actor, lost_hiker_actor,
                                fishing_state.fish};
    for (Actor* a : shoal_state.actor) keep.push_back(a);
    scatter_reset();
    plant_models_release();
    tree_layers.clear();
    tree_trunk_factors.clear();
    conifer_layers.clear();
    aspen_layers.clear();
    boulder_layers.clear();
    stone_layers.clear();
    scatter_reset();  // the ground-cover layers and their streams
    colliders_clear();
    people_clear();
    // The aim's outlined actor goes with the others; left set, the next aim would write into freed memory.
    aim_outline_clear();
    actors_reset(keep.data(), (int)keep.size());
    person_list.clear();
    remote_figures_forget();
    survey_debris_laid = -1;

    // The new map's world is built under the loading screen with its steps, as at the start: a map
    // whose caches are not yet made takes tens of seconds, and the last frame must not stand for it.
    const bool shown = gpu_live() && loading_begin(5);
    auto step = [shown](const char* title) {
        if (shown) loading_step(title);
    };
    map_current = map;
    map_current_id = name;
    mapdef_apply_render(map);
    step("Shaping the terrain");
    world_terrain_reload(map_render);
    mapdef_water_register(map);
    world_start = WorldStart{map->start_x, map->start_z};
    camp_layout_choose(map->start_x, map->start_z, map->start_yaw);
    // The rocks are picked on a worker while the forest and the cover load.
    rocks_picks_start();
    step("Planting the trees");
    forest_plant();
    step("Scattering flowers and cover");
    cover_plant();
    step("Placing the rocks");
    boulders_place();
    stones_place();
    foliage_season_tint();
    step("Building the camp");
    world_colliders_add();
    shore_field_build();

    vehicle_current = nullptr;
    ride_mode = 0;
    hiker_place(map->start_x, map->start_z, (float)map->start_yaw * PI / 180.0f);
    hiker_water_refresh();
    shoal_hide();
    mapdef_populate(map);

    if (shown) loading_end();
    gltf_log_summary();
    printf("world: now %s (%d m), %d colliders, %d things\n", map->name.c_str(), 2 * map->half, collider_table.count,
           (int)thing_list.size());
    return 1;
}
