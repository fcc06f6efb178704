// The hiker's four needs, 0..100 each.
#pragma once

struct Needs {
    float warmth, energy, food, water;
};
extern Needs needs;

// The walking-speed factor of low needs.
float needs_speed_factor();
