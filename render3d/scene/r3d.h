// The renderer's context, its start-up steps and the frame.
#pragma once

// Renderer debug flag (R3D_DEBUG).
extern int r3d_debug;

// Makes the GPU context on the existing game window at that client size; 1, or 0 after
// printing "r3d: no OpenGL context".
int r3d_context_create(int width, int height, const char* title);
// Start-up step 0..7; 1 done, 0 failed. Other numbers do nothing and return 1.
int r3d_init_step(int step);
int r3d_init_step_count();
// One frame at scene time t seconds into the back buffer, not presented.
void r3d_frame(float t);
