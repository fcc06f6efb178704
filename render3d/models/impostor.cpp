#include "render3d/models/impostor.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/scatter.h"

int atlas_dump = 0;
int atlas_dump_count = 0;
int impostor_bake_flower = 0;

void impostor_view_matrices(const Impostor* imp, float ymin, int view, float* view16, float* proj16) {
    const float r = imp->radius, h = imp->height;
    const float mid = ymin + h / 2;
    const float a = 2.0f * 3.14159265f * (float)view / (float)(imp->tiles > 0 ? imp->tiles : 1);
    Vec3 eye{sinf(a) * 4 * r, mid + 0.5f * r, -cosf(a) * 4 * r};
    Vec3 target{0, mid, 0};
    Vec3 up{0, 1, 0};
    Mat4 v, p;
    mat4_look_at(&v, &eye, &target, &up);
    mat4_ortho(&p, -r, r, -h / 2, h / 2, 0.1f, 9 * r);
    for (int i = 0; i < 16; i++) view16[i] = v.m[i], proj16[i] = p.m[i];
}

static void bake_dump(const Impostor* imp, int w, int h) {
    atlas_dump_count++;
    const std::string stem = "build/atlas_" + std::to_string(atlas_dump_count);
    ppm_alpha_as_grey = true;
    tex_write_ppm(imp->albedo, w, h, (stem + "_alpha.ppm").c_str());
    ppm_alpha_as_grey = false;
    tex_write_ppm(imp->albedo, w, h, (stem + "_color.ppm").c_str());
}

BakeTarget impostor_target_open(const int* textures, int n, int w, int h) {
    BakeTarget t{gpu_fb_new(), gpu_rb_new()};
    gpu_fb_bind(t.fb);
    for (int i = 0; i < n; i++) gpu_fb_attach(i, textures[i]);
    gpu_rb_storage(t.rb, (int)GL_DEPTH_COMPONENT24, w, h, 0);
    gpu_fb_attach_depth_rb(t.rb);
    gpu_fb_draw_buffers(n);
    gpu_viewport(0, 0, w, h);
    gpu_clear_color(0, 0, 0, 0);
    gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    gpu_cull(0);
    gpu_blend(0);
    return t;
}

void impostor_target_close(BakeTarget t) {
    gpu_fb_bind(gpu_default_fb());
    gpu_fb_free(t.fb);
    gpu_rb_free(t.rb);
}

Impostor* impostor_bake(Model* model, int n, int w, int h) {
    Impostor* imp = new Impostor();
    imp->tiles = n;
    imp->radius = model->radius * (66847.0f / 65536.0f);
    imp->height = model->height;
    const int W = n * w;
    imp->albedo = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    imp->normal = tex_render_new(W, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_LINEAR);
    const int atlases[2] = {imp->albedo, imp->normal};
    const BakeTarget bt = impostor_target_open(atlases, 2, W, h);
    for (Prim* p : model->prims) mesh_bind_instances(p->mesh, ident_instance_buf);
    const uint32_t prog = foliage_progs[impostor_bake_flower ? FP_FLOWER_BAKE : FP_BAKE];
    gpu_use_program(prog);
    const int u_view = gpu_uniform_location(prog, "u_view"), u_proj = gpu_uniform_location(prog, "u_proj");
    const int u_wind = gpu_uniform_location(prog, "u_wind"), u_flutter = gpu_uniform_location(prog, "u_flutter");
    float view[16], proj[16];
    for (int i = 0; i < n; i++) {
        impostor_view_matrices(imp, model->ymin, i, view, proj);
        gpu_uniform_mat4(u_view, view);
        gpu_uniform_mat4(u_proj, proj);
        gpu_uniform1f(u_wind, 0);
        gpu_uniform1f(u_flutter, 0);
        gpu_viewport(i * w, 0, w, h);
        for (Prim* p : model->prims) {
            gpu_tex_bind(prog, "u_diff", 0, 1, p->diff);
            gpu_tex_bind(prog, "u_arm", 2, 1, p->arm);
            gpu_draw_instanced(p->mesh, 1);
        }
    }
    impostor_target_close(bt);
    for (int id : {imp->albedo, imp->normal}) {
        gpu_bind_texture(1, (uint32_t)id);
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
        gpu_tex_mipmaps(1);
    }
    if (gpu_is_gl()) gpu_check("impostor bake");
    if (atlas_dump) bake_dump(imp, W, h);
    return imp;
}
