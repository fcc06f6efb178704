/*
 * Holds the recipe table and carries out crafting. A recipe is known by its index in recipe_list,
 * which the other functions and station_put receive, so the order of the rows in recipes_init
 * matters and recipes_init must run before any lookup. recipe_make ties the rest together: it
 * checks with recipe_can_make, takes the inputs, then either gives the output at once or passes
 * the recipe to a station, refunding the inputs if the station refuses.
 */
#include "game/items/recipes.h"

#include "game/camp/stations.h"
#include "game/items/items.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"

std::vector<Recipe*> recipe_list;

static const int WATER_SAMPLE = 22, SAMPLE_BOTTLE = 21, ROPE = 4, CLOTH = 5;

Recipe* recipe_new(int out, int n, int a, int an, int b, int bn, int c, int cn, int station, int minutes, int tier) {
    // A negative b or c means the input is not used, and its count is forced to 0. The closing 1
    // is the learned flag, so new recipes can be made from the start.
    Recipe* r = new Recipe{out, n, a, an, b, b < 0 ? 0 : bn, c, c < 0 ? 0 : cn, station, minutes, tier, 1};
    if (recipe_list.capacity() < 8) recipe_list.reserve(8);
    recipe_list.push_back(r);
    return r;
}

void recipes_init() {
    // Any recipe already in the list stops the filling, so a second call adds no duplicates.
    if (!recipe_list.empty()) return;
    // out, n, a, an, b, bn, c, cn, station, minutes, group
    recipe_new(14, 1, 0, 1, 5, 1, -1, 0, 0, 0, 0);      // 0 Torch
    recipe_new(7, 3, 6, 1, 1, 1, -1, 0, 0, 0, 2);       // 1 Bait
    recipe_new(8, 1, 1, 3, 5, 1, -1, 0, 0, 0, 2);       // 2 Berry lure
    recipe_new(9, 1, 2, 1, 5, 1, -1, 0, 0, 0, 2);       // 3 Fish scent
    recipe_new(10, 1, 0, 3, 4, 1, -1, 0, 0, 0, 0);      // 4 Snare trap
    recipe_new(11, 1, 0, 2, 4, 2, -1, 0, 5, 0, 0);      // 5 Fishing rod
    recipe_new(3, 1, 2, 1, -1, 0, -1, 0, 1, 6, 3);      // 6 Trout (cooked)
    recipe_new(24, 1, 5, 3, 4, 2, -1, 0, 0, 0, 1);      // 7 Tarp
    recipe_new(4, 2, 38, 4, -1, 0, -1, 0, 0, 0, 0);     // 8 Rope from bark
    recipe_new(4, 2, 63, 4, -1, 0, -1, 0, 0, 0, 0);     // 9 Rope from fiber
    recipe_new(5, 1, 4, 2, -1, 0, -1, 0, 5, 0, 0);      // 10 Cloth
    // A second recipe for kind 14: recipe_for_output still answers 0, the earlier row.
    recipe_new(14, 2, 0, 1, 5, 1, 40, 1, 0, 0, 0);      // 11 Torch x2
    recipe_new(13, 1, 39, 2, 0, 1, 4, 1, 5, 0, 0);      // 12 Axe
    recipe_new(45, 1, 5, 4, 4, 1, -1, 0, 5, 0, 1);      // 13 Bedroll
    recipe_new(46, 1, 0, 3, 4, 1, -1, 0, 5, 0, 1);      // 14 Camp chair
    recipe_new(23, 1, 0, 8, 4, 2, -1, 0, 5, 0, 1);      // 15 Bear box
    recipe_new(44, 1, 0, 6, 4, 2, 5, 2, 5, 0, 1);       // 16 Smoker
    recipe_new(43, 1, 39, 1, -1, 0, -1, 0, 0, 0, 1);    // 17 Flat stone
    recipe_new(42, 1, 41, 2, -1, 0, -1, 0, 1, 40, 1);   // 18 Cooking pot
    recipe_new(21, 1, 41, 1, -1, 0, -1, 0, 1, 20, 1);   // 19 Sample bottle
    recipe_new(47, 1, 2, 1, 0, 1, -1, 0, 1, 6, 3);      // 20 Skewered trout
    recipe_new(48, 1, 2, 1, 33, 1, -1, 0, 3, 10, 3);    // 21 Trout and onion
    // Two of 31, one of 33 and one of 22 go into station 2 for 25 minutes; the water sample's
    // bottle comes back when the inputs are taken.
    recipe_new(49, 1, 31, 2, 33, 1, 22, 1, 2, 25, 3);   // 22 Mushroom stew
    recipe_new(50, 1, 1, 4, 36, 1, 22, 1, 2, 20, 3);    // 23 Berry porridge
    recipe_new(51, 2, 36, 2, -1, 0, -1, 0, 1, 15, 3);   // 24 Roast root
    recipe_new(52, 1, 37, 3, 22, 1, -1, 0, 2, 18, 3);   // 25 Mussel broth
    recipe_new(53, 2, 2, 2, 0, 2, -1, 0, 4, 120, 3);    // 26 Smoked trout
    recipe_new(56, 2, 36, 2, 32, 1, -1, 0, 3, 12, 3);   // 27 Flatbread
    recipe_new(59, 1, 39, 3, 0, 2, -1, 0, 0, 0, 1);     // 28 Fire ring
    recipe_new(58, 1, 22, 1, -1, 0, -1, 0, 2, 6, 4);    // 29 Boiled water
    recipe_new(54, 1, 34, 2, 22, 1, -1, 0, 2, 8, 4);    // 30 Yarrow tea
    recipe_new(55, 1, 35, 3, 22, 1, -1, 0, 2, 8, 4);    // 31 Spruce tea
}

int recipe_count() { return (int)recipe_list.size(); }

const Recipe* recipe_at(int recipe) {
    if (recipe < 0 || recipe >= (int)recipe_list.size()) return nullptr;
    return recipe_list[recipe];
}

// Gives the lowest index when several recipes share an output: kind 4 answers 8, not 9.
int recipe_for_output(int kind) {
    for (int i = 0; i < (int)recipe_list.size(); ++i)
        if (recipe_list[i]->out == kind) return i;
    return -1;
}

bool recipe_has_inputs(int recipe) {
    const Recipe* r = recipe_at(recipe);
    if (!r) return false;
    // The first input has no test for -1, so each recipe needs a real kind there. Inputs are
    // checked one by one, so a recipe should not name the same kind twice.
    if (!pack_has_at_least(r->a, r->an)) return false;
    if (r->b >= 0 && !pack_has_at_least(r->b, r->bn)) return false;
    if (r->c >= 0 && !pack_has_at_least(r->c, r->cn)) return false;
    return true;
}

bool recipe_can_make(int recipe) {
    const Recipe* r = recipe_at(recipe);
    if (!r || !r->learned || !recipe_has_inputs(recipe) || !station_usable(r->station)) return false;
    // Room is judged with the inputs still in the pack: a recipe giving 2 needs space for 2 more
    // of its output now.
    return carry_capacity(r->out) >= pack_counts[r->out] + r->n;
}

// The count of the last input that is a Water sample, 0 when none is.
static int recipe_water_used(const Recipe* r) {
    int w = 0;
    if (r->a == WATER_SAMPLE) w = r->an;
    if (r->b == WATER_SAMPLE) w = r->bn;
    if (r->c == WATER_SAMPLE) w = r->cn;
    return w;
}

void recipe_take_inputs(int recipe) {
    const Recipe* r = recipe_at(recipe);
    if (!r) return;
    pack_take(r->a, r->an);
    if (r->b >= 0) pack_take(r->b, r->bn);
    if (r->c >= 0) pack_take(r->c, r->cn);
    // Using a water sample empties its bottle, so one bottle returns for each sample taken.
    const int w = recipe_water_used(r);
    if (w > 0) pack_add(SAMPLE_BOTTLE, w);
}

// Mirrors recipe_take_inputs, bottles included; a change to one must be made in the other.
void recipe_refund_inputs(int recipe) {
    const Recipe* r = recipe_at(recipe);
    if (!r) return;
    pack_add(r->a, r->an);
    if (r->b >= 0) pack_add(r->b, r->bn);
    if (r->c >= 0) pack_add(r->c, r->cn);
    const int w = recipe_water_used(r);
    if (w > 0) pack_take(SAMPLE_BOTTLE, w);
}

bool recipe_make(int recipe) {
    if (!recipe_can_make(recipe)) return false;
    const Recipe* r = recipe_list[recipe];
    recipe_take_inputs(recipe);
    // Recipes with a time and a station end here: the output is not added now, and true means only
    // that the station accepted the work.
    if (r->minutes > 0 && r->station != 0) {
        if (station_put(r->station, recipe)) return true;
        recipe_refund_inputs(recipe);
        return false;
    }
    pack_add(r->out, r->n);
    // Both rope recipes take no time and need no station, so they reach this line.
    if (r->out == ROPE && clock_day == 1) first_day_mark(5);
    return true;
}

float recipe_hold_seconds(int recipe) {
    const Recipe* r = recipe_at(recipe);
    if (!r) return 0.0f;
    // About 2.6, for either rope recipe, since the test is on the output and not on the index.
    if (r->out == ROPE) return 170394.0f / 65536.0f;
    if (r->out == CLOTH) return 2.0f;
    return 0.0f;
}

const char* station_phrase(int station) {
    switch (station) {
    case 1: return "at a lit fire";
    case 2: return "in the pot";
    case 3: return "on the flat stone";
    case 4: return "in the smoker";
    case 5: return "at the work bench";
    // The empty phrase, as for station 0, tells recipe_text to leave out the brackets.
    default: return "";
    }
}

const char* recipe_group_name(int tier) {
    switch (tier) {
    case 1: return "Camp";
    case 2: return "Bait and lures";
    case 3: return "Cooking";
    case 4: return "Brewing";
    default: return "Tools";
    }
}

std::string recipe_text(int recipe) {
    const Recipe* r = recipe_at(recipe);
    if (!r) return "";
    std::string s = item_name(r->out);
    // The output shows its count from 2 up, while inputs show theirs even when it is 1.
    if (r->n >= 2) s += " x" + std::to_string(r->n);
    s += "  <  ";
    s += std::string(item_name(r->a)) + " x" + std::to_string(r->an);
    if (r->b >= 0) s += std::string(" + ") + item_name(r->b) + " x" + std::to_string(r->bn);
    if (r->c >= 0) s += std::string(" + ") + item_name(r->c) + " x" + std::to_string(r->cn);
    const char* phrase = station_phrase(r->station);
    if (phrase[0]) s += std::string(" (") + phrase + ")";
    return s;
}
