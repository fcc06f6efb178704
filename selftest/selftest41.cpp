// Test 41: the chapter intros of surveys 2 to 40 are clean ASCII with sound articles, the arrival
// names the home map, the problem names a species the map really has with its range count, a
// rebuild gives the same text; survey 7 quotes the home's records only once they exist.
#include <string>

#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/survey_check.h"
#include "selftest/world.h"

namespace {

// Builds survey arcs one after another on a single map and judges them purely by searching the
// chapter texts in story_state.intro. survey_build_arc writes survey_state and runs the builder;
// intro_of and chapters then read back whatever the latest build left in story_state. The loop
// over surveys gathers failures in counters that must end at zero. The last part builds survey 7
// before and after home_state is filled by hand, so the home must still hold no trophies or
// records when that part starts.
std::string flag(bool v) { return v ? "1" : "0"; }

bool has(const std::string& text, const char* part) { return selftest_text_contains(text.c_str(), part) != 0; }

// run_start takes no arguments, so both survey fields have to be in place before it is called.
void survey_build_arc(int n) {
    survey_state.arc = 1;
    survey_state.survey_n = n;
    run_start();
}

// The bound is the size of intro, not chapter_count, so a chapter without text reads as empty. The
// string is a copy and outlives the next build.
std::string intro_of(int c) {
    return c >= 0 && c < (int)story_state.intro.size() ? story_state.intro[(size_t)c] : std::string();
}

int chapters() { return story_state.chapter_count; }

// Some species living on the current map is named "the {species} among" with its range count.
bool names_real_species(const std::string& problem) {
    const MapDef* m = map_current;
    if (!m || problem.empty()) return false;
    for (int j = 0; j < 10 && j < SPECIES_COUNT; ++j) {
        // A product below 1 means the species has no animals or no ranges here: 3 animals times 0
        // ranges is 0, so it is passed over.
        if (m->pop[j] * m->ranges[j] < 1 || !species_table.long_name[j]) continue;
        const std::string named = std::string("the ") + species_table.long_name[j] + " among";
        // The trailing space keeps a count of 1 from matching the front of 12.
        const std::string count = std::to_string(m->ranges[j]) + " ";
        if (has(problem, named.c_str()) && has(problem, count.c_str())) return true;
    }
    return false;
}

}  // namespace

int selftest41() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_state.ledger_signed = 1;
    survey_plan_reset();

    const std::string map_name = map_current ? map_current->name : "the valley";
    int bad = 0, arrival = 0, species = 0, rebuild = 0;
    for (int n = 2; n <= 40; ++n) {
        survey_build_arc(n);
        const std::string first = intro_of(0);
        std::string problem;
        for (int c = 0; c < chapters(); ++c) {
            const std::string s = intro_of(c);
            // The two checks point opposite ways: selftest_text_bad is true for a fault,
            // text_article_check is true for good text.
            if (selftest_text_bad(s) || !text_article_check(s)) {
                selftest_say("selftest41:   " + survey_heading(n) + " ch " + std::to_string(c + 1) + ": " + s);
                ++bad;
            }
            // The phrase is 18 characters long, so shorter texts can't hold it. If no chapter has
            // it, problem stays empty, names_real_species returns false and the arc is counted in
            // species.
            if (s.size() >= 18 && has(s, "among the scarcest")) problem = s;
        }
        if (!map_name.empty() && !has(first, map_name.c_str())) ++arrival;
        if (!names_real_species(problem)) ++species;
        // Building the same survey again overwrites story_state.intro, which is why the first
        // intro was copied out beforehand.
        survey_build_arc(n);
        if (intro_of(0) != first) ++rebuild;
    }
    selftest_say("selftest41: 40 arcs -> bad text " + std::to_string(bad) + ", arrival without the map " +
                 std::to_string(arrival) + ", problem without a real species " + std::to_string(species) +
                 ", different on a rebuild " + std::to_string(rebuild));

    survey_build_arc(7);
    bool none = true;
    for (int c = 0; c < chapters(); ++c) {
        const std::string s = intro_of(c);
        if ((s.size() > 20 && has(s, "longest run of nights")) || (s.size() > 14 && has(s, "best frame ever")))
            none = false;
    }
    // These values come back as text: 23 as the days of the last trophy, 9 as the nights out, 81
    // as the fox's best frame. The arc must be built again afterwards, since the chapters in
    // story_state date from before the records.
    home_trophy_add("survey:6", "The Smoke Season", 0);
    home_trophy_finish("survey:6", 6, 23, 5, 0);
    home_state.nights = 9;
    home_state.best[3] = 81;
    survey_build_arc(7);
    bool trophy = false, nights = false, frame = false;
    for (int c = 0; c < chapters(); ++c) {
        const std::string s = intro_of(c);
        if (has(s, "The Smoke Season, and it took 23 days")) trophy = true;
        if (has(s, "nights out is 9")) nights = true;
        if (has(s, "a red fox is") && has(s, "81")) frame = true;
    }
    selftest_say("selftest41: " + survey_heading(7) + " -> no records quoted before any exist " + flag(none) +
                 "; then the last trophy " + flag(trophy) + ", the nights " + flag(nights) + ", the best frame " +
                 flag(frame));

    selftest_ledger_clean_up();
    return !bad && !arrival && !species && !rebuild && none && trophy && nights && frame;
}
