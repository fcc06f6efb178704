// The three legendary animals: where each keeps, the day step that moves them, the elk and bear in
// play, their signs, the texts that tell of them (signs, place phrases, rumours, cues), their names
// and the "legend_homes" trip value.
#pragma once
#include <string>

#include "runtime/json.h"

struct Animal;
struct Thing;

// Legend index: 0 the bear (species 2), 1 the elk (species 1), 2 the fox (species 3); 3 names the
// legendary trout only.
constexpr int LEGEND_SLOTS = 8;

// The live legendary elk, bear and fox; null when not spawned.
struct LegendState {
    Animal* elk;
    Animal* bear;
    Animal* fox;
};
extern LegendState legend_state;

// Five parallel arrays by legend index (slots 3..7 stay 0). x and z both 0: no spot.
struct LegendSpots {
    float x[LEGEND_SLOTS], z[LEGEND_SLOTS];
    int days[LEGEND_SLOTS];      // days it still keeps to the spot
    int pinned[LEGEND_SLOTS];    // a sign read at this spot has pinned it
    int last_cue[LEGEND_SLOTS];  // hundredths of game hours from day 0; -1000 never
    int made;                    // the arrays have been set up
    float elk_x, elk_z;          // the spot the elk was last spawned at
};
extern LegendSpots legend_spots;

// Legend to species and species to legend (-1 outside 1..3).
int legend_species(int legend);
int species_legend_index(int sp);
// Position 0 gives 1 (the elk), 1 gives 0 (the bear), anything else 2 (the fox).
int legend_order(int position);

void legends_state_init();
// Every slot back to no spot, last cue -1000.
void legends_reset();
bool legend_has_spot(int legend);
// The species of the legend is on film by the hiker or by the party.
bool legend_on_film(int legend);

// The day step: count down or move each legend (elk, bear, fox), then legends_spawn.
void legends_daily();
void legend_place(int legend);
// The elk and bear anew near their spots, then the signs.
void legends_spawn();
void legend_signs_place();
// Whether a legend of the species is about at the current hour.
bool legend_active_hour(int sp);

std::string legend_sign_text(const Thing* sign);
// Reading a sign: the text, the counter, the quest event and the map pin.
void legend_pin(Thing* sign);

std::string legend_area_phrase(int legend);
// The nearest by ground distance of the first active trail sign of each id 0..3; null when none.
const Thing* legend_nearest_sign(float x, float z);
std::string legend_landmark_phrase(int legend);
std::string legend_where(int legend);
// The legend a rumour tells of today; -1 none.
int legend_rumour_pick();
// The radio's and the other hikers' rumour; "" when there is none.
std::string legend_radio_rumour();
std::string legend_hiker_rumour();
// Calls and toasts of legends 45..170 m from the hiker; every frame.
void legend_cues_tick();
// The legend index whose cue legend_cues_tick played last; -1 none.
extern int legend_last_cue;

Val legends_save();
void legends_load(const Val& value);
// On Gentle, points the objective guide at the nearest sign of the species' legend.
bool legend_sign_target(int sp);

// The legend's name with the running survey's variants; "Old Tavrin" for 3 or more.
const char* legend_name(int legend);
