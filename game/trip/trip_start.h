// Trip start and screen switches: the play screen's entry, the cursor mode and the first-day
// checklist.
#pragma once

// The 8 first-day task bits (trip key "done"); cleared by the day rollover.
extern int first_day_checklist;

// Sets bit i, on day 1 only.
void first_day_mark(int i);
// The world step's checklist update (day 1 only), then the daily tasks.
void first_day_update();
// Screen 1, the hiker under control, the cursor for mouse look when "look_always" is on.
void play_screen_enter();
// The cursor mode of the current screen.
void cursor_mode_refresh();
