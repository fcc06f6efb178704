// Frame pacing: the frame-rate cap, the dynamic-resolution controller and the frame-rate overlay.
#pragma once
#include <cstdint>
#include <string>

// The controller's state, kept for the run.
struct DynRes {
    float factor;  // 0 not yet set (counts as 1.0); multiplied onto rscale
    uint64_t prev_us;
    float avg;  // seconds, 0 none yet
    int cooldown, settle;
    int slow, fast;
    int watch;
    float avg_at_down;
    float useless, useless_avg;
};
extern DynRes dynres;
// Deadline of the previous capped frame in microseconds, 0 none.
extern uint64_t frame_cap_deadline;
// While non-zero the pacing reads this instead of the clock and does not sleep (tests).
extern uint64_t pacing_fake_us;

// Resizes the scene targets when the controller's size changed; nothing before the renderer is ready.
void dynres_tick();
void dynres_step();
// Waits until the next frame is due; the result is a time callers ignore.
float frame_cap_wait();
// Measures and draws the frame-rate line in the top-right corner while the "fps" setting is on: its
// top at top, or 12 px (of a 1080-line window) down when top is negative; rect, when given, receives
// the line's x, y, w and h (w 0 when nothing was drawn).
void fps_overlay(int top = -1, int* rect = nullptr);
// "58 fps  17.2 ms  1600x900" from whole frames a second and tenths of a millisecond.
std::string fps_overlay_text(int fps, int tenths_ms, int w, int h);

float scene_scale();
int scene_width();
int scene_height();
float dynres_min_scale();
int dynres_target_fps(int n);
int fps_cap_value(int n);
