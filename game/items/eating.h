// Eating and drinking: the food and water values, snacks, meal effects, raw food that sits badly and
// lake water that gives "The runs".
#pragma once

int food_value(int kind);
int drink_value(int kind);
// Trout (raw), Chanterelles, Puffball and Freshwater mussels.
bool item_raw_risky(int kind);
// Water sample: lake water in a bottle.
bool item_is_zoza_water(int kind);
// The chance that a drink of lake water brings "The runs": 0 with the filter or on Gentle, 1 in a
// "Giardia in the Creek" survey, else 0.125.
float water_illness_chance();
// "The runs": water -5 and energy -3 an hour for 360 minutes, not meals.
void the_runs_add();
// Eats or drinks one of a kind; 0 when it has no value or the pack holds none.
bool food_eat(int kind);
// Trail mix, Chocolate bar, Canned soda and Coffee sachet; 0 when refused or none is held.
bool drink_snack(int kind);
void meal_effect_apply(int kind);
