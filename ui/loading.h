// The loading screen.
#pragma once
#include <string>
#include <vector>

struct LoadingState {
    int total;   // steps of the current run
    int done;    // steps begun
    int active;  // between loading_begin and loading_end
};
extern LoadingState loading_state;
// The titles of the current run's steps, in the order they began.
extern std::vector<std::string> loading_titles;

// Starts a run of total steps; true when frames will be drawn.
int loading_begin(int total);
// Ends the previous step and shows the next title.
void loading_step(const char* title);
void loading_end();
