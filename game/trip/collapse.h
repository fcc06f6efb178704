// Collapse, rescue and finishing: the transitions to the end-of-trip screens and back.
#pragma once
#include <string>

// The story of the last collapse, for the collapse screen.
extern std::string last_collapse_text;

// The hiker collapses: solo, the collapse screen; in a party the hiker goes down instead.
void collapse(const char* text);
// The hiker wakes at the tent after a collapse: the fee, less standing, spoiled food, low needs and,
// solo, the next 07:30.
void rescue_wake();
// The story arc is finished: the finished screen, and the far cabin after the main story.
void trip_finish();
