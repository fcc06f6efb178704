// Handing a map to the renderer and setting up its world.
#pragma once
#include <string>

struct MapDef;

// The model kit folder, "assets/kit".
extern std::string model_kit_dir;

void mapdef_apply_render(const MapDef* map);
void mapdef_water_register(const MapDef* map);
void mapdef_populate(const MapDef* map);
// One collider for every placed tree and boulder.
void world_colliders_add();
