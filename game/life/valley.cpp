/*
 * Makes town_point a second name for town_pos, not a copy.
 */
#include "game/life/valley.h"

TownPos& town_point = town_pos;
