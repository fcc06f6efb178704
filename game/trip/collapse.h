// Collapse, rescue and finishing: the transitions to the end-of-trip screens and back.
#pragma once
#include <string>

// The story of the last collapse, for the collapse screen.
extern std::string last_collapse_text;

// The hiker collapses: solo, the collapse screen; in a party the hiker goes down instead.
void collapse(const char* text);
