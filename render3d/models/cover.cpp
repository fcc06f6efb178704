#include "render3d/models/cover.h"

// Nothing is placed yet.
void cover_plant() {}
