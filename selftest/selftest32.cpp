// Test 32: surveys 2, 4 and 7 through the play-through check; the shape of surveys 2 to 40; survey 4's
// grades from a fresh trip to gold on the shelf; the cold of "The Early Snow" before and after its
// chapters; the valley event an event survey opens on and the prices of "The Washed-Out Road"; survey 7
// across a save and reload and the legend it brings back leaving the pool once photographed.
#include <cstring>
#include <string>

#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/prices.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "render3d/models/world_setup.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/surveys.h"
#include "selftest/selftest.h"
#include "selftest/survey_check.h"
#include "selftest/world.h"

namespace {

// Survey n in the run state (0: the main story); the arc is not rebuilt.
void select_survey(int n) {
    if (n >= 1 && n <= SURVEY_LAST) {
        survey_state.arc = 1;
        survey_state.survey_n = n;
    } else {
        survey_state.arc = 0;
        survey_state.survey_n = 0;
        survey_state.sv_ret = -1;
        survey_state.sv_ret_m = 0;
    }
}


int planned_event(int n) {
    survey_plan_upto(n);
    return survey_plan_axis(n, 0);
}

// The first survey from..to whose planned event passes the test, 0 when none.
template <class F>
int first_survey(int from, int to, F want) {
    for (int n = from; n <= to; ++n)
        if (want(planned_event(n))) return n;
    return 0;
}

// The grade of the "survey:4" trophy, -1 when there is none.
int trophy_grade(const char* run) {
    const int i = home_trophy_index(run);
    return i >= 0 && i < (int)home_state.trophies.size() ? home_state.trophies[(size_t)i].grade : -1;
}

const char* grade_word(int g) { return g == 2 ? "gold" : g == 1 ? "silver" : "bronze"; }

bool arc_has_empty_chapter() {
    for (int c = 0; c < story_state.chapter_count; ++c)
        if (story_chapter_steps(c) == 0) return true;
    return false;
}

int bits(int v) { return __builtin_popcount((unsigned)v); }

}  // namespace

int selftest32() {
    selftest_clean_home();
    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    home_state.ledger_signed = 1;
    survey_plan_reset();
    int ok = 1;

    // Three play-throughs, one of each tier.
    const int check2 = selftest_survey_check(2, 5);
    const int check4 = selftest_survey_check(4, 7);
    const int check7 = selftest_survey_check(7, 9);
    ok &= check2 && check4 && check7;

    // The shape of surveys 2 to 40.
    int broken = 0;
    for (int n = 2; n <= 40; ++n) {
        select_survey(n);
        run_start();
        const std::string title = survey_title(n);
        const int chapters = story_state.chapter_count, optional = survey_optional.optional_count;
        if (chapters < 5 || optional < 2 || title.empty() || selftest_text_bad(title) || arc_has_empty_chapter()) {
            selftest_say("selftest32:   survey " + selftest_str(n) + " is broken: " + selftest_str(chapters) + " chapters, " +
                         selftest_str(optional) + " optional, '" + title + "'");
            ++broken;
        }
    }
    selftest_say("selftest32: surveys 2-40 -> " + selftest_str(broken) + " broken; \"an elk\", \"a red fox\"");
    ok &= broken == 0;

    // Survey 4's grades: fresh, the census, banked, then every optional chapter done after the banking.
    selftest_survey_begin(4);
    const int fresh = survey_grade();
    const int money_before = money;
    wildlife_masks.shot = (1 << 10) - 1;
    chapter_progress(0.0f);
    const int census = (survey_optional.sv_opt & 1) && money > money_before;
    story_state.chapter = story_state.chapter_count;
    survey_complete();
    const int banked = trophy_grade("survey:4");
    for (int sp = 0; sp < 10; ++sp) photo_best[sp] = 100;
    trip_fish_n = 99;
    trip_qdone = 99;
    wildlife_masks.legend_shot = (1 << 10) - 1;
    trip_fish_legend = 1;
    for (int item = 60; item <= 62; ++item) pack_counts[item] = 99;
    chapter_progress(0.0f);
    const int shelf = trophy_grade("survey:4");
    selftest_say("selftest32: grades -> fresh " + std::string(grade_word(fresh)) + ", census done " + selftest_str(census) +
                 ", banked " + grade_word(banked) + ", all optional done " + selftest_str(bits(survey_optional.sv_opt)) + "/" +
                 selftest_str(survey_optional.optional_count) + " -> shelf " + grade_word(shelf));
    ok &= fresh == 0 && census && banked >= 0 && banked != 2 && shelf == 2;

    // "The Early Snow": the cold of the event and the year, then the year's alone.
    const int snow = first_survey(3, 79, [](int e) { return e == 1; });
    selftest_survey_begin(snow);
    const float cold_before = survey_cold_factor();
    story_state.chapter = survey_state.event_until + 1;
    const float cold_after = survey_cold_factor();
    const int cond = survey_state.condition;
    const float year = cond >= 0 && cond < SURVEY_AXIS_ITEMS ? survey_tables.condition_m_cold[cond] : 1.0f;
    selftest_say("selftest32: " + survey_heading(snow) + " -> cold x" + selftest_str((int)(cold_before * 100.0f)) +
                 "/100 until chapter " + selftest_str(survey_state.event_until + 1) + ", x" + selftest_str((int)(cold_after * 100.0f)) +
                 "/100 after");
    ok &= snow != 0 && cold_after < cold_before && memcmp(&cold_after, &year, sizeof year) == 0;

    // The valley event an event survey opens on, and the dearest item during "The Washed-Out Road".
    const int opening = first_survey(2, 79, [](int e) {
        return e >= 0 && e < SURVEY_AXIS_ITEMS && survey_tables.event_forced[e] >= 0;
    });
    selftest_survey_begin(opening);
    const int forced = survey_state.event >= 0 ? survey_tables.event_forced[survey_state.event] : -1;
    const int opens = opening != 0 && valley_event.cur == forced;
    const int road = first_survey(2, 79, [](int e) { return e == 3; });
    int dearest = 0;
    for (int k = 1; k < ITEM_KINDS; ++k)
        if (item_table.price[k] > item_table.price[dearest]) dearest = k;
    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    const int ledger_price = item_shop_price(dearest);
    selftest_survey_begin(road);
    const int road_price = item_shop_price(dearest);
    selftest_say("selftest32: " + survey_heading(opening) + " opens on its event " + selftest_str(opens) + "; " +
                 survey_heading(road) + " prices " + item_name(dearest) + " at $" + selftest_str(road_price) + " against $" +
                 selftest_str(ledger_price) + " on the Ledger");
    ok &= opens && road != 0 && road_price > ledger_price;

    // Survey 7 with a returning legend, across a save and reload.
    home_reset();
    home_state.ledger_signed = 1;
    survey_plan_upto(7);
    const int headline = survey_plan_axis(7, 2);
    home_state.lg_offered = 1 << 0 | 1 << 4 | 1 << 8 | 1 << 12;
    const int offer = home_legend_offer_next(7);
    const int ret = offer >= 0 ? offer / 4 : -1;
    survey_state.sv_ret = ret;
    survey_state.sv_ret_m = offer > 0 ? offer % 4 : 0;
    selftest_survey_begin(7);
    const int optional = survey_optional.optional_count;
    survey_optional.sv_opsteps[0] = 1;
    survey_optional.sv_opsteps[1] = 1;
    survey_optional.sv_opt = 3;
    story_state.chapter = 3;
    trip_save();
    selftest_main_story();
    survey_state.sv_ret = -1;
    const int loaded = trip_load();
    const int reload = loaded && survey_state.survey_n == 7 && survey_state.sv_ret == ret &&
                       survey_optional.optional_count == optional && survey_optional.sv_opt == 3 &&
                       survey_optional.sv_opsteps[1] == 1 && story_state.chapter == 3;
    if (!reload)
        selftest_say("selftest32:   reload: loaded " + selftest_str(loaded) + ", survey " + selftest_str(survey_state.survey_n) + ", ret " +
                     selftest_str(survey_state.sv_ret) + " (want " + selftest_str(ret) + "), optional " +
                     selftest_str(survey_optional.optional_count) + "/" + selftest_str(optional) + ", done " +
                     selftest_str(survey_optional.sv_opt) + ", steps " + selftest_str(survey_optional.sv_opsteps[0]) + ", chapter " +
                     selftest_str(story_state.chapter));

    // The returning legend on film leaves the pool of offers.
    if (ret >= 0 && ret <= 2)
        wildlife_masks.legend_shot = 1 << (ret == 0 ? 2 : ret == 1 ? 1 : 3);
    else
        trip_fish_legend = 1;
    chapter_progress(0.0f);
    const int left_pool = offer >= 0 && (home_state.lg_claimed >> offer & 1) && home_legend_offer_next(7) != offer;
    selftest_say("selftest32: survey 7 (headline " + std::string(legend_name(headline)) + ") brings back " +
                 legend_name(ret) + " -> " + selftest_str(optional) + " optional; reload keeps it " + selftest_str(reload) +
                 "; photographed, it leaves the pool " + selftest_str(left_pool));
    ok &= offer >= 0 && ret != headline && optional == 4 && reload && left_pool;

    selftest_ledger_clean_up();
    return ok;
}
