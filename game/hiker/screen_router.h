// The screen router: the current screen, or the HUD, over the rendered frame.
#pragma once

// The current screen: 0 title, 1 play, 2 pause, 3 settings, 4 and 5 end of trip, 8 creator,
// 11 viewfinder, ...
extern int screen_id;
// The screen that opened the settings (0 or 2) and the creator (0 before a trip, 2 from the pause).
extern int settings_return_screen;
extern int creator_return_screen;

void screen_router();
