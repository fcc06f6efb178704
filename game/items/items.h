// Items as the trip sees them: the pack, money, the hand, the jacket, gear tiers, timed effects and
// the viewfinder.
#pragma once
#include <string>

constexpr int ITEM_KINDS = 65;
constexpr int GEAR_LINES = 17;
constexpr int GEAR_BOOTS = 5;
constexpr int EFFECT_SLOTS = 8;

// One count per item kind (trip key "inv").
extern int pack_counts[ITEM_KINDS];
// The hiker's dollars.
extern int money;

struct HeldItem {
    int kind;      // -1 empty hands
    int light_on;  // a lit torch or the flashlight
    int radio_on;
};
extern HeldItem held_item;
// The down jacket is worn (trip key "down").
extern int jacket_worn;
// Owned tier per gear line, 0 not owned (4 jacket, 5 boots, 13 bear canister).
extern int gear_tiers[GEAR_LINES];

// Up to 8 effects in parallel arrays; an effect counts once its delay is below 655/65536 minutes.
struct TimedEffects {
    int kind[EFFECT_SLOTS];
    float mag[EFFECT_SLOTS];      // needs kinds: points per game hour
    float minutes[EFFECT_SLOTS];  // game minutes left
    int meal[EFFECT_SLOTS];
    float delay[EFFECT_SLOTS];    // game minutes before it starts
    std::string label[EFFECT_SLOTS];
    int count;
};
extern TimedEffects timed_effects;

// Sum of the magnitudes of the active effects of a kind.
float effect_sum(int kind);
// Runs the effects down by game hours.
void effects_tick(float hours);
void effects_clear();

struct ViewfinderState {
    int up;  // the camera is held up in the viewfinder
};
extern ViewfinderState viewfinder_state;

// Puts a kind from the pack in the hand; -1 empties the hands and lowers a raised camera.
void hold_item(int kind);
// Burns the held torch and drains the flashlight and radio batteries.
void tools_tick(float hours);
void viewfinder_focus_tick(float dt);

// Adds an effect, or refreshes the one of the same kind and label; a full table loses its shortest.
void effect_add(int kind, float magnitude, float minutes, int meal, const char* label);
// "empty hands", or the held kind's item name.
const char* held_item_name();
// The climb allowance factor of the boots and the leg effects.
float gear_walk_speed();
// 1 while the tool wheel is open.
extern int radial_open;

// The item's English name; "" beyond the table.
const char* item_name(int kind);
// The room the pack has for a kind.
int carry_capacity(int kind);
