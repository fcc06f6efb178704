// The world step and the frame time.
#pragma once

// 1 while R3D_FIXEDDT fixes the frame time.
extern int frame_dt_fixed;

// This frame's time in seconds: measured and clamped to 0.004..0.05, or 1088/65536 when fixed.
float frame_dt();
// Runs the world for a frame of dt real seconds.
void world_step_fixed(float dt);
