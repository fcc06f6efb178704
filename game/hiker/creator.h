// The character creator: the hiker's name and look before a trip or from the pause menu.
#pragma once

// Draws the creator; non-zero when the player confirmed.
int creator_screen();
// The panel's width in window pixels, for the stage camera.
int creator_panel_width();
