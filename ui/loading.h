// The loading screen: one drawn and presented frame per step of long work on the main thread, with
// the backdrop, a dark band, the step's text and a progress bar, and a log line per step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LoadingState {
    int total;   // steps of the current run, 1 at start
    int done;    // the step index, counting from 0
    int active;  // between loading_begin and loading_end
    uint64_t begin_us, step_us;
    std::string text;  // the current step, empty between steps
    bool has_text;
    int shot_step;  // R3D_LOADSHOT, -1 none
    int backdrop;   // texture id, 0 none; freed by loading_end
    bool drawing;   // the overlay was ready when loading began
    bool splash_closed;
};
extern LoadingState loading_state;
// The titles of the current run's steps, in the order they began.
extern std::vector<std::string> loading_titles;

// Starts a run of total steps; true when frames will be drawn.
int loading_begin(int total);
// Ends the previous step and shows the next title with the bar at the steps done.
void loading_step(const char* title);
// Ends the last step, logs the total and shows "Getting ready" with a full bar.
void loading_end();
void loading_step_log();
void loading_draw(const char* text, int step, int total);
