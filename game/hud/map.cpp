#include "game/hud/map.h"

// No explored cells are kept yet.
int map_explored_share() { return 0; }
