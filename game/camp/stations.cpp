#include "game/camp/stations.h"

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"

StationSlots station_slots = {};

void stations_init() {
    for (Thing*& t : station_slots.table) t = nullptr;
    station_slots.made = 1;
}

Thing* station_thing(int station) {
    if (!station_slots.made || station < 0 || station >= STATION_COUNT) return nullptr;
    return station_slots.table[station];
}

void station_thing_set(int station, Thing* t) {
    if (!station_slots.made || station < 2 || station >= STATION_COUNT) return;
    station_slots.table[station] = t;
}

int station_of_thing(const Thing* t) { return t && t->kind >= 19 && t->kind <= 22 ? t->kind - 17 : 0; }

// The cooking slots and recipes are not built yet: a station has nothing to say and nothing to take.
std::string station_prompt(const Thing*) { return ""; }
void station_take(Thing*) {}

// The lit fire is not asked yet: only anywhere and the station Things count.
bool station_usable(int station) {
    if (station == 0) return true;
    if (station < 2 || station >= STATION_COUNT) return false;
    const Thing* t = station_thing(station);
    if (!t || !t->active) return false;
    const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z;
    return dx * dx + dz * dz <= 9.0f;
}
int station_slots_used(int) { return 0; }
