// The screen router: the current screen, or the HUD, over the rendered frame.
#pragma once

// The current screen: 0 title menu, 1 playing with the HUD, 2 pause, 3 settings, ...
extern int screen_id;

void screen_router();
