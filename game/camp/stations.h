// Cooking stations: the table of the Things that stand for stations 2 to 5 (2 pot, 3 flat stone,
// 4 smoker, 5 work bench), their cooking slots, the game-time tick, prompts, takes, the HUD timers
// and the trip key "stations".
#pragma once
#include <string>

#include "runtime/json.h"

struct Thing;

constexpr int STATION_COUNT = 6;
constexpr int STATION_SLOT_TABLE = STATION_COUNT * 4;

// Slot i of station s is entry s x 4 + i of the four slot tables.
struct StationSlots {
    Thing* table[STATION_COUNT];  // entries 0 and 1 never hold a Thing
    int made;
    int* in;   // recipe index + 1; 0 empty
    float* t;  // game minutes left: until ready while cooking, until burnt while ready
    int* st;   // 0 cooking, 1 ready, 2 burnt
    int* fd;   // the smoker's feeds, 0..2
};
extern StationSlots station_slots;
// The station whose crafting page the local hiker has open, -1 none.
extern int station_working;

// A new table of six empty entries.
void stations_init();
void station_slots_alloc();
// Every slot empty.
void stations_clear();
int station_slot_count(int station);
Thing* station_thing(int station);
// The world build and the camp objects put a station's Thing into its entry.
void station_thing_set(int station, Thing* t);
// kind - 17 for kinds 19 to 22, else 0.
int station_of_thing(const Thing* t);
// The station's Thing is in its entry and active.
bool station_stands(int station);
int station_slot_free(int station);
int station_slots_used(int station);
// The first ready slot, else the first burnt one; -1 when none.
int station_slot_ready(int station);
void station_slot_fill(int station, int slot, int recipe);
// A recipe's station can be worked from where the hiker stands.
bool station_usable(int station);
// Puts a timed recipe on (inputs already taken); false when it was turned away.
bool station_put(int station, int recipe);
void station_tick(float hours);
// The world step's part: game time at the current rate, then placed feed and lures.
void stations_tick(float dt);
// The use line and the use of a station Thing.
std::string station_prompt(const Thing* t);
void station_take(Thing* t);
// What the ready dish in a station's slot gives when taken: 0 its output, 1 the smoke died back
// (cooked trout), 2 burnt (burnt food); *item the kind that goes into the pack.
int station_take_outcome(int station, int slot, int out, int* item);
// A dish taken off a station: the item into the pack within its room, with the outcome's toast.
void station_take_done(int item, int count, int outcome);
// The cooking timers over the stations near the hiker.
void station_hud();
Val stations_to_json();
void stations_from_json(const Val& arr);
