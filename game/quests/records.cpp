/*
 * Keeps the trip's bests and its life list in one global, records_state, and writes them to and
 * reads them from the trip save. Sightings, photos and fish come in one at a time and are compared
 * with what is stored, where 0 stands for nothing yet. A first photo or fish is therefore stored
 * silently, and a toast comes only when an earlier one is beaten. morning_summary is meant to run
 * once per new day, because each call adds a night and starts a new day's distance.
 */
#include "game/quests/records.h"

#include <string>

#include "game/life/species.h"
#include "game/quests/contracts.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/calendar.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "runtime/json.h"

RecordsState records_state = {};
int species_sign_bits = 0;

void records_init() { records_reset(); }

void records_reset() { records_state = RecordsState{}; }

static std::string record_season(int s) { return cal_season_name(s); }

// Counts each sighting in seen, but the day and season are set just once, while first_day is 0.
// The species gets one mask bit per season: seen in season 1 the mask is 2, and after season 3 it
// is 10.
void life_list_first_seen(int species) {
    if (species < 0 || species >= RECORD_SPECIES) return;
    RecordsState& r = records_state;
    const int s = cal_season();
    const std::string name = species_name(species);
    // Keeps the trip's first sighting to one toast, since it also fills a new season square below.
    bool first_today = false;
    if (r.first_day[species] == 0) {
        r.first_day[species] = clock_day;
        r.first_season[species] = s;
        first_today = true;
        toast(("First " + name + " of the trip, in " + record_season(s) + ".").c_str());
    }
    if (!(r.mask[species] >> s & 1)) {
        r.mask[species] |= 1 << s;
        if (!first_today) toast((name + ", in " + record_season(s) + " - one more square on the list.").c_str());
    }
    ++r.seen[species];
    // A connected guest reports the sighting to the host; any other game counts it.
    contract_event_seen(species);
}

void photo_record_check(int species, int score) {
    if (species < 0 || species >= RECORD_SPECIES) return;
    int& best = records_state.best[species];
    // An equal score changes nothing. From 0 a score of 60 is stored without a toast; a later 75
    // is announced as beating 60.
    if (!(score > best)) return;
    const int old = best;
    best = score;
    if (old > 0)
        toast(("Your best " + std::string(species_name(species)) + " yet: " + std::to_string(score) + ", beating " +
               std::to_string(old) + ".")
                  .c_str());
}

void fish_record_check(int kind, int length) {
    if (kind < 0 || kind >= RECORD_FISH) return;
    int& best = records_state.fish[kind];
    if (!(length > best)) return;
    // Copied first, because best is a reference into the records and the next line overwrites it.
    const int old = best;
    best = length;
    if (old > 0) {
        // Kinds 0 to 2 are named by the map; the last one, 3, is its legendary fish.
        const std::string name = kind < 3 ? mapdef_fish_name(kind) : mapdef_legend_fish();
        toast(("A record " + name + ": " + std::to_string(length) + " cm, beating " + std::to_string(old) + ".")
                  .c_str());
    }
}

int life_list_count() {
    int n = 0;
    // The 31 keeps the five season bits. Masks of 2 and 10 add up to 3 squares.
    for (int m : records_state.mask) n += __builtin_popcount((unsigned)m & 31u);
    return n;
}

int life_list_kinds_seen() {
    int n = 0;
    for (int d : records_state.first_day) n += d > 0 ? 1 : 0;
    return n;
}

// Species with no census in the valley are left out, so eight living kinds give a total of 40.
int life_list_total() {
    int n = 0;
    for (int k = 0; k < RECORD_SPECIES; ++k) n += species_table.census[k] > 0 ? 5 : 0;
    return n;
}

void records_nights_reset() { records_state.nights = 0; }

// Thousandths, truncated and kept within the integer's range.
static int record_milli(float v) {
    const double t = (double)v * 1000.0;
    // The negated test also catches NaN, which becomes 0; a value too low gets the lower bound. In
    // range, 12.3456 gives 12345.
    if (!(t > -2147483647.0)) return t != t ? 0 : -2147483647;
    if (t > 2147483647.0) return 2147483647;
    return (int)t;
}

// Writes five numbers per species in a fixed order that records_load relies on, so species 2 is at
// 10 to 14. A change to the order or the number of fields has to be made in both.
void records_save(Val& trip) {
    const RecordsState& r = records_state;
    Val list = json_array();
    for (int k = 0; k < RECORD_SPECIES; ++k)
        for (int v : {r.first_day[k], r.first_season[k], r.seen[k], r.mask[k], r.best[k]})
            json_array_push(list, json_int(v));
    json_object_set(trip, "records", std::move(list));
    Val fish = json_array();
    for (int v : r.fish) json_array_push(fish, json_int(v));
    json_object_set(trip, "rec_fish", std::move(fish));
    json_object_set(trip, "rec_long", json_int(record_milli(r.longest)));
    json_object_set(trip, "rec_daystart", json_int(record_milli(r.daystart)));
    json_object_set(trip, "rec_nights", json_int(r.nights));
    json_object_set(trip, "rec_best_nights", json_int(r.best_nights));
    json_object_set(trip, "rec_seasons", json_int(r.seasons));
}

void records_load(const Val& trip) {
    // Reset first, so whatever the save lacks stays at zero and nothing of the previous trip
    // remains.
    records_reset();
    RecordsState& r = records_state;
    const Val& list = json_object_get(trip, "records");
    const int n = json_tag(list) == JSON_ARR ? json_len(list) : 0;
    // A species loads only if its five numbers are all there: with 12 entries species 0 and 1 load
    // and the rest stay empty.
    for (int k = 0; k < RECORD_SPECIES && 5 * k + 4 < n; ++k) {
        r.first_day[k] = json_as_int(json_at(list, 5 * k));
        // A trip from another player's game may hold anything: a season outside 0..4 reads as 0 and
        // only the five seasons' squares are kept.
        const int s = json_as_int(json_at(list, 5 * k + 1));
        r.first_season[k] = s >= 0 && s <= 4 ? s : 0;
        r.seen[k] = json_as_int(json_at(list, 5 * k + 2));
        r.mask[k] = json_as_int(json_at(list, 5 * k + 3)) & 31;
        r.best[k] = json_as_int(json_at(list, 5 * k + 4));
    }
    const Val& fish = json_object_get(trip, "rec_fish");
    const int nf = json_tag(fish) == JSON_ARR ? json_len(fish) : 0;
    for (int i = 0; i < RECORD_FISH && i < nf; ++i) r.fish[i] = json_as_int(json_at(fish, i));
    r.longest = json_get_float(trip, "rec_long", 0.0f);
    r.daystart = json_get_float(trip, "rec_daystart", 0.0f);
    r.nights = json_get_int(trip, "rec_nights", 0);
    r.best_nights = json_get_int(trip, "rec_best_nights", 0);
    r.seasons = json_get_int(trip, "rec_seasons", 0);
}

void morning_summary() {
    RecordsState& r = records_state;
    // The distance since the last summary. It must be taken before daystart moves up to trip_dist
    // below.
    const float y = trip_dist - r.daystart;
    if (y > r.longest) {
        r.longest = y;
        // A shorter record is still stored, but without a toast. The kilometres are cut to whole
        // ones, so 7400 m reads as 7 km.
        if (y > 6000.0f) toast((std::to_string((int)(y / 1000.0f)) + " km yesterday - your longest day yet.").c_str());
    }
    r.daystart = trip_dist;
    ++r.nights;
    if (r.nights > r.best_nights) r.best_nights = r.nights;
    const int s = cal_season();
    // The range check guards the shift, and the stored bit makes the greeting appear once per
    // season on a trip.
    if (s >= 0 && s <= 4 && !(r.seasons >> s & 1)) {
        r.seasons |= 1 << s;
        toast((std::string(cal_season_name(s)) + " at the Bells. " + cal_season_blurb(s)).c_str());
    }
}
