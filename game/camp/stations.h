// Cooking stations: the table of the Things that stand for stations 2 to 5 (2 pot, 3 flat stone,
// 4 smoker, 5 work bench).
#pragma once
#include <string>

struct Thing;

constexpr int STATION_COUNT = 6;

struct StationSlots {
    Thing* table[STATION_COUNT];  // entries 0 and 1 never hold a Thing
    int made;
};
extern StationSlots station_slots;

// A new table of six empty entries.
void stations_init();
Thing* station_thing(int station);
// The world build and the camp objects put a station's Thing into its entry.
void station_thing_set(int station, Thing* t);
// kind - 17 for kinds 19 to 22, else 0.
int station_of_thing(const Thing* t);
// The use line and the use of a station Thing.
std::string station_prompt(const Thing* t);
void station_take(Thing* t);
// Whether a recipe's station can be used here: anywhere always, a station when its Thing stands
// within 3 m of the hiker.
bool station_usable(int station);
// Dishes on a station's slots.
int station_slots_used(int station);
