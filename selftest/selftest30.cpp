// Test 30: one account from a fresh home through the signed Ledger into survey 1 and out again: what
// is offered, that the survey's trip starts clean while the home keeps its records, survey 1's first
// day, a reload, the report's trophy and the next arc.
#include <string>

#include "game/hud/map.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/records.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/world_step.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Plays one account through in order: a fresh home, a signed Ledger, survey 1, a reload, the
// report and the next arc. Each stage builds on the globals and files the one before it left, so
// the stages cannot be reordered. Values are copied into locals before a later stage overwrites
// them, and the checks gather in one result that is returned after the clean-up. The trip is
// expected to start over with the survey while the home keeps its signature, trophies and records.
constexpr int ROPE = 4, RAINBOW = 1, DEER = 0, REPORT_FLAG = 12;

}  // namespace

int selftest30() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");

    const int arc0 = survey_state.arc, chapters0 = story_state.chapter_count, offer0 = survey_next_number();
    selftest_say("selftest30: a fresh account -> arc " + selftest_str(arc0) + ", " + selftest_str(chapters0) + " chapters, offered survey " +
                 selftest_str(offer0));

    // The main story finished on a trip that has been lived in.
    const int money0 = money, rep0 = rep, rope0 = pack_counts[ROPE];
    // The fresh trip's tiers are kept because the survey's start is compared with them, not with
    // zero.
    int tiers0[GEAR_LINES];
    for (int k = 0; k < GEAR_LINES; ++k) tiers0[k] = gear_tiers[k];
    // A chapter index equal to the count means every chapter is done, as no chapter has that
    // index.
    story_state.chapter = story_state.chapter_count;
    home_ledger_sign();
    // Read after the signing: the offer must go from 0 before it to 1 now.
    const int offer1 = survey_next_number();
    // From here the trip is given values a fresh one would not have, so that anything the survey
    // fails to reset shows up below.
    money = 900;
    rep = 80;
    clock_day = 40;
    for (int k = 0; k < GEAR_LINES; ++k) gear_tiers[k] = 3;
    pack_counts[ROPE] = 9;
    if (explored_cells) explored_cells[0] = 1;
    map_pins.count = 2;
    story_flags |= 1;
    trip_fish_n = 20;
    records_state.fish[RAINBOW] = 44;
    records_state.best[DEER] = 72;
    // Counted just before the survey begins, so a trophy gained or lost by the reset is noticed.
    const int trophies0 = home_trophy_count();

    const int began = survey_begin(1);
    // Collects the name of each thing that survived the reset. An empty string is the pass, and
    // otherwise the report line says what leaked.
    std::string carried;
    if (money != money0) carried += "money ";
    if (rep != rep0) carried += "reputation ";
    for (int k = 0; k < GEAR_LINES; ++k)
        if (gear_tiers[k] != tiers0[k]) carried += "gear" + selftest_str(k) + " ";
    if (pack_counts[ROPE] != rope0) carried += "inventory ";
    if (explored_cells && explored_cells[0]) carried += "map ";
    if (map_pins.count != 0) carried += "pins ";
    // The day is compared with 1, the first day, while money, reputation, gear and rope are
    // compared with the values saved above.
    if (clock_day != 1) carried += "day ";
    if (trip_fish_n != 0 || (story_flags & 1)) carried += "progress ";
    selftest_say("selftest30: signed on for survey 1 -> " + selftest_str(began ? 1 : 0) + ", arc " + selftest_str(survey_state.arc) +
                 " survey " + selftest_str(survey_state.survey_n) + " chapter " + selftest_str(story_state.chapter + 1) + " of " +
                 selftest_str(story_state.chapter_count) + ", carried over: '" + carried + "'");
    // Also judges the readings taken before the survey: arc 0, nine chapters and no offer on the
    // fresh account.
    int ok = began && carried.empty() && survey_state.arc == 1 && survey_state.survey_n == 1 &&
             story_state.chapter == 0 && story_state.chapter_count == 6 && arc0 == 0 && chapters0 == 9 && offer0 == 0 &&
             offer1 == 1;

    selftest_say("selftest30: the home after the reset -> ledger signed " + selftest_str(home_state.ledger_signed) +
                 ", trophies " + selftest_str(trophies0) + " -> " + selftest_str(home_trophy_count()));
    ok = ok && home_state.ledger_signed && home_trophy_count() == trophies0;

    selftest_say("selftest30: records across the reset -> this survey's biggest rainbow " +
                 selftest_str(records_state.fish[RAINBOW]) + " cm and deer frame " + selftest_str(records_state.best[DEER]) +
                 " (a fresh list); kept at home " + selftest_str(home_state.fish[RAINBOW]) + " cm and " +
                 selftest_str(home_state.best[DEER]) + "; species photographed this run " + selftest_str(wildlife_masks.shot));
    // The 44 and 72 were written only to the trip's records, and after the signing. The home must
    // hold them by now although the trip's own list is back to 0.
    const int records_wrong = records_state.fish[RAINBOW] != 0 || records_state.best[DEER] != 0 ||
                              home_state.fish[RAINBOW] != 44 || home_state.best[DEER] != 72;

    // The factors are printed as whole hundredths, cut off rather than rounded; the check below
    // uses the full values.
    const float forage = survey_regrow_factor(), hunger = survey_hunger_factor();
    selftest_say("selftest30: day one of the survey -> bear event " + selftest_str(valley_event.cur == 2 ? 1 : 0) + ", forage x" +
                 selftest_str((int)(forage * 100.0f)) + "/100, hunger x" + selftest_str((int)(hunger * 100.0f)) + "/100");
    ok = ok && valley_event.cur == 2 && forage < 1.0f && hunger > 1.0f && wildlife_masks.shot == 0 && !records_wrong;

    // The first step met and saved; the trip read back over the main story.
    story_flags |= 1;
    // No time passes; the call is made so that the flag just set is counted as step one, bit 0 of
    // ch_done, before the save.
    chapter_progress(0.0f);
    trip_save();
    // Memory is put back to the main story with no steps done, so the survey values read after the
    // load have to come from the file.
    selftest_main_story();
    story_state.chapter = 0;
    story_state.ch_done = 0;
    const int loaded = trip_load();
    selftest_say("selftest30: reloaded -> " + selftest_str(loaded ? 1 : 0) + ", arc " + selftest_str(survey_state.arc) + " survey " +
                 selftest_str(survey_state.survey_n) + ", " + selftest_str(story_state.chapter_count) + " chapters, first step kept " +
                 selftest_str(story_state.ch_done & 1));

    // Copied now because the next lines overwrite the chapter and its steps, and the check on the
    // reload comes after that.
    const int mode = survey_state.arc, number = survey_state.survey_n, count = story_state.chapter_count;
    const int done = story_state.ch_done;
    // Jumps to the last chapter, index 5 of 6, with its steps cleared, so that the report flag
    // alone can finish the survey.
    story_state.chapter = count - 1;
    story_state.ch_done = 0;
    story_flags |= 1 << REPORT_FLAG;
    chapter_progress(0.0f);
    ok = ok && number == 1 && count == 6 && mode == 1 && (done & 1) && loaded;
    // A negative index means the home has no trophy for that run.
    const int banked = home_trophy_index("survey:1") >= 0;
    const int kept = file_exists(trip_path());
    const int next = survey_next_number();
    selftest_say("selftest30: the report handed in -> trophy banked " + selftest_str(banked) + ", trip kept " + selftest_str(kept) +
                 ", next offer " + selftest_str(next));
    // The trip file must still exist after the trophy is banked, and survey 2 must be on offer.
    ok = ok && banked && kept && next == 2;

    trip_start_next_arc();
    selftest_say("selftest30: New trip for a signed account -> arc " + selftest_str(survey_state.arc) + " survey " +
                 selftest_str(survey_state.survey_n));
    // Taken before the fresh trip below replaces the survey state.
    const int next_arc = survey_state.arc;

    // Back on a plain trip, the three survey factors must be exactly 1, so nothing from the survey
    // stays in force.
    selftest_fresh_trip("tavrin");
    const int result = ok && next_arc == 1 && survey_regrow_factor() == 1.0f && survey_hunger_factor() == 1.0f &&
                       survey_cold_factor() == 1.0f;
    // The result is worked out first, since it reads the state that this call may clear.
    selftest_ledger_clean_up();
    return result;
}
