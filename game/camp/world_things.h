// World things: every usable object of the valley in one list.
#pragma once
#include <vector>

struct Actor;

// A usable object of the valley.
struct Thing {
    int kind;
    float x, y, z, yaw;
    Actor* actor;
    int active;
    int id;
    float reach;
    int timer;  // plants: the day a picked plant comes back
    int used, uid, n, owner;
};

extern std::vector<Thing*> thing_list;

// Starts a new thing list and chooses the camp again near (x, z).
void world_things_place(float x, float z, int yaw_degrees);
