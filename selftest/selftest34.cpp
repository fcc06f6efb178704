// Test 34: the extra rules over 60 surveys, then the first "Giardia in the Creek" and "Travel Light"
// surveys played against the Ledger, and both rules gone back on the Ledger.
#include <string>

#include "game/items/eating.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "render3d/models/world_setup.h"
#include "game/trip/trip_start.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/surveys.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Counts how the planner spreads the extra rules, then measures raw-water illness and firewood
// stacking under each of two rules. The Ledger figures are read before either survey begins and
// are the baseline for both. Each phase sets up its run state anew, through selftest_main_story
// and trip_start or through selftest_survey_begin, and leaves flags that the final return joins.
constexpr int K_FIREWOOD = 0, K_LAKE_WATER = 22;

// The plan is extended to n before its rule is read. Callers take a negative result as no rule.
int rule_of(int n) {
    survey_plan_upto(n);
    return survey_extra_of(n);
}

// The first survey 2..119 with the rule, 0 when none.
int first_with(int rule) {
    // The search starts at 2, so 0 is free to mean that no survey has the rule.
    for (int n = 2; n <= 119; ++n)
        if (rule_of(n) == rule) return n;
    return 0;
}


// Checks the chapter count and the size of the title list before reading index 2. A missing
// chapter gives an empty string, which matches neither expected title.
std::string chapter3_title() {
    return story_state.chapter_count >= 3 && story_state.title.size() >= 3 ? story_state.title[2] : std::string();
}

// Returns 1 at the first unmet step of the third chapter, and 0 when all are met or the chapter is
// missing or has no steps.
int chapter3_open() {
    if (story_state.chapter_count < 3) return 0;
    for (int i = 0; i < story_chapter_steps(2); ++i) {
        // Each chapter takes six slots, so the third starts at 12 and its second step is slot 13.
        const int slot = 2 * 6 + i;
        if (!objective_met(story_state.kind[slot], story_state.sub[slot], story_state.count[slot])) return 1;
    }
    return 0;
}

// The cast drops the fraction: a chance of 0.125 prints as 125.
std::string thousandths(float chance) { return selftest_str((int)(chance * 1000.0f)); }

}  // namespace

int selftest34() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_state.ledger_signed = 1;
    survey_plan_reset();

    int with_rule = 0, back = 0, broken = 0;
    unsigned used = 0;
    for (int n = 1; n <= 60; ++n) {
        const int r = rule_of(n);
        if (r < 0) continue;
        // The bounds on n keep the look back from going below survey 1: survey 2 is compared with
        // 1 only, survey 3 with both 2 and 1.
        if ((n >= 2 && r == rule_of(n - 1)) || (n >= 3 && r == rule_of(n - 2))) ++back;
        // Joins the system bits of the event and the year condition; a rule sharing a bit with
        // either counts as broken.
        const unsigned systems = survey_axis_systems(0, survey_plan_axis(n, 0)) | survey_axis_systems(1, survey_plan_axis(n, 1));
        if (r < SURVEY_RULES && (survey_tables.rule_systems[r] & systems)) ++broken;
        ++with_rule;
        // The mask keeps the shift below 32, beyond which it would be undefined.
        used |= 1u << (r & 31);
    }
    const int none_first = rule_of(1) < 0;
    const int both_used = (used & 3u) == 3u;
    selftest_say("selftest34: 60 surveys -> a rule in " + selftest_str(with_rule) + ", giardia and travel light both used " +
                 selftest_str(both_used) + ", back within two " + selftest_str(back) + ", on a system already broken " + selftest_str(broken) +
                 ", survey 1 has none " + selftest_str(none_first));
    const int s0 = first_with(0), s1 = first_with(1);

    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    const float ledger_chance = survey_water_illness_chance();
    const int ledger_cap = carry_capacity(K_FIREWOOD);

    selftest_survey_begin(s0);
    const float chance = survey_water_illness_chance();
    const std::string title0 = chapter3_title();
    const int open0 = chapter3_open();
    int bottles = 0;
    for (int i = 0; i < 5; ++i) {
        // Read anew for each bottle, so a bottle counts only if it lowers the sum itself.
        const float before = effect_sum(8);
        // Adds a bottle only while there is room, so the stack never goes over its capacity here.
        if (pack_counts[K_LAKE_WATER] < carry_capacity(K_LAKE_WATER)) pack_counts[K_LAKE_WATER] += 1;
        food_eat(K_LAKE_WATER);
        if (effect_sum(8) < before) ++bottles;
    }
    selftest_say("selftest34: " + survey_heading(s0) + " -> raw water " + thousandths(chance) + "/1000 against " +
                 thousandths(ledger_chance) + "/1000 on the Ledger; the runs from bottles drunk " + selftest_str(bottles) +
                 " of 5; chapter 3 '" + title0 + "', open " + selftest_str(open0));
    // The chance must be exactly 1, yet one bottle of the five that lowers the sum is enough.
    const int giardia = s0 != 0 && chance == 1.0f && bottles >= 1 && title0 == "Boil Everything";

    selftest_survey_begin(s1);
    const int cap = carry_capacity(K_FIREWOOD);
    const std::string title1 = chapter3_title();
    const int open1 = chapter3_open();
    selftest_say("selftest34: " + survey_heading(s1) + " -> firewood stacks to " + selftest_str(cap) + " against " +
                 selftest_str(ledger_cap) + " on the Ledger; chapter 3 '" + title1 + "', open " + selftest_str(open1));
    // Allows half the Ledger's stack, rounded up: against 5, a cap of 3 passes (6 <= 6) and 4
    // fails (8 > 6).
    const int light = s1 != 0 && 2 * cap <= ledger_cap + 1 && title1 == "Travel Light";

    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    // An exact compare works because 0.125 is a power of two and a float holds it without
    // rounding.
    const int off = survey_water_illness_chance() == 0.125f && carry_capacity(K_FIREWOOD) == ledger_cap;
    selftest_say("selftest34: back on the Ledger, both rules off " + selftest_str(off));

    selftest_ledger_clean_up();
    return both_used && back == 0 && broken == 0 && none_first && giardia && light && off && with_rule >= 15 &&
           open0 && open1;
}
