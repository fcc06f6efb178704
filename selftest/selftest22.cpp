// Test 22: a year of seasons - the calendar's order, the season factors, the turn's dawn, the road,
// contracts dealt across the year, and the life list's squares kept through a save and reload.
#include <string>

#include "game/life/species.h"
#include "game/quests/contracts.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/trip/calendar.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// A factor x100 in single precision, truncated toward zero.
std::string x100(float f) { return selftest_num((double)(f * 100.0f)); }

// Takes a day counted from 0 and sorts it by blocks of ten: index 50 is block 5, season 2. Season
// 0 lies on both sides of the year's end, since blocks 0, 1 and 11 all give it, so index 115 is
// season 0 again. Indexes of 120 and up fall through to season 4, so callers stay below that.
int season_of_index(int i) { return (i / 10 <= 1 || i / 10 == 11) ? 0 : i / 10 <= 4 ? 1 : i / 10 <= 6 ? 2 : i / 10 <= 8 ? 3 : 4; }

// Kinds are the species whose first_day is above 0, so a day of 0 reads as not yet seen. Called
// both before the save and after the reload, so that the two sets of counts are made the same way.
void count_list(int* kinds, int* squares) {
    *kinds = 0;
    for (int k = 0; k < RECORD_SPECIES; ++k)
        if (records_state.first_day[k] > 0) ++*kinds;
    *squares = life_list_count();
}

}  // namespace

// The result is an index from 0, not a clock_day: seasons 0 to 4 give 0, 20, 50, 70 and 90. A
// season that is never found also gives 0.
int selftest_season_first_day(int season) {
    for (int i = 0; i < 120; ++i)
        if (season_of_index(i) == season) return i;
    return 0;
}

// A failed check clears pass and the run goes on, so one run reports as much as it can; only a
// failed reload returns early.
int selftest22() {
    selftest_fresh_trip("tavrin");
    int pass = 1;

    std::string walk;
    // Starting at -1, which matches no season, makes day 1 add the first name.
    int names = 0, prev = -1;
    for (int d = 1; d <= 121; ++d) {
        clock_day = d;
        const int s = cal_season();
        // A name is added only on a change, so a season that comes back late in the year is named
        // and counted a second time.
        if (s != prev) {
            if (!walk.empty()) walk += " -> ";
            walk += cal_season_name(s);
            ++names;
        }
        prev = s;
    }
    selftest_say("selftest22: a year of 120 days runs " + walk);
    if (names < 5) pass = 0;

    std::string factors;
    float coldest_v = 0.0f;
    int coldest = 0;
    for (int s = 0; s <= 4; ++s) {
        // Adds 1 to turn the index into a day number: season 4 starts at index 90, which is day
        // 91.
        clock_day = selftest_season_first_day(s) + 1;
        const float cold = cold_rate_mult(), wary = animal_wariness_mult(), forage = season_forage_mult();
        factors += std::string(cal_season_name(s)) + " cold " + x100(cold) + " wary " + x100(wary) + " forage " +
                   x100(forage) + "   ";
        if (cold > coldest_v) {
            coldest_v = cold;
            coldest = s;
        }
    }
    selftest_say("selftest22: (x100) " + factors);
    // The strict comparison above keeps the earlier season on a tie, so season 4 passes only if it
    // is colder than all four others.
    if (2.5f < coldest_v || coldest != 4) pass = 0;

    clock_day = 51;
    clock_hour = 6.0f;
    // Both readings are taken on day 51, the first day of season 2, so only the hour can account
    // for a difference.
    const float dawn = animal_wariness_mult();
    clock_hour = 13.0f;
    const float midday = animal_wariness_mult();
    selftest_say("selftest22: at the turn - wariness at dawn " + x100(dawn) + ", at midday " + x100(midday) + " (x100)");
    if (!(dawn < midday)) pass = 0;

    clock_day = 91;
    const int shut = road_open() ? 0 : 1;
    clock_day = 21;
    const int open = road_open() ? 1 : 0;
    selftest_say("selftest22: the road is shut in deep winter " + selftest_str(shut) + ", open in high summer " + selftest_str(open));

    // A negative kind marks an empty slot, which the count below skips; emptying the slots first
    // keeps earlier contracts out of the totals.
    for (int i = 0; i < CONTRACT_SLOTS; ++i) {
        contract_slots[i].kind = -1;
        contract_slots[i].state = 0;
        contract_slots[i].progress = 0;
    }
    ct_total = 0;
    int n = 0, m = 0;
    // Days 1 to 355 in steps of 6 make 60 refreshes.
    for (int d = 1; d <= 355; d += 6) {
        clock_day = d;
        contracts_refresh();
        for (int i = 0; i < CONTRACT_SLOTS; ++i) {
            ContractSlot& c = contract_slots[i];
            if (c.kind < 0) continue;
            ++n;
            // bad stays 0 or 1 however many conditions fail, so m counts contracts and not faults.
            // The target's range is tested before it is used as an index into the census.
            int bad = c.count < 1 || c.kind == 2 || c.kind == 4 || contract_text(i).empty();
            if (c.kind == 0 && (c.target < 0 || c.target >= SPECIES_COUNT || species_table.census[c.target] < 1)) bad = 1;
            m += bad;
            c.state = 2;
        }
    }
    selftest_say("selftest22: " + selftest_str(n) + " contracts generated across a year, " + selftest_str(m) + " of them impossible");
    if (n < 100 || m != 0) pass = 0;

    // Day 40 falls in season 1 and day 110 in season 4, so the same species should fill two
    // squares while staying one kind.
    clock_day = 40;
    records_reset();
    life_list_first_seen(0);
    photo_record_check(0, 72);
    fish_record_check(1, 44);
    clock_day = 110;
    life_list_first_seen(0);
    int kinds, squares;
    count_list(&kinds, &squares);
    selftest_say("selftest22: a deer seen in two seasons -> " + selftest_str(kinds) + " kinds, " + selftest_str(squares) + " squares, best frame " +
                 selftest_str(records_state.best[0]) + ", biggest rainbow " + selftest_str(records_state.fish[1]) + " cm");
    if (squares != 2 || records_state.best[0] != 72 || records_state.fish[1] != 44) pass = 0;

    clock_day = 4;
    trip_save();
    // Wiping the records in memory means that what is counted after the load must have come from
    // the saved file.
    records_reset();
    if (!trip_load()) {
        selftest_say("selftest22: no reload");
        return 0;
    }
    int kinds2, squares2;
    count_list(&kinds2, &squares2);
    selftest_say("selftest22: after a reload - " + selftest_str(kinds2) + " kinds, " + selftest_str(squares2) + " squares, best frame " +
                 selftest_str(records_state.best[0]));
    if (squares2 != squares || records_state.best[0] != 72) pass = 0;

    file_delete(trip_path());  // a folder of that name is removed as well
    clock_day = 1;
    return pass;
}
