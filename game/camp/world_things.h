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

// The nearest active Thing, not the tree proxy, within its use reach of the hiker; null when none.
Thing* usable_thing();
// The action prompt of a Thing in reach, and its name.
const char* thing_prompt(const Thing* t);
const char* thing_display_name(const Thing* t);
// Uses a Thing at once.
void thing_use(Thing* t);
// Claim (in a party), use, release.
void thing_use_claimed(Thing* t);
// Seconds the use must be held; 0 for an instant use.
float thing_hold_seconds(const Thing* t);
// The item kind a Thing gives (-1 none), and whether the pack has no room for it.
int thing_yield_kind(const Thing* t);
bool thing_yield_full(const Thing* t);
// Lake water within reach, and drinking it.
bool water_can_drink();
void water_drink();
