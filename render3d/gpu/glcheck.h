// The GL checker (R3D_GLCHECK in developer mode) beyond the error checks of gpu.h, and screen read-back.
#pragma once
#include <cstdint>

// Under GL gl_check_error(tag): prints "gl error <code> at <tag>" and returns the code; 0 under Vulkan.
int gpu_gl_error(const char* tag);
// The same, only with the checker on.
int gpu_gl_error_checked(const char* tag);
// What a sampler will read, compared with texture id's shadow row; each message once.
void gpu_tex_bind_check(uint32_t program, const char* name, int unit, int id);
// The w x h pixels at the lower left of the back buffer as 8-bit RGB, rows packed, the bottom row first.
// dst holds w x h x 3 bytes.
void gpu_read_pixels(int w, int h, void* dst);
// Forgets the checker's decision and the texts printed so far (tests switch the checker per case).
void gpu_glcheck_reset();
