// Drinking straight from the water: the lake or a creek at the shore, or a snowmelt pool at a home
// range's water spot.
#pragma once
#include <string>

// 0 no water in reach, 1 lake or creek water, 2 snowmelt.
int water_reachable();
// The HUD's drinking line; empty when there is nothing to drink or no thirst to drink for.
std::string water_prompt();
// water_can_drink and water_drink are declared with the world things.
