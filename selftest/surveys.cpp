/*
 * Prepares surveys for the tests. Planning must reach a survey before its rule is read, and the
 * survey state must be set before run_start builds the arc and trip_start begins the trip. The
 * roll counter works on the pack directly and leaves the item's count at 0.
 */
#include "selftest/surveys.h"

#include "game/items/items.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/trip_start.h"
#include "selftest/world.h"

void selftest_plan_upto(int n) {
    survey_tables_init();
    survey_plan_upto(n);
}

int selftest_find_survey(int key) {
    for (int n = 2; n <= 299; ++n) {
        selftest_plan_upto(n);
        if (survey_planner.plan_rules[n] == key) return n;
    }
    return 0;
}

void selftest_survey_begin(int n) {
    if (n >= 1 && n <= SURVEY_LAST) {
        survey_state.arc = 1;
        survey_state.survey_n = n;
        run_start();
    } else {
        selftest_main_story();
    }
    trip_start();
}

int selftest_survey_chapters(int n) { return n < 3 ? 5 : n <= 5 ? 7 : 9; }

int selftest_roll_sum(int item, int action, int species) {
    // An item outside the pack gives 0 before its count is touched or a roll is made.
    if (item < 0 || item >= ITEM_KINDS) return 0;
    pack_counts[item] = 0;
    int sum = 0;
    for (int i = 0; i < 60; ++i) {
        sum += survey_token_chance(action, species) ? 1 : 0;
        pack_counts[item] = 0;
    }
    return sum;
}
