// The trip's records: the life list, photos, fish and walking bests that the home file merges, and
// the morning summary that keeps the walking and night records.
#pragma once

struct Val;

constexpr int RECORD_SPECIES = 10;
constexpr int RECORD_FISH = 4;

// Per species (10) and the 4 fish records.
struct RecordsState {
    int first_day[RECORD_SPECIES];     // day of the trip's first sighting, 0 never seen
    int first_season[RECORD_SPECIES];  // season 0..4 of that sighting
    int seen[RECORD_SPECIES];          // sightings on this trip
    int mask[RECORD_SPECIES];          // life-list squares seen, one bit per season
    int best[RECORD_SPECIES];          // best photo
    int fish[RECORD_FISH];             // longest landed, cm: 0..2 the map's fish, 3 the legendary trout
    float longest;                     // the longest day's walk, metres
    float daystart;                    // the distance counter when today began
    int nights;                        // nights in a row
    int best_nights;                   // the longest run of nights in a row
    int seasons;                       // bit s: season s greeted by the morning summary
};
extern RecordsState records_state;

void records_init();
// Clears the records and the life list of the trip.
void records_reset();
// A sighting of a species 0..9: the first of the trip and a new season's square are toasted, and the
// contracts hear of it.
void life_list_first_seen(int species);
// Filled squares (at most 50), species seen, and the list's size (5 per species living in the valley).
int life_list_count();
int life_list_kinds_seen();
int life_list_total();
// The rescue after a collapse: the run of nights starts over.
void records_nights_reset();
// The trip keys "records", "rec_fish", "rec_long", "rec_daystart", "rec_nights", "rec_best_nights",
// "rec_seasons".
void records_save(Val& trip);
void records_load(const Val& trip);
// morning_summary, photo_record_check and fish_record_check are declared with the quests.

// One bit per species whose droppings were read.
extern int species_sign_bits;
