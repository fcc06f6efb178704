#include "render3d/scene/r3d.h"

#include <cstdio>

#include "runtime/devswitch.h"

// The scene renderer is not in the build yet: no context is made, the steps have nothing to
// build and a frame draws nothing.
int r3d_debug = 0;

int r3d_context_create(int, int, const char*) {
    r3d_debug = r3d_dev_has("R3D_DEBUG");
    printf("r3d: no OpenGL context\n");
    return 0;
}

int r3d_init_step(int) { return 1; }
int r3d_init_step_count() { return 8; }
void r3d_frame(float) {}
