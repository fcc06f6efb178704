#include "game/camp/world_things.h"

#include "game/camp/camp_layout.h"

std::vector<Thing*> thing_list;

// The things themselves are not built yet: the list starts empty and only the camp is chosen.
void world_things_place(float x, float z, int yaw_degrees) {
    thing_list.clear();
    camp_layout_choose(x, z, yaw_degrees);
}

// Nothing is usable until the valley's things are built.
Thing* usable_thing() { return nullptr; }
const char* thing_prompt(const Thing*) { return ""; }
const char* thing_display_name(const Thing*) { return "something"; }
void thing_use(Thing*) {}
void thing_use_claimed(Thing* t) { thing_use(t); }
float thing_hold_seconds(const Thing*) { return 0.0f; }
int thing_yield_kind(const Thing*) { return -1; }
bool thing_yield_full(const Thing*) { return false; }
bool water_can_drink() { return false; }
void water_drink() {}
