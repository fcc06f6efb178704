// The HDR sky and its rotation.
#pragma once

// Sky rotation in radians.
extern float sky_rotation;
void sky_rotation_set(float angle);
