#include "render3d/models/world_setup.h"

// The world set-up is not in the build yet: nothing is handed over, registered or placed.
std::string model_kit_dir;

void mapdef_apply_render(const MapDef*) {}
void mapdef_water_register(const MapDef*) {}
void mapdef_populate(const MapDef*) {}
void world_colliders_add() {}
