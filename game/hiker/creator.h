// The character creator: the hiker's name and look before a trip, or from the pause menu.
#pragma once

// Draws the creator; 1 when "Start the trip" was pressed.
int creator_screen();
// min(820 px, W - 48 px, W/2 - 24 px).
int creator_panel_width();
int creator_side_width();
// The rows from y; returns the y one step below the last row.
int creator_rows(int x, int y, int w, int row_h, int step);
// "Surprise me": up to 40 seeds of lane 0 until one gives the current body.
void look_randomize();
// The R3D_CUSTOM_LOG line, written when it changed.
void creator_log();
// The hiker's name is kept to this many bytes.
constexpr int HIKER_NAME_MAX = 12;
