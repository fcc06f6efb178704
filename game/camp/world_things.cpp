#include "game/camp/world_things.h"

#include "game/camp/camp_layout.h"

std::vector<Thing*> thing_list;

// The things themselves are not built yet: the list starts empty and only the camp is chosen.
void world_things_place(float x, float z, int yaw_degrees) {
    thing_list.clear();
    camp_layout_choose(x, z, yaw_degrees);
}
