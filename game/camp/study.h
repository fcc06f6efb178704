// The two study senses: reading the ground (the field guide) and looking at what grows (the hand
// lens). At most one is on; while one is the colour fades, the hiker walks slower and tires faster, and
// the HUD marks what is within reach.
#pragma once

struct Thing;

// Reading the ground and looking at what grows; at most one is on.
struct SensesState {
    int ground, grows;
    float fade;  // 0..1, follows the senses in and out
};
extern SensesState senses_state;

// Markers drawn in the last frame of each sense (at most 60 and 70).
struct SenseMarkers {
    int ground, grows;
};
extern SenseMarkers sense_markers;

bool sense_ground_available();
bool sense_grows_available();
// The Botanist's glass names the first markers.
bool sense_grows_names();
void sense_ground_toggle();
void sense_grows_toggle();
void sense_ground_off();
void sense_grows_off();
bool sense_any_on();
// 0.7 while a sense is on.
float sense_walk_factor();
// -6 energy points a game hour while a sense is on.
float sense_energy_cost();
// The fade toward the senses and the tonemap's saturation and exposure under it; real seconds.
void sense_fade_tick(float dt);
// Reach in metres by tier and light.
float sense_ground_range();
float sense_grows_range();

// Called by the HUD frame every frame; each draws only while its sense is on.
void reading_ground_hud();
void looking_grows_hud();
void glow_sign(float x, float y, float radius, float strength, float alpha);
void glow_animal(float x, float y, float radius, float alpha);
void glow_grows(float x, float y, float radius, int group, float alpha);
// 0 food, 1 materials, 2 wood; -1 for an inactive thing or another kind.
int grows_marker_group(const Thing* t);
// Three floats.
const float* grows_group_colour(int group);
const char* grows_group_name(int group);
