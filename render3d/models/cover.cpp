#include "render3d/models/cover.h"

std::vector<PlantLayer*> grass_layers;
std::vector<PlantLayer*> flower_layers;
PlantLayer* blade_layer = nullptr;

// Nothing is placed yet.
void cover_plant() {}
