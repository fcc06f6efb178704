// Boulders and stones around the start point, placed from fixed seeds.
#pragma once
#include <string>
#include <vector>

struct Layer;

// Six boulder layers in variant order "a", "b", "c", "e", "k", "f" and four stone layers "g", "h",
// "d", "j" once placed; empty when their models are missing.
extern std::vector<Layer*> boulder_layers;
extern std::vector<Layer*> stone_layers;

Layer* rock_layers_load(const std::string& variant);
Layer* stone_layers_load(const std::string& variant);
// Starts picking the boulders' and stones' places on a worker thread, from the terrain, the cover, the
// camp ring and the start point as they stand; the placings below take those picks.
void rocks_picks_start();
void boulders_place();
void stones_place();
// Boulders strictly within r of (x, z).
int boulders_within(float x, float z, float r);
// The boulder variant index for a draw r, and the stone variant index for a pick.
int boulder_pick(float r);
int stone_pick(float pick);
