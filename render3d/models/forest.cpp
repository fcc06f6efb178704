#include "render3d/models/forest.h"

// Nothing is placed yet.
void forest_plant() {}
