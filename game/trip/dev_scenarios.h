// Developer scenarios: R3D_PLAYTEST, the R3D_GAME scenarios with the look and game overrides, and the
// placement switches, read once at the end of the game module start behind the developer gate.
#pragma once

// The whole switch pass, in its fixed order.
void dev_scenarios_run();
// Runs the scenario of an R3D_GAME value; 1 when the value names a scenario.
int dev_scenario_run(const char* name);
// The scenario of an R3D_GAME value with its late part, as the switch runs it; 1 when it is one.
int dev_scenario_play(const char* name);
// A scene over the current one, for a further shot of the same run: a running party's HUD scene
// ("partyhud" or "sleepwait"), or outside a party the people row ("people"), no grass blades
// ("noblades"), the map zoomed on the camp ("mapzoom"), the forced tool wheel ("radial"), the reel
// fight ("reel"), the town at its store ("town", as with R3D_AT=town) or the side job's cache crate
// ("cache"), the herd in place of an earlier row ("herd") or the trail's deer and prints ("trail");
// "a+b" applies both. 0 for another name.
int dev_scenario_switch(const char* name);
// Puts the hiker near a named place or animal and turns the camera to it; 0 when nothing is found.
int teleport_named(const char* name);
// Moves the hiker to one of the named places of R3D_AT; 0 for an unknown place.
int dev_place_at(const char* place);
// R3D_PARTY=n: party rows for player ids 501 .. 500 + n - 1 named "Camper 1" on, each with a rowboat
// at its dock berth and a horse at its rail bay; no party is hosted.
void dev_party_campers(int n);
// The island survey lines of R3D_ISLE; the number of bearings that reached the sea.
int dev_isle_survey();
// An integer switch value: an optional sign, then digits; anything after is ignored, no digits 0.
int dev_switch_int_value(const char* text);
