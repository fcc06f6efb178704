// The Settings screen (screen 3): Video, Audio, Controls and Game tabs over the settings variables,
// the "Restart needed" dialog and the HDR calibration page in the panel's place.
#pragma once

extern int settings_tab;  // 0 Video, 1 Audio, 2 Controls, 3 Game
extern int settings_restart_pending, settings_restart_declined;
extern int hdr_calibration_is_open;
extern int hdr_calibration_step;

// Draws the screen; 1 when it is to be left (the caller leaves).
int settings_screen_draw();
void settings_snapshot_clear();
// The footer hint for the current state.
const char* settings_footer_hint();
void hdr_calibration_open();
void settings_subpage_close();
// 1 when "Done" was pressed on the last step.
int hdr_calibration();
const char* hdr_step_name(int step);
// The instruction under the step's title while the picture is in HDR.
const char* hdr_step_help(int step);
void hdr_step_reset();
