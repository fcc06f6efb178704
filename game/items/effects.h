// Timed effects: at most 8 short-lived conditions (at most 3 of them from meals) in the order they
// were added, run down with game time and saved with the trip (trip key "effects").
#pragma once
#include <string>

#include "runtime/json.h"

constexpr int EFFECT_SLOTS = 8;

// Up to 8 effects in parallel arrays; an effect counts once its delay is below 655/65536 minutes.
struct TimedEffects {
    int kind[EFFECT_SLOTS];
    float mag[EFFECT_SLOTS];      // needs kinds: points per game hour; the others: a fraction
    float minutes[EFFECT_SLOTS];  // game minutes left once started
    int meal[EFFECT_SLOTS];
    float delay[EFFECT_SLOTS];    // game minutes before it starts
    std::string label[EFFECT_SLOTS];
    int count;
};
extern TimedEffects timed_effects;
// The delay the next effect_add gives its effect; every effect_add resets it.
extern float effect_pending_delay;

void effects_init();
// Refreshes the effect of the same kind and label, else appends one (meal limit three, table eight).
void effect_add(int kind, float magnitude, float minutes, int meal, const char* label);
void effect_next_delay(float minutes);
// Sum of the magnitudes of the active effects of a kind.
float effect_sum(int kind);
// Effects with the meal flag, active or not.
int meal_effect_count();
// Runs the delays, else the minutes, down by game hours; an effect below 0 minutes goes.
void effects_tick(float hours);
void effect_remove(int slot);
void effects_clear();
// The theme icon cell of a kind's icon key (-1 when the theme lacks it) and its palette entry.
int effect_icon(int kind);
int effect_palette(int kind);
// Trip key "effects": {"k","m","t","b","d","l"} per effect, the floats in thousandths.
void effects_to_json(Val& trip);
void effects_from_json(const Val& trip);
