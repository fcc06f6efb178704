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
void boulders_place();
void stones_place();
// Boulders strictly within r of (x, z).
int boulders_within(float x, float z, float r);
// The boulder variant index for a draw r, and the stone variant index for a pick.
int boulder_pick(float r);
int stone_pick(float pick);
