// Valley events: the rut, the spawning run, a bear on the campground, a fire ban and a week of rain;
// at most one at a time, rolled each morning.
#pragma once
#include <string>

struct Val;

struct ValleyEvent {
    int cur;   // 0..4, -1 none ("ev_cur")
    int left;  // days the event still runs ("ev_left")
    int next;  // days to the next roll ("ev_next")
    int seen;  // bit k once event k has run ("ev_seen")
};
extern ValleyEvent valley_event;

// The daily step.
void valley_event_roll();
// Days event k runs; draws from the shared random state except for the fire ban.
int valley_event_days(int k);
// "<name> - N days left", empty when none runs.
std::string valley_event_text();
// The theme's icon cell of kind k; above 3 "rain".
int valley_event_icon(int k);
// 0.5 while the rut runs at a rut hour, else 1; times the survey's wariness terms.
float rut_wariness_term();
// 0.5 while the spawning run runs, else 1; times the survey's bite terms.
float spawning_bite_term();
void valley_event_save(Val& obj);
void valley_event_load(const Val& obj);

// Empty above 4.
const char* valley_event_name(int k);
const char* valley_event_announcement(int k);
bool valley_event_in_season(int k);
// 1 when kind k may start in the season of the clock's day, else 0.
int valley_event_fits_season(int kind);
bool valley_event_is(int k);
// False during the fire ban or under a survey's fire-ban rule.
bool fires_allowed();
bool bear_about();
void valley_events_reset();
