#include "render3d/models/foliage_tint.h"

// Nothing is placed yet.
void foliage_season_tint() {}
