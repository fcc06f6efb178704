// Recipes and crafting: the 32 recipes, the test whether one can be made here and now, and making
// it (inputs from the pack, a timed dish onto its cooking station, else the output into the pack).
#pragma once
#include <string>
#include <vector>

struct Recipe {
    int out, n;
    int a, an;
    int b, bn;  // kind -1: none
    int c, cn;
    int station;  // 0 anywhere, 1 at a lit fire, 2 pot, 3 flat stone, 4 smoker, 5 work bench
    int minutes;  // game minutes on the station; 0 made at once
    int tier;     // craft group: 0 Tools, 1 Camp, 2 Bait and lures, 3 Cooking, 4 Brewing
    int learned;
};

extern std::vector<Recipe*> recipe_list;

// Builds the list once; a second call changes nothing.
void recipes_init();
Recipe* recipe_new(int out, int n, int a, int an, int b, int bn, int c, int cn, int station, int minutes, int tier);
int recipe_count();
// The recipe at an index, null outside the list.
const Recipe* recipe_at(int recipe);
// The first recipe making a kind, -1 when none.
int recipe_for_output(int kind);
bool recipe_has_inputs(int recipe);
bool recipe_can_make(int recipe);
void recipe_take_inputs(int recipe);
void recipe_refund_inputs(int recipe);
// Makes it or hands it to its station; 1 when made or handed over.
bool recipe_make(int recipe);
// Seconds the make button is held: 2.6 for rope, 2 for cloth, else 0.
float recipe_hold_seconds(int recipe);
const char* station_phrase(int station);
const char* recipe_group_name(int tier);
// "Bait x3  <  Grubs x1 + Huckleberries x1", with the station phrase in brackets.
std::string recipe_text(int recipe);
