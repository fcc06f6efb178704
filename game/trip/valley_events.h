// Valley events: the rut, the spawning run, a bear on the campground, a fire ban, a week of rain.
#pragma once

struct ValleyEvent {
    int cur;   // 0..4, -1 none ("ev_cur")
    int left;  // days the event still runs ("ev_left")
    int next;  // days to the next roll ("ev_next")
    int seen;  // bit k once event k has run ("ev_seen")
};
extern ValleyEvent valley_event;

// The daily step.
void valley_event_roll();
// 0.5 while the rut runs at a rut hour, else 1; times the survey's wariness terms.
float rut_wariness_term();
// False during the fire ban or under a survey's fire-ban rule.
bool fires_allowed();
