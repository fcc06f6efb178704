#include "render3d/models/rocks.h"

// Nothing is placed yet.
void boulders_place() {}
void stones_place() {}
