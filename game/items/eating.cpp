/*
 * Turns an item from the pack into changes of needs, timed effects and a toast. Meals, raw food
 * and bottled water go through food_eat, which looks up their values in one table, while
 * drink_snack holds the numbers of its four kinds itself. Both refuse before taking anything, so a
 * false result leaves the pack as it was. Once the item is taken, needs are raised and capped at
 * 100, and longer effects are handed to effect_add.
 */
#include "game/items/eating.h"

#include <string>

#include "game/camp/campfire.h"
#include "game/camp/camp.h"
#include "game/hud/sound_cues.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "runtime/json.h"
#include "services/telemetry.h"

struct FoodRow {
    int kind, food, water;
};
// A kind without a row has value 0 for both food and water, and food_eat then refuses it, so a new
// food needs an entry here.
static const FoodRow FOOD_ROWS[] = {
    {1, 12, 6},  {2, 10, 0},  {3, 45, 0},  {22, 0, 40}, {30, 10, 8}, {31, 6, 0},  {32, 14, 0},
    {36, 8, 0},  {37, 6, 0},  {47, 45, 0}, {48, 55, 0}, {49, 60, 25}, {50, 40, 20}, {51, 50, 0},
    {52, 35, 45}, {53, 50, 0}, {54, 8, 50}, {55, 6, 50}, {56, 35, 0}, {57, 12, 0}, {58, 0, 45},
};

static const FoodRow* food_row(int kind) {
    for (const FoodRow& r : FOOD_ROWS)
        if (r.kind == kind) return &r;
    return nullptr;
}

int food_value(int kind) {
    const FoodRow* r = food_row(kind);
    return r ? r->food : 0;
}

int drink_value(int kind) {
    const FoodRow* r = food_row(kind);
    return r ? r->water : 0;
}

bool item_raw_risky(int kind) { return kind == 2 || kind == 31 || kind == 32 || kind == 37; }
bool item_is_zoza_water(int kind) { return kind == 22; }

static float cap100(float v) { return v > 100.0f ? 100.0f : v; }

float water_illness_chance() {
    return survey_water_illness_chance();
}

// The two effects share a label but differ in kind, so each gets its own slot. Drinking bad water
// again restarts their 360 minutes and does not double the loss.
void the_runs_add() {
    effect_add(8, -5.0f, 360.0f, 0, "The runs");
    effect_add(0, -3.0f, 360.0f, 0, "The runs");
}

static void ate_event(int kind) {
    Val props = json_object();
    json_object_set(props, "item", json_str(item_name(kind)));
    telemetry_common_props(props);
    telemetry_needs_props(props);
    telemetry_event("ate", props);
}

// Passes meal as 1, so these effects fall under the limit of three, and a meal with two effects
// takes two of those places. The fractions are in 65536ths: 6554 is about 0.1 and 13107 about 0.2.
void meal_effect_apply(int kind) {
    const char* n = item_name(kind);
    switch (kind) {
    case 47: effect_add(0, 6.0f, 20.0f, 1, n); break;
    case 48:
        effect_add(0, 8.0f, 35.0f, 1, n);
        effect_add(3, 6554.0f / 65536.0f, 35.0f, 1, n);
        break;
    case 49: effect_add(1, 12.0f, 50.0f, 1, n); break;
    case 50: effect_add(0, 10.0f, 40.0f, 1, n); break;
    case 51:
        effect_add(0, 5.0f, 45.0f, 1, n);
        effect_add(6, 13107.0f / 65536.0f, 45.0f, 1, n);
        break;
    case 52:
        effect_add(7, 32768.0f / 65536.0f, 30.0f, 1, n);
        effect_add(5, 26214.0f / 65536.0f, 30.0f, 1, n);
        break;
    case 53: effect_add(0, 6.0f, 60.0f, 1, n); break;
    case 54: effect_add(1, 14.0f, 30.0f, 1, n); break;
    case 55: effect_add(4, 13107.0f / 65536.0f, 25.0f, 1, n); break;
    case 56: effect_add(3, 9830.0f / 65536.0f, 60.0f, 1, n); break;
    default: break;
    }
}

bool food_eat(int kind) {
    const int f = food_value(kind), w = drink_value(kind);
    if ((f == 0 && w == 0) || !pack_has(kind)) return false;
    pack_take(kind, 1);
    ate_event(kind);
    // What goes over the cap is lost: water at 70 plus a bottle worth 40 ends at 100.
    needs.food = cap100(needs.food + (float)f);
    needs.water = cap100(needs.water + (float)w);
    if (item_is_zoza_water(kind)) {
        // The number is drawn even when the chance is 0, so the later draws of stream 0 don't
        // depend on the chance.
        const float r = rng_unit(0);
        if (r < water_illness_chance()) {
            the_runs_add();
            toast("Bottled straight from the lake, and it tells on you later.");
            sound_warn();
        }
    }
    // Pure drinks such as kinds 22 and 58 have food value 0 and don't set this flag.
    if (f > 0) story_flags |= 1 << 1;
    if (kind == 1 || kind == 30) berries_picked += 1;
    meal_effect_apply(kind);
    std::string say;
    if (item_raw_risky(kind)) {
        say = "Raw. It fills a hole, barely.";
        // About 0.45, so a little under half of raw meals bring the energy loss. This roll is
        // separate from the lake water one, as kind 22 isn't among the raw kinds.
        if (rng_unit(0) < 29491.0f / 65536.0f) {
            effect_add(0, -8.0f, 30.0f, 0, "Something you ate");
            say = "Raw, and it sits badly.";
        }
    } else if (kind == 57) {
        say = "Burnt. Still food, of a kind.";
    } else if (kind == 54 || kind == 55) {
        say = std::string(item_name(kind)) + ", drunk hot.";
    } else if (kind == 58) {
        say = "Boiled, cooled, and safe.";
    } else if (kind == 22) {
        say = "A bottle of lake water, drunk as it came.";
    } else {
        say = std::string(item_name(kind)) + ". That will do.";
    }
    toast(say.c_str());
    sound_pickup();
    return true;
}

bool drink_snack(int kind) {
    if (kind != 26 && kind != 27 && kind != 28 && kind != 29) return false;
    // Coffee is checked before the pack is touched, so a refusal costs no sachet. The negated
    // comparison also refuses a distance that is not a number.
    if (kind == 29 && (!fire_state.lit || !(nearest_fire_distance() < 3.5f))) {
        toast("Coffee wants hot water: brew it at a lit fire.");
        return false;
    }
    if (!pack_has(kind)) return false;
    pack_take(kind, 1);
    story_flags |= 1 << 1;
    const char* say = "";
    switch (kind) {
    case 28:
        needs.food = cap100(needs.food + 20.0f);
        needs.energy = cap100(needs.energy + 12.0f);
        // Snack effects pass meal as 0, so they neither count toward the three meal effects nor
        // push one out.
        effect_add(0, 6.0f, 45.0f, 0, "Trail mix");
        say = "Nuts, raisins and a lot of salt.";
        break;
    case 27:
        needs.food = cap100(needs.food + 12.0f);
        needs.energy = cap100(needs.energy + 18.0f);
        effect_add(0, 10.0f, 30.0f, 0, "Chocolate");
        say = "Half a bar now, half later.";
        break;
    case 26:
        needs.food = cap100(needs.food + 4.0f);
        needs.energy = cap100(needs.energy + 25.0f);
        effect_add(0, 8.0f, 20.0f, 0, "Fizz");
        // Holds back the effect added next, so this must stay between the two calls: Fizz lifts
        // for 20 minutes, and a newly added crash starts as it ends.
        effect_next_delay(20.0f);
        effect_add(0, -5.0f, 15.0f, 0, "Sugar crash");
        say = "Cold and far too sweet. It works.";
        break;
    default:
        needs.food = cap100(needs.food + 2.0f);
        needs.energy = cap100(needs.energy + 10.0f);
        effect_add(0, 14.0f, 40.0f, 0, "Coffee");
        effect_add(1, 6.0f, 40.0f, 0, "Coffee");
        say = "Boiled at the fire, drunk too hot. Worth it.";
        break;
    }
    toast(say);
    sound_pickup();
    return true;
}
