// Valley life as the world set-up sees it: species, tracks, the town, animals, other hikers, vehicles
// and the fish shoal.
#pragma once
#include <string>
#include <vector>

#include "game/life/fishing.h"
#include "game/life/shoal.h"
#include "game/life/species.h"
#include "game/life/town.h"

struct Actor;

// The horse (kind 1) or the rowboat (kind 3).
struct Vehicle {
    int kind;
    Actor* actor;
    float x, y, z, yaw;
    int owned;
    float food;
    int owner;  // 0 the local hiker
    int rider;  // -1 nobody
    float fuel;  // the horse's stamina, percent
};

extern std::vector<Vehicle*> vehicle_list;
extern int ride_mode;            // 0 on foot
extern Vehicle* vehicle_current;  // null when none

// Moves the ridden horse or rowed boat and the hiker on it.
void vehicle_drive(float strafe, float forward, int run, float dt);


// The live legendary elk, bear and fox; null when not spawned.
struct LegendState {
    Animal* elk;
    Animal* bear;
    Animal* fox;
};
extern LegendState legend_state;
// Where each legend keeps to (index 0 the bear, 1 the elk, 2 the fox); x and z both 0: no spot.
struct LegendSpots {
    float x[8], z[8];
};
extern LegendSpots legend_spots;
// The legend's name by index 0..2; "Old Tavrin" for any other.
const char* legend_name(int legend);
// Whether a legend of the species is about at the current hour.
bool legend_active_hour(int sp);
// One step of a bird's own behaviour.
void bird_update(Animal* a, float dt);
// A rumour of the legends for the radio; "" when there is none.
const char* legend_radio_rumour();
// The same rumour as another hiker tells it, without a closing full stop; "" when there is none.
std::string legend_hiker_rumour();
// The legend has a spot (x or z not 0).
bool legend_has_spot(int legend);
// Legend to species: 0 the bear 2, 1 the elk 1, 2 the fox 3; -1 outside 0..2.
int legend_species(int legend);
// The species of the legend is on film by the hiker or by the party.
bool legend_on_film(int legend);
// Where the legend keeps, as told to the player: "on the meadows north of camp" and the like.
std::string legend_where(int legend);
// The legend's direction from the nearest trail sign, as in "west of the Overlook sign".
std::string legend_landmark_phrase(int legend);

// The town's store centre and facing under its earlier name.
using TownPoint = TownPos;
extern TownPos& town_point;

// Opens screen 7 for vendor 0..2.
void vendor_open(int vendor);
// Screen 7: non-zero when it closes.
int vendor_screen();

// Solo and host.
void vehicles_idle_tick(float dt);
// Daily hook.
void legends_daily();
// The hiker gets off the boat or the horse.
void vehicle_get_off();

// The use prompt of a vehicle in reach.
const char* vehicle_prompt(const Vehicle* v);
// The nearest vehicle the hiker can use; null when none.
Vehicle* vehicle_nearest();
// Mount, hire or refuse.
void vehicle_use(Vehicle* v);

#include "game/life/behaviour.h"
#include "game/life/people.h"
#include "game/life/ranges.h"
#include "game/life/senses.h"
#include "game/life/tracks.h"

// Removes every vehicle a party member owns, hiding its actor.
void vehicles_drop_owner(int pid);
