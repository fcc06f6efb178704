// Gatherables: firewood branches, berry bushes and wild plants over the valley, gathering them, their
// regrowth and spreading, the camp's daily respawn and reset, and their trip keys.
#pragma once
#include <cstdint>

#include "runtime/json.h"

struct Thing;

constexpr int PLANT_TYPES = 13;

// Builds the plant table (type, item, hold seconds, regrow days, yield, node, hold label).
void plants_table_init();
void plant_type_set(int type, int item, float hold, int regrow, int ymin, int ymax, const char* node,
                    const char* label);
// The first type yielding an item, 0 when none.
int plant_type_of_item(int item);
int plant_item(int type);
// Days a gathered plant of a type takes to come back; 0 for a type that never does (and an unknown type).
int plant_regrow_days(int type);
float plant_hold_seconds(int type);
const char* plant_hold_label(int type);
const char* plant_node(int type);

// The ground's cover at a point: forest floor by the cover image, else by the aerial image's colour.
bool ground_forest_floor(float x, float z);
// Whether a plant of a type may grow at (x, z).
bool plant_spot_ok(int type, float x, float z);
// A plant of a type at (x, z) with the next id of its counter.
Thing* plant_new(int type, float x, float z);
// The 8 x 8 cells of 110 m round (a, b): branches, plants, bushes and dogbane.
void gatherables_place(float a, float b);
// The random seed of the cell in a row (along z) and a column (along x).
uint32_t gatherables_cell_seed(int row, int col);

// The gathering uses.
void firewood_gather();
// 1, 2 or 3 pieces by a lane-0 roll and the axe in hand.
int firewood_roll();
void berries_pick();
void plant_gather(Thing* t);
// The day a gathered plant comes back, 9999 for a type that never does.
float plant_regrow_day(const Thing* t);

// The Things the daily respawn leaves alone.
bool thing_kept_off(const Thing* t);
// Inactive; only a branch's model is hidden.
void thing_pick_hide(Thing* t);
// A new trip, a restart or a load.
void camp_reset();
// The day rollover's three camp steps: respawn, plants whose day has not come hidden again, spreading.
void camp_day_turn();

// Trip keys "plants" (inactive plants, "id" and "back" x 1000) and "picked" (inactive branches and bushes).
Val plants_to_json();
void plants_from_json(const Val& arr);
Val picked_to_json();
void picked_from_json(const Val& arr);
