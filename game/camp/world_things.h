// World things: every usable object of the valley in one list.
#pragma once
#include <vector>

struct Actor;

// One usable object of the valley. Kinds used by the trip: 2 fire ring, 15 tarp, 23 plant.
struct Thing {
    int kind;
    float x, y, z, yaw;
    Actor* actor;  // its visible flag hides the Thing's model
    int active;
    int id;
    float reach;
    int timer;  // plants: the day a picked plant comes back
    int used;   // plants: the plant type
    int uid;
    int n;
    int owner;  // -1 the world, 0 own, else a party player id
};

extern std::vector<Thing*> thing_list;

// Starts a new thing list and chooses the camp again near (x, z).
void world_things_place(float x, float z, int yaw_degrees);
