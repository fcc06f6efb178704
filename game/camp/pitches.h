// The twelve pitches round the fire ring: who camps where, their tents and stash crates, and the tent
// colours.
#pragma once

struct Actor;
struct Thing;

constexpr int CAMP_PITCHES = 12;
constexpr int TENT_COLOURS = 8;

struct CampPitch {
    Thing* tent;   // made the first time the pitch is used
    Thing* crate;  // made with the tent
    int pid;       // -1 free, 0 the local hiker, else a party player id
    int colour;    // last tint applied, 0..7
    int tent_collider, crate_collider;  // -1 until first pitched
};
struct CampPitches {
    CampPitch slot[CAMP_PITCHES];
    int own;   // the local hiker's pitch
    int made;  // the table exists
};
extern CampPitches camp_pitches;

struct TentColour {
    const char* name;
    float swatch[3];
    float tint[3];  // linear, on the tent fly
};
extern TentColour tent_colours[TENT_COLOURS];

void camp_tent_colours_init();
void camp_pitches_init();
int camp_pitch_find(int pid);
int camp_pitch_of(int pid);
// Refuses any pitch outside 0..11.
void camp_pitch_assign(int pid, int pitch);
void camp_pitch_free(int pid);
void camp_pitches_rebuild();
// Puts up a pitch's tent and crate; true when a collider was added or moved.
bool pitch_tent_and_crate(int pitch);
void strike_tent_and_crate(int pitch);
Thing* camp_own_tent();
bool camp_tent_standing(int pitch);
int camp_own_pitch();
bool camp_is_own_pitch_thing(const Thing* t);
int camp_pitch_colour(int pitch);
void camp_tent_tint(int pitch);
void camp_tents_retint();
void actor_tint_fly(Actor* a, int colour);
const char* camp_pitch_name(int pitch);
const char* tent_colour_name(int index);
int tent_colour_clamp(int index);
// The "Tent colour" picker row; a new pick re-tints the own tent at once.
int tent_colour_row(int x, int y, int current);
