#include "render3d/scene/sun.h"

// The arc is only recorded; the sun stays overhead until the sky computes it.
SunState sun_state = {{0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0};

void sun_path_setup(float rot0, float hour0, float path_angle) {
    sun_state.rot0 = rot0;
    sun_state.hour0 = hour0;
    sun_state.path = path_angle;
    sun_state.on = 1;
}
