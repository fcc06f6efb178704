#include "render3d/models/cover.h"

std::vector<Layer*> grass_layers;
std::vector<Layer*> flower_layers;
Layer* blade_layer = nullptr;

// Nothing is placed yet.
void cover_plant() {}
