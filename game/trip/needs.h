// The hiker's four needs, their rates and multipliers, the warnings and the last-legs countdown.
#pragma once

// Each 0..100 (trip keys "warmth", "energy", "food", "water").
struct Needs {
    float warmth, energy, food, water;
};
extern Needs needs;

// Seconds left (0 idle) and the cause fixed at its start: 0 warmth, 1 food, 2 water.
struct CollapseCountdown {
    float left;
    int cause;
};
extern CollapseCountdown collapse_countdown;

// One step of the needs over the game hours of a world step.
void needs_update(float hours);
// Speed factor of one need value: 1 from 50, 0.75 at 20, 0.6 at 0.
float need_curve(float v);
// The walking-speed factor of the needs.
float needs_speed_factor();
// Warnings, the countdown and the collapse; dt in real seconds.
void needs_warning(float dt);
// Energy per game hour while seated.
float rest_recovery_rate();

// Difficulty x season x survey.
float cold_rate_mult();
float hunger_rate_mult();
float thirst_rate_mult();
float animal_wariness_mult();

// Frees a trapped hiker onto open ground, or back to the campsite.
void unstuck();
const char* moon_phase_name();

// 3 sitting on the ground, else 4.
int rest_rate_mult();
bool is_solo();
// The daily step of the moon.
void moon_advance();
// The lit fraction of the moon as the sky keeps it.
float moon_light();

