#include "game/trip/needs.h"

// A new trip's needs; they do not change yet.
Needs needs = {100.0f, 100.0f, 70.0f, 85.0f};

// Needs do not run down yet, so they never slow the hiker.
float needs_speed_factor() { return 1.0f; }
