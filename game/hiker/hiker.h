// The player's hiker.
#pragma once
#include <string>

struct Actor;

struct HikerState {
    float x, y, z, yaw;
    int control;    // the player steers the hiker
    int walk_mode;  // 1 when the frame runs the game input, 0 in developer free flight
    Actor* actor;   // null until the hiker's model exists
    float water_ref;    // reference water level
    int swimming, diving;
    float dive_depth;
    float water_under;  // the water level under the hiker
    // Movement, seat and swim state read by the needs and the world step.
    float speed;        // ground speed, m/s
    float move_blend, run_blend;
    float vy;           // vertical speed while jumping
    int jumping;
    int jumped;         // a jump started since the last needs step
    int sitting;
    int sit_kind;       // 0 on a seat, 1 on the ground
    float swim_effort;  // 0..1, rises while stroking
    float moved;        // metres moved in the last movement step
    float safe_x, safe_z;  // result of the last body_safe_spot
};
extern HikerState hiker_state;
// Set by the needs step: the hiker may run and jump.
extern int can_run;
// Whether hiker_init made the hiker.
extern int hiker_exists;
// The hiker's name, "Sam" by default.
extern std::string hiker_name;
// The pad's sneak toggle: the left-stick click flips it; cleared when the pad goes away.
extern int pad_sneak_toggle;

// Creates the hiker at the start point; 1, or 0 (with a log line) when no skinned model exists.
int hiker_init(float x, float z, int yaw_degrees, float water_level);
// Puts the hiker at x, z on the ground facing yaw (radians).
void hiker_place(float x, float z, float yaw);
// A clear spot for the body at or near (x, z), left in safe_x, safe_z; 0 when none.
int body_safe_spot(float x, float z, float y, float max_depth);
// An angle in [-pi, pi].
float angle_wrap(float a);
