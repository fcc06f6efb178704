// Flat ground for the grass tests: a 4 x 4 height field at height 0 with the normal straight up, bound
// as the terrain's height texture.
#pragma once
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/terrain_field.h"

inline void flat_ground_set() {
    terrain_height_tex = (uint32_t)tex_render_new(4, 4, (int)GL_RGBA32F, (int)GL_RGBA, (int)GL_FLOAT, (int)GL_NEAREST);
    std::vector<float> flat(4 * 4 * 4, 0.0f);
    for (int i = 0; i < 16; ++i) flat[i * 4 + 2] = 1.0f;
    gpu_tex_upload((int)GL_RGBA32F, 4, 4, (int)GL_RGBA, (int)GL_FLOAT, flat.data());
}
