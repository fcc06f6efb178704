// The world step: the frame time, the fixed order in which the world advances, the clock with its
// day rollover, and the autosave timer.
#pragma once
#include <string>

// The clock of the trip (trip keys "day", "hours", "moon").
extern int clock_day;     // 1 the first day
extern float clock_hour;  // 0 <= hour < 24; a trip starts at 8
extern float moon_phase;  // 0 <= phase < 1, 0.5 full
extern float time_rate;   // game seconds per real second

// 1 while R3D_FIXEDDT fixes the frame time (read at the first frame_dt).
extern int frame_dt_fixed;
// The host's fixed-step accumulator, seconds.
extern float world_step_acc;
// Seconds counted toward the next autosave; every trip save sets it back to 0.
extern float autosave_elapsed;

// This frame's time: 1088/65536 s when fixed or on the first frame, else the measured time clamped
// to 262/65536 .. 3277/65536 s.
float frame_dt();
// A host in hosting or guest role runs fixed 1/60 s steps (at most 5, the rest dropped); everyone
// else one step of dt.
void world_step_fixed(float dt);
// One world step of dt real seconds, on the screens where the world runs.
void world_step(float dt);
// Moves the clock; the game hours of the step.
float time_advance(float dt);
// Starts the next day: the daily hooks, once each, in their order.
void day_rollover();
// Sets the clock forward to a wake hour after a night or a rescue. The day rolls over only when
// getting there passes midnight: after midnight the day has rolled already. 1 when it rolled.
int clock_wake_at(float hour);
// "HH:MM".
std::string clock_text();
// After 20:00 or before 06:00.
bool is_night();

bool autosave_due(float dt);
// Saves when due, counting only time on the play screen.
void autosave_tick(float dt);
// The R3D_AUTOSAVE value in seconds (negative counts as 0), read once.
int autosave_env_seconds();
// R3D_AUTOSAVE when non-zero, else 300, 900 or 1800 s for the setting 1, 2, 3, else 0.
float autosave_interval();
void autosave_reset();

// The time rate times the current rest multiplier.
float time_rate_now();
// The fire's burn for a step of game hours; out with a toast when the fuel runs out.
void fire_burn(float hours);
// frame_count frames as seconds: x 1088/65536 with the fixed frame time, else x 1092/65536.
float frame_count_seconds();
// The screen gate of the world step: solo on 1 and 11; the further screens of a party.
bool world_runs_under_screen();
bool world_runs_in_party_under_screen();

// What feeding the camp fire with some wood does: 1 lit and no wood, 5 lit and wood, 2 fire ban,
// 0 too little wood, 4 lights, 3 too wet to light.
int fire_action_code(int wood);
// Wood the code takes: 3 to light, 1 to feed.
int fire_action_wood(int code);
void fire_action_apply(int code);
