// Test 35: the briefs of surveys 1 to 40 (printable, articles right, the legend named by its variant,
// none the same as the survey before, the same when asked twice), the record line as the player's
// record grows, where the elk legend is placed in words, and the play-test folder.
#include <cstdlib>
#include <string>

#include "game/camp/world_things.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "runtime/devswitch.h"
#include "runtime/userdir.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/survey_check.h"
#include "selftest/world.h"

namespace {

// Checks the game's wording by searching returned text for expected parts. The record line is
// tested by changing home_state between briefings of one survey: the Ledger's day is set early,
// then a trophy and a wall score are added, with a new briefing after each. The place text is
// tested by putting an elk at a known offset from a sign. Error counters must end at zero and
// flags at one for the final return to pass.
bool has(const std::string& text, const char* part) { return selftest_text_contains(text.c_str(), part) != 0; }

// The legend's name a brief must carry, by legend kind and variant.
const char* expected_name(int kind, int variant) {
    // Rows are legend kinds, columns are variants. Kind 1 with variant 2 gives "the Red Bull"; a
    // variant other than 1 or 2 falls back to column 0, so kind 1 with variant 5 gives "the Ghost
    // Elk".
    static const char* names[3][3] = {{"Old Bruin", "the Black Ghost", "the Blond Sow"},
                                      {"the Ghost Elk", "the Dark King", "the Red Bull"},
                                      {"the Silver Fox", "the Black Fox", "the Cross Fox"}};
    // Kinds outside the table share one name, whatever the variant.
    if (kind < 0 || kind > 2) return "Old Tavrin";
    return names[kind][variant == 1 || variant == 2 ? variant : 0];
}

// Finds the active thing of kind 6 with id 1, the same number that picks its name from
// trail_sign_names below. On null the place text stays empty and the check fails.
const Thing* overlook_sign() {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 1 && t->active) return t;
    return nullptr;
}

}  // namespace

int selftest35() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_state.ledger_signed = 1;
    // Set before any briefing is asked for, since the record line is later searched for "day 40".
    home_state.ledger_day = 40;
    survey_plan_reset();

    int bad = 0, articles = 0, unnamed = 0, same = 0;
    std::string before;
    for (int n = 1; n <= 40; ++n) {
        const std::string b = survey_briefing(n);
        if (b.empty() || selftest_text_bad(b)) ++bad;
        if (!text_article_check(b)) {
            selftest_say("selftest35:   articles: " + b);
            ++articles;
        }
        // The plan must reach n before its legend axis is read.
        survey_plan_upto(n);
        if (!has(b, expected_name(survey_plan_axis(n, 2), survey_variant_of(n)))) {
            selftest_say("selftest35:   no legend in: " + b);
            ++unnamed;
        }
        // Survey 1 has no predecessor; its brief would only meet the empty starting string.
        if (n >= 2 && b == before) ++same;
        before = b;
    }
    const int stable = survey_briefing(7) == survey_briefing(7);
    // Tries the article checker itself on two wrong sentences and a right one. If it accepted
    // everything, a count of zero bad articles would prove nothing.
    const int catches = !text_article_check("They saw a elk.") && !text_article_check("It was an fox.") &&
                        text_article_check("An elk and a fox, and an Old one.");
    selftest_say("selftest35: survey 2 -> " + survey_briefing(2));
    selftest_say("selftest35: 40 briefs -> bad text " + selftest_str(bad) + ", bad articles " + selftest_str(articles) +
                 ", legend unnamed " + selftest_str(unnamed) + ", same as the survey before " + selftest_str(same) + "; stable " +
                 selftest_str(stable) + "; the article check catches \"a elk\" and \"an fox\" " + selftest_str(catches));

    int land = 0;
    // Takes the first survey whose legend is of kind 0 to 2, the kinds that the mapping below
    // turns into a species. If none is found, land stays 0 and the three flags fail the test.
    for (int n = 2; n <= 39 && !land; ++n) {
        survey_plan_upto(n);
        const int k = survey_plan_axis(n, 2);
        if (k >= 0 && k <= 2) land = n;
    }
    int day_flag = 0, trophy_flag = 0, wall_flag = 0;
    std::string species;
    if (land) {
        const int k = survey_plan_axis(land, 2);
        // Turns the legend kind into a species number: 0 to 2, 1 to 1 and 2 to 3. The same number
        // picks the species name and the wall slot.
        const int sp = k == 0 ? 2 : k == 1 ? 1 : 3;
        species = species_name(sp);
        // Looked for before the trophy and the wall score are added, so each step brings one new
        // record to the briefing.
        day_flag = has(survey_briefing(land), "day 40");
        home_trophy_add("survey:1", "The Raided Camp", 1);
        trophy_flag = has(survey_briefing(land), "The Raided Camp");
        // The score is written straight into the home state; no picture is stored for it.
        home_state.wall_score[sp] = 77;
        const std::string b = survey_briefing(land);
        // The empty test keeps a missing species name from counting as found.
        wall_flag = has(b, "77") && !species.empty() && has(b, species.c_str());
    }
    selftest_say("selftest35: " + survey_heading(land) + "'s record line -> the Ledger's day " + selftest_str(day_flag) +
                 ", then the last trophy " + selftest_str(trophy_flag) + ", then the wall's " + species + " at 77 " +
                 selftest_str(wall_flag));

    std::string place;
    if (const Thing* sign = overlook_sign()) {
        // A smaller z is expected to read as north, so 25 less than the sign's z should put
        // "north" in the text.
        const float x = sign->x, z = sign->z - 25.0f;
        legend_state.elk = animal_spawn(1, x, z, 1);
        // The recorded spot gets the same coordinates as the spawned elk, and both are set before
        // the place text is asked for.
        legend_spots.elk_x = x;
        legend_spots.elk_z = z;
        place = survey_legend_place_text(1);
    }
    const int placed = has(place, " sign") && has(place, "north");
    selftest_say("selftest35: the Ghost Elk 25 m north of the " + std::string(trail_sign_names[1]) + " sign is \"" +
                 place + "\" -> " + selftest_str(placed));

    const std::string playtest = user_dir("APPDATA", "Tavrin Vero Playtest");
    const std::string player = user_dir("APPDATA", "Tavrin Vero");
    const char* value = dev_switch_value("R3D_PLAYTEST");
    // The value is tested for null before atoi, which cannot take one. A switch set to "0" does
    // not count as in force.
    const int in_force = dev_switch_set("R3D_PLAYTEST") && value && atoi(value) >= 1;
    // Needs two different folders, and fails when the test itself runs with the play-test switch
    // at 1 or more.
    const int apart = playtest != player && has(playtest, "Playtest") && !in_force;
    selftest_say("selftest35: playtests go to " + playtest + ", apart from the player's " + selftest_str(apart));

    selftest_ledger_clean_up();
    return stable && apart && day_flag && trophy_flag && wall_flag && bad == 0 && articles == 0 && unnamed == 0 &&
           same == 0 && placed && catches;
}
