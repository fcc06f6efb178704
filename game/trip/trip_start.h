// Trip start and screen switches: the play screen's entry, the cursor mode and the first-day
// checklist.
#pragma once
#include <string>

// The 8 first-day task bits (trip key "done"); cleared by the day rollover.
extern int first_day_checklist;

// Sets bit i, on day 1 only.
void first_day_mark(int i);
// Bit n of today's done bits: the first-day checklist on day 1, else the daily tasks' done flags.
int day_task_done(int n);
// Today's task count: 8 on day 1, else 3 once the day's tasks are rolled, else 0.
int tasks_today_count();
// The world step's checklist update (day 1 only), then the daily tasks.
void first_day_update();
// Task i of the first-day checklist with its progress on day 1; daily_task_text(i) on other days.
std::string first_day_task_text(int i);
// Screen 1, the hiker under control, the cursor for mouse look when "look_always" is on.
void play_screen_enter();
// The cursor mode of the current screen.
void cursor_mode_refresh();
// A new trip on the current map and arc.
void trip_start();
// Chooses the arc and map for a new trip, then starts it.
void trip_start_next_arc();
void trip_start_main_story();
// The survey a new trip after the signed ledger runs: the lowest 1..398 without a trophy, else 399.
int trip_next_survey();
// Its map: "tavrin" for surveys 1 and 2, then the registered maps in turn.
std::string trip_survey_map(int n);
// Resets the trip and opens the character creator.
void trip_restart();
// Continues the saved trip; false when there is none that can be read.
bool trip_resume();
