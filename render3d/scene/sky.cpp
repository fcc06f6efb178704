#include "render3d/scene/sky.h"

// No sky is drawn yet; the rotation is kept for when it is.
float sky_rotation = 0.0f;

void sky_rotation_set(float angle) { sky_rotation = angle; }
