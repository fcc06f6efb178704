// Items as the hiker sees them: the hand, gear tiers, timed effects and the tool wheel.
#pragma once
#include <string>

constexpr int GEAR_LINES = 17;
constexpr int GEAR_BOOTS = 5;
constexpr int EFFECT_SLOTS = 8;

struct HeldItem {
    int kind;      // -1 empty hands
    int light_on;  // a lit torch or the flashlight
    int radio_on;
};
extern HeldItem held_item;
// Owned tier per gear line, 0 not owned (5 boots).
extern int gear_tiers[GEAR_LINES];

// Up to 8 effects in parallel arrays.
struct TimedEffects {
    int kind[EFFECT_SLOTS];
    float mag[EFFECT_SLOTS];
    float minutes[EFFECT_SLOTS];  // game minutes left
    int meal[EFFECT_SLOTS];
    float delay[EFFECT_SLOTS];
    std::string label[EFFECT_SLOTS];
    int count;
};
extern TimedEffects timed_effects;

// Sum of the magnitudes of the active effects of a kind.
float effect_sum(int kind);
// Adds an effect, or refreshes the one of the same kind and label; a full table loses its shortest.
void effect_add(int kind, float magnitude, float minutes, int meal, const char* label);

// Puts a kind from the pack in the hand; -1 empties the hands.
void hold_item(int kind);
// "empty hands", or the held kind's item name.
const char* held_item_name();
// The climb allowance factor of the boots and the leg effects.
float gear_walk_speed();

// 1 while the tool wheel is open.
extern int radial_open;
