// World things: every usable object of the valley in one list.
#pragma once
#include <vector>

struct Thing;

extern std::vector<Thing*> thing_list;

// Starts a new thing list and chooses the camp again near (x, z).
void world_things_place(float x, float z, int yaw_degrees);
