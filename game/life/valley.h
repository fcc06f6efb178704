// Valley life as the world set-up sees it: species, tracks, the town, animals, other hikers, vehicles
// and the fish shoal.
#pragma once
#include <vector>

struct Actor;
struct Person;
struct Vehicle;

extern std::vector<Person*> person_list;
extern int person_live;
extern std::vector<Vehicle*> vehicle_list;
extern int ride_mode;            // 0 on foot
extern Vehicle* vehicle_current;  // null when none
extern Actor* bobber_actor;       // survives a map switch

// 0 idle, 1 line out, 2 bite, 3 fight.
struct FishingState {
    int state;
};
extern FishingState fishing_state;

// The town dock's deck height at (x, z); -100000 off the dock.
float dock_deck_height(float x, float z);
// Moves the ridden horse or rowed boat and the hiker on it.
void vehicle_drive(float strafe, float forward, int run, float dt);

void species_init();
void tracks_init();
void town_build(float x, float z, float yaw);
void animals_populate(float x, float z);
// Hides the fish shoal when it exists.
void shoal_hide();
