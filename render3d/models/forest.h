// Forest planting: six conifer and four aspen layers planted over the map's tree rectangle from a
// fixed seed, then handed to the tree index.
#pragma once
#include <string>
#include <vector>

struct Layer;

// The registered tree layers (the six conifers, then the aspens that exist) and, parallel to them,
// the trunk collider radius per unit of instance scale.
extern std::vector<Layer*> tree_layers;
extern std::vector<float> tree_trunk_factors;
extern std::vector<Layer*> conifer_layers;
// Always four entries in variant order once planted; an entry is null when its models are missing.
extern std::vector<Layer*> aspen_layers;

Layer* conifer_layers_load(const std::string& variant, float r, float g, float b);
Layer* aspen_layers_load(const std::string& variant, float r, float g, float b);
void tree_layer_register(Layer* layer, float trunk_factor);
// The conifer variant index (into "a", "b", "c", "d", "g", "l") and scale factor for a pick.
int conifer_pick(float pick, float* factor);
void forest_plant();
// Logs where the forest is densest.
void forest_probe();
