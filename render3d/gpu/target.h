// Render targets: an offscreen framebuffer with one colour texture and an optional 32-bit float depth
// texture of the same size.
#pragma once
#include <cstdint>

struct Target {
    uint32_t fbo;    // framebuffer id
    uint32_t color;  // colour texture id
    uint32_t depth;  // depth texture id, 0 without depth
    int32_t w, h;
};

// A new target (delete it when done, after target_free); the colour texture has the given internal
// format, pixel format and type and filter in both directions. The default framebuffer is bound
// afterwards. An incomplete target prints "r3d: framebuffer incomplete <status> (<w>x<h>)" and is
// returned all the same.
Target* target_new(int w, int h, int internal_format, int format, int type, int with_depth, int filter);
// Draws into the target from now on, the viewport covering it.
void target_bind(const Target* target);
// Frees the framebuffer and textures (nothing for null); the record and its ids stay.
void target_free(const Target* target);
// gpu_tex_bind with the kind 2D.
void gpu_tex_bind_2d(uint32_t program, const char* sampler_name, int unit, int texture);
void tex_bind(uint32_t program, const char* name, int unit, int kind, int id);
