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

// Far stands: where the map's forest layer marks the ground, impostor-only trees of the conifer
// atlases fill the forest out to its real cover beyond FOREST_FAR_FROM metres of the camera, where
// the planted trees alone stand too far apart to hide the photograph's dark canopy under them. They
// are not world things: nothing gathers, outlines or collides with them, and they cast no shadow.
constexpr float FOREST_FAR_CELL = 7.0f;    // metres of the jittered grid
constexpr float FOREST_FAR_KEEP = 0.8f;    // chance that a forest cell holds a tree
constexpr float FOREST_FAR_LEAST = 0.05f;  // least forest density where one may stand
constexpr float FOREST_FAR_FROM = 600.0f;  // drawn beyond this distance
// On a map with a cover mask the planted forest stands thin at every distance (a sixth of an aerial
// photograph's): its far stands come in from here, each tree at its own distance, in full at
// FOREST_FAR_FROM.
constexpr float FOREST_FAR_IN = 300.0f;
extern std::vector<Layer*> forest_far_layers;
// A far stand drawing with the atlas and tint of a conifer layer.
Layer* forest_far_layer(const Layer* conifer);
// Starts picking the far stands of the current map on worker threads (forest_plant does, before it
// loads and plants the near forest); the camp ring and the terrain must not change until they land.
void forest_far_start();
// Waits for the workers and drops their picks.
void forest_far_cancel();
// Plants the far stands of the current map from the started picks (starting them when none are
// under way); called by forest_plant.
void forest_far_plant(const std::vector<Layer*>& conifers);
// Logs where the forest is densest.
void forest_probe();
