// Hiker movement: the player's input turned into one step of walking, running, sneaking, jumping,
// stepping, swimming and diving.
#pragma once

// The pad's sneak toggle (the left-stick click in play flips it).
extern int pad_sneak_toggle;

// Reads the bound actions, the first pad and the mouse and makes one movement step.
int hiker_input(float dt);
// One movement step: strafe and forward in -1..1 (right and ahead positive), run, jump (a press this
// frame; the dive key while swimming), look_dx and look_dy (radians added to the camera's yaw and
// pitch), dt in seconds. Returns the camera update's result.
int hiker_move(float strafe, float forward, int run, int jump, float look_dx, float look_dy, float dt);
// The highest step up the hiker takes, metres above the feet.
constexpr float HK_STEP = 0.55f;
// 1 when the standing height k ahead is more than a step up, or the ground 0.6 m ahead rises too much.
int hiker_step_too_steep(float k, float fx, float fz);
int water_enter(float x, float z);
void water_leave();
void swim_update(float u, float v, int dive, float dt);
// 0..1: how straight the hiker swims away from the map's island centre.
float swim_current_factor();
float water_depth_at(float x, float z);
// Whether a phase that went from old to new passed b, counting one wrap.
int phase_crossed(float old_phase, float new_phase, float b);
