// The compass points, the compass strip and the radar disc.
#include "game/hud/hud.h"

// No compass points yet.
void map_points() {}
void compass_strip_draw() {}
void compass_target_arrow() {}
