// Valley life as the world set-up sees it: species, tracks, the town, animals, other hikers, vehicles
// and the fish shoal.
#pragma once
#include <vector>

struct Actor;
struct Person;

// One wild animal, as far as the trip reads it.
struct Animal {
    int sp;
    Actor* actor;
    float x, y, z, yaw;
    int state, variant, legend;
    float scale, calm;
    int alive;
    float alert;
};

// The horse (kind 1) or the rowboat (kind 3).
struct Vehicle {
    int kind;
    Actor* actor;
    float x, y, z, yaw;
    int owned;
    float food;
    int owner;  // 0 the local hiker
    int rider;  // -1 nobody
};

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

// The live legendary elk, bear and fox; null when not spawned.
struct LegendState {
    Animal* elk;
    Animal* bear;
    Animal* fox;
};
extern LegendState legend_state;

// The town's centre and facing.
struct TownPoint {
    float x, z, yaw;
};
extern TownPoint town_point;

// Solo and host.
void animals_tick(float dt, float hours);
void people_tick(float dt);
void vehicles_idle_tick(float dt);
// Everyone.
void fishing_tick(float dt);
// Marks a home range found once the hiker stands inside it.
void ranges_discover(float x, float z);
// Daily hooks.
void ranges_drift();
void ranges_refill();
void legends_daily();
// The hiker gets off the boat or the horse.
void vehicle_get_off();

// Wild animals; empty until the valley is populated.
extern std::vector<Animal*> animal_list;
// A legend's own name or the species' long name.
const char* animal_name(const Animal* a);
// The legend's name by index: 0 the bear, 1 the elk, 2 the fox, any other "Old Tavrin".
const char* legend_name(int index);
// A new animal on the ground at x, z, appended to the animal list; null for a species outside 0..9.
Animal* animal_spawn(int sp, float x, float z, int legend);
// The use prompt of a vehicle in reach.
const char* vehicle_prompt(const Vehicle* v);
// The nearest vehicle the hiker can use; null when none.
Vehicle* vehicle_nearest();
// Mount, hire or refuse.
void vehicle_use(Vehicle* v);
// Cast, strike or reel.
void fishing_use();
int fishing_water_ahead();
// A readable track near the hiker; 0 when none.
int track_nearest();
void track_read();
