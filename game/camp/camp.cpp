/*
 * Holds the camp's starting state; three names are references, so writing a cabin, tarp or hide
 * flag under either name changes the same int.
 */
#include "game/camp/camp.h"

#include <cmath>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "render3d/models/placement.h"

FireState fire_state = {0, 0.0f};
int cabin_unlocked = 0;
int& far_cabin_open = cabin_unlocked;
int& tarp_raised = tarp_up;
int& tarp_pitched = hide_pitched;
int tarp_up = 0;
int hide_pitched = 0;
int bearbox_collider = -1;
Campsite campsite = {0.0f, 0.0f, 0.0f};
int bear_box_fish = 0;
int stat_wood = 0;
float safe_spot_x = 0.0f, safe_spot_z = 0.0f;
