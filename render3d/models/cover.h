// Ground cover: grass cards, flowers, tufts and the carpet.
#pragma once
#include <vector>

struct Layer;

// The grass card layers (named "grass_a" .. "grass_f"), the flower layers and the tuft layer;
// empty until the ground cover is set up.
extern std::vector<Layer*> grass_layers;
extern std::vector<Layer*> flower_layers;
extern Layer* blade_layer;

void cover_plant();
