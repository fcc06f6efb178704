// The trip's records: the life list, photos, fish and walking bests that the home file merges.
#pragma once

// Per species (10) and the 4 fish records.
struct RecordsState {
    int mask[10];   // life-list squares seen, one bit per season
    int best[10];   // best photo
    int seen[10];   // sightings on this trip
    int fish[4];
    float longest;  // the longest day's walk, metres
    int best_nights;  // the longest run of nights in a row
};
extern RecordsState records_state;
// Clears the records and the life list of the trip.
void records_reset();
// Records a species' first sighting in the season.
void life_list_first_seen(int species);
// The filled life-list squares of this trip.
int life_list_count();
// One bit per species whose droppings were read.
extern int species_sign_bits;
// Filled life-list squares of this trip (bits 0..4 over the 10 species), and the list's size: 5 for
// each species that lives in the valley.
int life_list_count();
int life_list_total();
