#include "render3d/scene/ground.h"

#include <cstdio>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "runtime/devswitch.h"

const GroundTexFile ground_tex_files[GROUND_TEX_N] = {
    {"aerial_grass_rock_diff_2k.png", true},  {"aerial_grass_rock_nor_gl_2k.png", false},
    {"aerial_grass_rock_arm_2k.png", false},  {"grass_path_2_diff_2k.png", true},
    {"grass_path_2_nor_gl_2k.png", false},    {"grass_path_2_arm_2k.png", false},
    {"gray_rocks_diff_2k.png", true},         {"gray_rocks_nor_gl_2k.png", false},
    {"gray_rocks_arm_2k.png", false},         {"snow_02_diff_2k.png", true},
    {"snow_02_nor_gl_2k.png", false},         {"snow_02_arm_2k.png", false},
    {"aerial_grass_rock_disp_2k.png", false}, {"cliff_side_diff_2k.png", true},
    {"cliff_side_nor_gl_2k.png", false},
};

uint32_t ground_tex[GROUND_TEX_N] = {};

void ground_materials_free() {
    for (uint32_t& t : ground_tex) {
        if (t) gpu_tex_free((int)t);
        t = 0;
    }
}

void ground_materials_load() {
    // A second load replaces the textures instead of leaking them.
    ground_materials_free();
    for (int k = 0; k < GROUND_TEX_N; ++k) {
        std::string path = shader_asset_root + "/textures/" + ground_tex_files[k].file;
        int id = tex_from_png(path.c_str(), ground_tex_files[k].srgb);
        if (id > 0) {
            // tex_from_png leaves the texture bound as the 2D texture.
            gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
            gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_REPEAT);
        }
        ground_tex[k] = id > 0 ? (uint32_t)id : 0;
    }
    if (r3d_dev_has("R3D_TEXDBG"))
        for (int k = 0; k < GROUND_TEX_N; ++k) printf("ter_tex[%d] = %u\n", k, ground_tex[k]);
}
