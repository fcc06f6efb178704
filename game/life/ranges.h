// Home ranges: circles placed once per valley around the start point, each with its water or rest
// spots and feeding spots, sliding between a summer and a lower winter centre with the season; the
// animals that fill them, the daily refill, discovery, the radio's range hint and the fox lure.
#pragma once
#include <string>
#include <vector>

#include "runtime/json.h"

struct Animal;
struct Thing;

struct Range {
    int sp;
    float x, z;  // current centre
    float r;
    int found;
    float sx, sz;  // summer centre
    float wx, wz;  // winter centre
};

// Every range in creation order; an index is an animal's rg and its spots' n.
extern std::vector<Range*> range_list;

// Per-species radius and the ranges the current map asks for (0 without a map).
struct RangeTables {
    float radius[10];
    int count[10];
};
extern RangeTables range_tables;

void ranges_tables_init();
float range_start_gap(int sp);
void ranges_init(float cx, float cz);
// Ranges, their animals, the season drift and the legends; logs "animals: N in M ranges".
void animals_populate(float cx, float cz);
Range* range_get(int i);
float range_distance(const Range* r, float x, float z);
void range_winter_place(Range* r);
float ranges_season_blend();
// The blend of a day number (the current one for the clock's day).
float ranges_season_blend_on(int day);
void ranges_drift();
int range_spawn_in(int i, int count);
int range_animal_count(int i);
void ranges_refill();
void ranges_day_step();
// Marks a home range found once the hiker stands inside it.
void ranges_discover(float x, float z);
// The "ranges" key: one 0 or 1 per range.
Val ranges_found_save();
void ranges_found_load(const Val& arr);
void range_spots_place(Range* r, int i);
// The spot a thirsty (kind 25) or hungry (kind 26) animal walks to; null when none.
Thing* animal_range_spot(Animal* a, int kind);
Thing* range_bush_near(Animal* a, Thing* spot);
// "<long name> range about <m> m <compass word> of camp", or "" when no range of it is found.
std::string range_hint_text(int sp);
// A fish-scent lure laid at (x, z) may bring the legendary fox at night.
void legend_fox_lure(float x, float z);
