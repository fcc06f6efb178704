#include "game/hiker/hiker.h"

#include <cmath>
#include <cstdio>

#include "render3d/scene/terrain_height.h"

HikerState hiker_state = {};
int hiker_exists = 0;
int can_run = 1;
std::string hiker_name;
int pad_sneak_toggle = 0;

// No hiker model is built yet, so there is no hiker.
int hiker_init(float, float, int, float) {
    printf("hiker: no skinned model (run tools/blender/hiker_poly_build)\n");
    return 0;
}

// Only the position and heading: there is no movement, seat or camera state yet to clear.
void hiker_place(float x, float z, float yaw) {
    hiker_state.x = x;
    hiker_state.z = z;
    hiker_state.y = terrain_height(x, z);
    hiker_state.yaw = yaw;
}

// The body has no collision test yet: no spot is found.
int body_safe_spot(float, float, float, float) { return 0; }

float angle_wrap(float a) {
    const float pi = 3.14159265358979f;
    if (!std::isfinite(a)) return 0.0f;
    a = std::fmod(a + pi, 2.0f * pi);
    if (a < 0.0f) a += 2.0f * pi;
    return a - pi;
}
