// The screen router: the current screen, or the HUD, drawn as the 2D overlay over the rendered
// frame, each screen's result turned into screen changes, saves and quitting; and the two menu
// cameras.
#pragma once

// The current screen: 0 title, 1 play with the HUD, 2 pause, 3 settings, 4 and 5 end of trip,
// 6 pack, 7 vendor, 8 hiker creation, 9 map, 10 journal, 11 viewfinder, 13 house, 14 survey
// summary, 15 stash or crate, 16 party over, 17 roster, 18 host, 19 join.
extern int screen_id;
// The screen that opened the settings (0 or 2) and the creator (0 before a trip, 2 from the pause).
extern int settings_return_screen;
extern int creator_return_screen;
// The photo save request: -1 none, else the frame is saved at the end of this frame.
extern int photo_save_request;
// Advanced by the title camera; only grows.
extern float title_orbit_angle;

void screen_router();
// The slow orbit round the fire ring under the title and end screens.
void title_camera(float dt);
// The stage of the creator and of the host and join screens.
void creator_camera();
// The interface click, the saved-trip summary refreshed, the title with reset and the cursor shown.
void title_return();
// Back or confirm on a creator opened from the pause menu: the look saved and applied, then back.
void creator_close_to_return();
// The window was closed: the trip is saved as the pause menu's Quit saves it, unless no trip is
// under way (title, creator before a trip, party screens) or this game is a party guest. False when
// the save failed for the first time: the player is back in play with the reason, and the window
// stays open.
bool trip_save_on_close();
// The save on the way out of a trip: true when saved; a failed one (it said so) takes the player
// back to play and returns false, once: the next leave goes without it.
bool leave_saved();
