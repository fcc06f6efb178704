// Test 40: a trip save merges the trip's life list and bests into the home, finishing an arc banks
// its sightings once per run key, a new survey starts a fresh list, and a survey's trophy keeps its
// own season grid while the lifetime grid holds every trip's; a reload of home.json keeps it all.
#include <string>

#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/trip_file.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

std::string flag(bool v) { return v ? "1" : "0"; }

// grid[0] of the trophy of run, -1 without that trophy.
int trophy_deer(const std::string& run) {
    const int i = home_trophy_index(run);
    return i >= 0 ? home_state.trophies[(size_t)i].grid[0] : -1;
}

// The lifetime deer count once survey 1's run is banked.
int deer_ever() {
    return home_run_banked("survey:1") ? home_state.seen[0] : home_state.seen[0] + records_state.seen[0];
}

}  // namespace

int selftest40() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");

    RecordsState& r = records_state;
    r.mask[0] = 3;
    r.seen[0] = 5;
    r.best[1] = 80;
    r.fish[0] = 30;
    r.best_nights = 4;
    trip_save();
    home_load();
    const HomeState& h = home_state;
    const bool merged = h.mask[0] == 3 && h.best[1] == 80 && h.fish[0] == 30 && h.nights == 4 && h.seen[0] == 0;

    home_state.ledger_signed = 1;
    story_state.chapter = story_state.chapter_count;
    const int begun = survey_begin(1) ? 1 : 0;
    const bool fresh = records_state.mask[0] == 0 && records_state.seen[0] == 0 && records_state.best[1] == 0;
    const bool banked = h.seen[0] == 5 && home_run_banked("ledger");
    selftest_say("selftest40: a save merges the trip into the home " + flag(merged) + "; signing on " +
                 std::to_string(begun) + " starts a fresh list " + flag(fresh) + " and banks the Ledger's 5 deer sightings " +
                 flag(banked));

    records_state.mask[0] = 4;
    records_state.seen[0] = 2;
    story_state.chapter = story_state.chapter_count;
    survey_complete();
    trip_save();
    const bool own = trophy_deer("survey:1") == 4;
    const bool both = h.mask[0] == 7;
    const bool seven = deer_ever() == 7;
    home_bank_run("survey:1");
    home_bank_run("survey:1");
    const bool once = h.seen[0] == 7;
    home_load();
    const bool kept = trophy_deer("survey:1") == 4 && h.mask[0] == 7 && h.seen[0] == 7 && home_run_banked("ledger") &&
                      home_run_banked("survey:1");
    const int ever = deer_ever();
    selftest_say("selftest40: survey 1 finished -> its grid holds only its own season " + flag(own) +
                 "; the lifetime grid holds both " + flag(both) + "; sightings ever " + std::to_string(ever) + " " +
                 flag(seven) + "; banked twice counts once " + flag(once) + "; a reload keeps it all " + flag(kept));

    selftest_ledger_clean_up();
    return merged && fresh && banked && own && kept && both && seven && once && begun == 1;
}
