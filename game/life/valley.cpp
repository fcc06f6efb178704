#include "game/life/valley.h"

#include <cmath>

#include "game/hiker/hiker.h"
#include "game/life/species.h"
#include "game/trip/weather.h"

// Valley life is not built yet: there are no species, tracks, town, animals, people, vehicles or
// shoal, and these calls make none.
std::vector<Person*> person_list;
int person_live = 0;
std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;
Actor* bobber_actor = nullptr;
FishingState fishing_state = {};

float dock_deck_height(float, float) { return -100000.0f; }
void vehicle_drive(float, float, int, float) {}

void species_init() {}
void tracks_init() {}
void town_build(float, float, float) {}
void animals_populate(float, float) {}
void shoal_hide() {}

LegendState legend_state = {nullptr, nullptr, nullptr};
TownPoint town_point = {0.0f, 0.0f, 0.0f};

void animals_tick(float, float) {}
void people_tick(float) {}
void vehicles_idle_tick(float) {}
void fishing_tick(float) {}
void ranges_discover(float, float) {}
void ranges_drift() {}
void ranges_refill() {}
void legends_daily() {}

// Nobody rides yet, so there is nothing to get off.
void vehicle_get_off() {}


std::vector<Animal*> animal_list;
const char* animal_name(const Animal* a) { return a ? species_name(a->sp) : ""; }
const char* vehicle_prompt(const Vehicle*) { return ""; }
Vehicle* vehicle_nearest() { return nullptr; }
void vehicle_use(Vehicle*) {}
void fishing_use() {}
int fishing_water_ahead() { return 0; }
int track_nearest() { return 0; }
void track_read() {}

// No fishing display yet.
void fishing_hud() {}

float animal_downwind(const Animal* a, int) {
    if (!a) return 0.0f;
    const float dx = a->x - hiker_state.x, dz = a->z - hiker_state.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < 1e-4f) return 0.0f;
    const float wd = weather_state.dir;
    return (dx * -std::sin(wd) + dz * -std::cos(wd)) / d;
}
