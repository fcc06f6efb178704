#include "render3d/scene/r3d.h"

#include <cstdio>

#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "runtime/devswitch.h"

// The scene renderer is not in the build yet: the context is made on the game window, the
// steps have nothing to build and a frame draws nothing.
int r3d_debug = 0;

extern SDL_Window* gl_game_window_sdl;

int r3d_context_create(int width, int height, const char* title) {
    r3d_debug = r3d_dev_has("R3D_DEBUG");
    // The GPU layer draws on the window layer's game window.
    if (!gl_game_window_sdl) gl_game_window_sdl = window_handle();
    gpu_backend_choose();
    if (!gpu_context_create(width, height, title)) {
        printf("r3d: no OpenGL context\n");
        return 0;
    }
    prof_init();
    return 1;
}

int r3d_init_step(int) { return 1; }
int r3d_init_step_count() { return 8; }
void r3d_frame(float) {
    prof_frame_record();
    prof_frame_begin();
    prof_collect();
}
