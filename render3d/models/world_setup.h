// Handing a map to the renderer and setting up its world.
#pragma once
#include <string>

struct MapDef;

// Water level of the current map's reflecting body, recorded by mapdef_apply_render.
extern float mapdef_reflect_level;
// The model kit folder, "assets/kit".
extern std::string model_kit_dir;

void mapdef_apply_render(const MapDef* map);
void mapdef_water_register(const MapDef* map);
void mapdef_populate(const MapDef* map);
// One collider for every placed tree and boulder.
void world_colliders_add();
