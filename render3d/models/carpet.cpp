/*
 * Scatters cards over a square tile, draws them from straight above into a texture and makes that
 * texture repeat. carpet_bake tries the bake cache first and runs carpet_draw only on a miss;
 * carpet_draw takes its instance data from carpet_instances. The generator's state is the global
 * carpet_seed, which carpet_instances restarts on each call, so equal n and tile give an equal
 * layout, as reuse by cache key requires.
 */
#include "render3d/models/carpet.h"

#include <cmath>
#include <cstdio>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/scatter.h"
#include "runtime/hash.h"

// Where the bake's generator starts.
static const uint32_t carpet_seed_start = 977;
uint32_t carpet_seed = carpet_seed_start;
const float carpet_card_lean = 61604.0f / 65536.0f;

// A linear congruential step modulo 2^31 that returns bits 8 to 23 of the new state. From 977 the
// state becomes 97615414, whose bits give 53630 / 65536, about 0.818.
float carpet_rand() {
    uint32_t s = carpet_seed * 1103515245u + 12345u;
    s &= 0x7fffffffu;
    carpet_seed = s;
    return (float)((s >> 8) & 0xffffu) / 65536.0f;
}

std::vector<float> carpet_instances(int n, float tile) {
    if (n < 0) n = 0;
    const float half = tile / 2;
    carpet_seed = carpet_seed_start;
    std::vector<float> out;
    out.reserve((size_t)n * 9 * INST_FLOATS);
    for (int i = 0; i < n; i++) {
        // The order of these five draws fixes the layout: swapping or adding one changes every
        // card that follows.
        const float x = carpet_rand() * tile - half;
        const float z = carpet_rand() * tile - half;
        const float scale = 1.5f + carpet_rand();
        const float yaw = carpet_rand() * 6.28318531f;
        const float v = carpet_rand();
        // A card that crosses an edge is completed by its copy on the opposite side: with tile 4,
        // one at x = 1.9 is also drawn at x = -2.1.
        for (int j = 0; j < 3; j++)
            for (int k = -1; k <= 1; k++)
                out.insert(out.end(), {x + (float)k * tile, 0.0f, z + (float)(j - 1) * tile, scale, sinf(yaw),
                                       cosf(yaw), v, 0.0f});
    }
    return out;
}

std::string carpet_cache_key(const std::vector<std::string>& card_keys, int n, float tile, int size) {
    // The scatter and camera constants are not in the key, so changing them without changing this
    // text would load bakes made the old way.
    std::string text = "carpet 1\n";
    for (const std::string& k : card_keys) {
        if (k.empty()) return "";
        text += k + "\n";
    }
    char line[96];
    // %a writes the floats exactly, so tiles that differ only in the last bit get different keys.
    snprintf(line, sizeof line, "%d %a %d %a %u\n", n, (double)tile, size, (double)carpet_card_lean,
             (unsigned)carpet_seed_start);
    return sha256_hex(text + line);
}

// The bake itself: the cards drawn into a new size x size RGBA8 texture, level 0 only.
static int carpet_draw(const std::vector<Layer*>& layers, int n, float tile, int size) {
    const int tex = tex_render_new(size, size, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    const BakeTarget bt = impostor_target_open(&tex, 1, size, size);

    const float half = tile / 2;
    const std::vector<float> inst = carpet_instances(n, tile);
    const int count = n > 0 ? n * 9 : 0;
    const uint32_t buf = gpu_buffer_new();
    gpu_buffer_data(buf, (int64_t)inst.size() * 4, inst.data(), 0);

    // Up is -z because the view runs along -y, to which a y up vector would be parallel.
    Vec3 eye{0, 6, 0}, target{0, 0, 0}, up{0, 0, -1};
    Mat4 view, proj;
    mat4_look_at(&view, &eye, &target, &up);
    // The box spans exactly one tile, so opposite edges of the texture meet when it repeats.
    mat4_ortho(&proj, -half, half, -half, half, 0.1f, 12.0f);
    const uint32_t prog = foliage_progs[FP_CARD_BAKE];
    gpu_use_program(prog);
    gpu_uniform_mat4(gpu_uniform_location(prog, "u_view"), view.m);
    gpu_uniform_mat4(gpu_uniform_location(prog, "u_proj"), proj.m);
    gpu_uniform1f(gpu_uniform_location(prog, "u_wind"), 0);
    gpu_uniform1f(gpu_uniform_location(prog, "u_flutter"), 0);
    gpu_uniform1f(gpu_uniform_location(prog, "u_time"), 0);
    gpu_uniform1f(gpu_uniform_location(prog, "u_card_lean"), carpet_card_lean);
    gpu_uniform1f(gpu_uniform_location(prog, "u_px_rad"), 0.0f);  // every card in the bake
    for (Layer* l : layers) {
        if (!l || !l->atlas || !l->model || count == 0) continue;
        gpu_uniform1f(gpu_uniform_location(prog, "u_card_w"), 2 * l->atlas->radius);
        gpu_uniform1f(gpu_uniform_location(prog, "u_card_h"), l->atlas->height);
        gpu_tex_bind(prog, "u_diff", 0, 1, l->atlas->albedo);
        gpu_tex_bind(prog, "u_arm", 2, 1, l->atlas->normal);
        for (Prim* p : l->model->prims) {
            mesh_bind_instances(p->mesh, buf);
            gpu_draw_instanced(p->mesh, count);
        }
    }
    // The layers' meshes read their own instance buffers again.
    for (Layer* l : layers)
        if (l && l->model)
            for (Prim* p : l->model->prims) mesh_bind_instances(p->mesh, l->buf);

    impostor_target_close(bt);
    // Freed only now that no layer mesh reads instances from it.
    gpu_buffer_free(buf);
    return tex;
}

int carpet_bake(const std::vector<Layer*>& layers, int n, float tile, int size, const std::string& key) {
    int tex = impostor_cache_texture_load(key, size, size);
    const bool baked = tex == 0;
    if (baked) tex = carpet_draw(layers, n, tile, size);
    gpu_bind_texture(1, (uint32_t)tex);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_T, (int)GL_REPEAT);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
    gpu_tex_paramf(1, (int)GL_TEXTURE_MAX_ANISOTROPY_EXT, tex_aniso_level);
    // Both paths supply level 0 only, so the smaller levels are built here, after a load as well.
    gpu_tex_mipmaps(1);
    if (baked) impostor_cache_texture_save(key, tex, size, size);
    if (gpu_is_gl()) gl_check_error("carpet bake");
    return tex;
}
