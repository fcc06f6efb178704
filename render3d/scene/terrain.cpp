#include "render3d/scene/terrain.h"

// No height field is built yet: the ground is flat at 0.
float terrain_height_bilinear(float, float) { return 0.0f; }
