#include "game/hiker/hiker.h"

#include <cstdio>

HikerState hiker_state = {};
int hiker_exists = 0;
std::string hiker_name;

// No hiker model is built yet, so there is no hiker.
int hiker_init(float, float, int, float) {
    printf("hiker: no skinned model (run tools/blender/hiker_poly_build)\n");
    return 0;
}
