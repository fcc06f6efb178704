// The game's per-frame input and simulation: screen changes, hiker control, the use key, the action
// keys, the aim and the world step.
#pragma once

// This frame's dt, stored first thing each frame.
extern float frame_time;
// The camera is in the hand and the Photograph key (or the pad's right trigger) is held.
extern int camera_ready;
// The pack screen's page: 0 Items, 1 Craft, 2 Photos, 3 Gear.
extern int pack_page;

void game_input(float dt);
// The Photograph action in play.
void shutter_press();
void pack_open(int page);
// The ordinary switch to a screen from play: focus and fade start over, the cursor shows, a click.
void menu_open(int screen);
// Leaves the Settings screen and applies what changed.
void graphics_apply();
// Esc or the pad's Start went down this frame; off the play screen the pad's B as well.
bool back_edge(int screen);
// The camera is in the hand and Photograph (or the pad's right trigger) is held; read by the pose.
extern int camera_ready;
