// The use key and Things: which one is in reach, what the HUD says about it, how long the key is held
// and what using it does.
#pragma once
#include <string>

struct Thing;

// The nearest active Thing within max(reach, 3 m), the tree proxy aside; the earlier one on a tie.
Thing* usable_thing();
float thing_hold_seconds(const Thing* t);
std::string thing_hold_label(const Thing* t);
std::string thing_display_name(const Thing* t);
// "<owner>'s snare" and so on, for an object another party member placed.
std::string thing_owner_label(const Thing* t);
// The item a Thing gives, -1 when none.
int thing_yield_item(const Thing* t);
bool thing_yield_full(const Thing* t);
// A height within reach of the hiker's: y - hiker y in [-1.2, 0.5].
bool thing_height_ok(float y);
// The HUD's use line.
std::string thing_prompt(const Thing* t);
// Branches, bushes, the stump and plants of the world, side-job crates, the lost hiker and trees.
bool thing_needs_claim(const Thing* t);
void thing_use_claimed(Thing* t);
void thing_use(Thing* t);

// The drinking prompt, or "".
std::string water_prompt();
