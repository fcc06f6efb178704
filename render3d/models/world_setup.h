// Handing a map to the renderer and setting up its world; switching maps.
#pragma once
#include <string>

struct MapDef;

// The model kit folder, "assets/kit".
extern std::string model_kit_dir;

// The current map's start point, from which the placements measure.
struct WorldStart {
    float x, z;
};
extern WorldStart world_start;

// The map's renderer inputs as the set-up handed them over.
struct MapRender {
    std::string dem, ortho;  // ortho empty when no orthophoto is used
    float dem_min, dem_max, dem_base;
    float origin_x, origin_z;
    int half;
    float reflect_level;
    float fog_base;
    float fog_density;       // the map's noon fog, 0 when it gave none
    int fog_rebase;          // 1 when the sky should re-base its noon density on fog_density
};
extern MapRender map_render;

// 0 when no registered map has that key (nothing changes), 1 when switched or already current.
int map_switch(const std::string& name);
void mapdef_apply_render(const MapDef* map);
void mapdef_water_register(const MapDef* map);
void mapdef_populate(const MapDef* map);
// Loads the current map's images and height field when the renderer has not built them yet.
void world_terrain_ensure();
// One collider for every placed tree and boulder.
void world_colliders_add();
