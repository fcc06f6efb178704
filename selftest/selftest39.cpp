// Test 39: survey gear and finds against the Ledger: lines 12 and 13 hidden there, the water filter
// of a giardia survey and five lake bottles, the bear canister through a bear night, and the three
// finds, each turned up only by its own action.
#include <string>

#include "game/items/eating.h"
#include "game/items/effects.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/prices.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/sleep.h"
#include "game/trip/valley_events.h"
#include "game/trip/world_step.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/surveys.h"
#include "selftest/world.h"

namespace {

// Tries survey gear and finds first on the Ledger, where both must be absent, and then in surveys
// chosen for their rule, bear event or token item. Each part begins its own survey, fills the
// purse, acts through the ordinary buying, eating and sleeping calls, and compares pack counts or
// effect sums before and after. The finds share one loop in which the item decides which action
// should turn it up. Results gather in one flag, so a failed part does not keep the later ones
// from running.
constexpr int K_FIREWOOD = 0, K_TROUT = 2, K_LAKE_WATER = 22;
constexpr int LINE_FILTER = 12, LINE_CANISTER = 13;

std::string flag(bool b) { return b ? "1" : "0"; }

// Called before each purchase so that money and standing are the same every time, and a refusal on
// the Ledger can be laid to the line being hidden.
void purse_set() {
    money = 900;
    rep = 60;
}

bool survey_gear_shown() {
    return survey_state.arc == 1 && (survey_state.gear_line == LINE_FILTER || survey_state.gear_line == LINE_CANISTER);
}

// The optional chapter "The Resource" asks for the find as its first step.
bool resource_chapter(int item) {
    // Chapter c's steps begin at c * SURVEY_OPTIONAL_STEPS, so only its first step is compared. A
    // chapter with no steps is skipped, as its slot holds nothing to compare.
    const SurveyOptional& o = survey_optional;
    for (int c = 0; c < o.optional_count && c < SURVEY_OPTIONAL; ++c) {
        if (c >= (int)o.titles.size() || o.titles[c] != "The Resource" || o.steps[c] <= 0) continue;
        const int slot = c * SURVEY_OPTIONAL_STEPS;
        if (o.kind[slot] == 18 && o.sub[slot] == item) return true;
    }
    return false;
}

// Pairs a find's item number with the word used for it in the report.
struct FindCase {
    int item;
    const char* word;
};
constexpr FindCase FINDS[] = {{60, "morels"}, {61, "shed antlers"}, {62, "lake agates"}};

}  // namespace

int selftest39() {
    bool pass = true;
    selftest_clean_home();
    home_reset();
    selftest_fresh_trip("tavrin");

    // The Ledger: no survey gear, no finds.
    home_state.ledger_signed = 1;
    purse_set();
    const bool shown = survey_gear_shown();
    // The purchase is tried only if the gear is not shown, and it must return 0 despite the full
    // purse.
    const bool hidden = !shown && gear_buy(LINE_FILTER) == 0;
    const bool nomorels = selftest_roll_sum(60, 0, -1) == 0;
    pass = pass && hidden && nomorels;

    // The giardia survey: the first odd number with rule 0.
    int giardia = 0;
    for (int n = 2; n <= 398 && giardia == 0; ++n) {
        selftest_plan_upto(n);
        // The search runs from 2, so survey 3 is the earliest that can match; 0 is left when none
        // does.
        if (n % 2 == 1 && survey_planner.plan_rules[n] == 0) giardia = n;
    }
    selftest_survey_begin(giardia);
    purse_set();
    const bool shelf = survey_state.arc == 1 && survey_state.gear_line == LINE_FILTER;
    const bool filter = gear_buy(LINE_FILTER) == 1;
    int runs = 0;
    for (int i = 0; i < 5; ++i) {
        // Effect 8 is summed around each drink, and a fall in the sum counts as a case of the
        // runs. Comparing before with after keeps what earlier bottles did out of the count.
        const float before = effect_sum(8);
        // A bottle is added only when there is room for it, so the loop does not push the pack
        // over its capacity.
        if (carry_capacity(K_LAKE_WATER) > pack_counts[K_LAKE_WATER]) pack_add(K_LAKE_WATER, 1);
        food_eat(K_LAKE_WATER);
        const float after = effect_sum(8);
        if (after < before) runs += 1;
    }
    selftest_say("selftest39: on the Ledger survey gear is hidden and cannot be bought " + flag(hidden) +
                 ", and no morels " + flag(nomorels) + "; " + survey_heading(giardia) + " (giardia) -> filter on the shelf " +
                 flag(shelf) + ", bought " + flag(filter) + ", the runs from 5 lake bottles " + selftest_str(runs));
    pass = pass && giardia != 0 && shelf && filter && runs == 0;

    // The bear night: survey 2 and its canister.
    const int bear = 2;
    selftest_survey_begin(bear);
    purse_set();
    const bool canister = gear_buy(LINE_CANISTER) == 1;
    pack_counts[K_TROUT] = 3;
    // The bear event is set by hand with time left on it, after the fish are packed and before the
    // sleep, so that the night falls within it.
    valley_event.cur = 2;
    valley_event.left = 3;
    clock_hour = 21.0f;
    sleep_now();
    const bool kept = pack_counts[K_TROUT] == 3;
    selftest_say("selftest39: " + survey_heading(bear) + " -> canister bought " + flag(canister) +
                 ", three fish through a bear night " + flag(kept));
    pass = pass && canister && kept;

    // The finds.
    for (const FindCase& f : FINDS) {
        int n = 0;
        // Takes the first survey from 2 to 29 that pays for this item. If none does, n stays 0 and
        // the final check fails.
        for (int m = 2; m <= 29 && n == 0; ++m)
            if (survey_token_item(m) == f.item) n = m;
        selftest_survey_begin(n);
        // Read back from the begun survey and later compared with the expected item, so the plan
        // and the running survey must agree.
        const int t = survey_state.token_item;
        // Action 0 is gathering firewood, 1 is an animal with its species as the last argument,
        // and 2 is the lake; -1 is passed where no species applies.
        const int fw = selftest_roll_sum(t, 0, -1);
        const int elk = selftest_roll_sum(t, 1, 1);
        const int fox = selftest_roll_sum(t, 1, 3);
        const int lake = selftest_roll_sum(t, 2, -1);
        int own = 0, other = 0;
        if (t == 60) {
            own = fw;
            other = elk + lake;
        } else if (t == 61) {
            own = elk;
            // Antlers must come from elk alone, so the fox rolls count against them: the same
            // action on the wrong species has to give nothing.
            other = fox + fw + lake;
        } else if (t == 62) {
            own = lake;
            other = elk + fw;
        }
        const bool chapter = resource_chapter(t);
        const int price = item_offer_price(t);
        const int firewood = item_offer_price(K_FIREWOOD);
        selftest_say("selftest39: " + survey_heading(n) + " pays for " + f.word + " -> found by its own action " + selftest_str(own) +
                     " of 60, by any other " + selftest_str(other) + "; its optional chapter " + flag(chapter) + "; sells at $" +
                     selftest_str(price) + " against firewood's $" + selftest_str(firewood));
        // One find from its own action is enough, but a single one from the others fails. The
        // price must be strictly above firewood's.
        pass = pass && n != 0 && t == f.item && own >= 1 && other == 0 && chapter && price > firewood;
    }

    selftest_ledger_clean_up();
    return pass ? 1 : 0;
}
