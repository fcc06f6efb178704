// Ground cover: grass cards, flowers, tufts and the carpet.
#pragma once
#include <vector>

struct PlantLayer;

// The grass card layers (named "grass_a" .. "grass_f"), the flower layers and the tuft layer;
// empty until the ground cover is set up.
extern std::vector<PlantLayer*> grass_layers;
extern std::vector<PlantLayer*> flower_layers;
extern PlantLayer* blade_layer;

void cover_plant();
