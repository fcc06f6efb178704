// Render targets over the framebuffer and texture operations.
#include "render3d/gpu/target.h"

#include <cstdio>

#include "render3d/gpu/gpu.h"

// Creates, binds and frees offscreen framebuffers together with their textures. In target_new the
// framebuffer is bound before anything is attached, since the attach calls name no framebuffer,
// and 0 is bound last so that later drawing does not land in the new target. Creating the textures
// leaves the last one bound on the active texture unit, replacing what was there.
Target* target_new(int w, int h, int internal_format, int format, int type, int with_depth, int filter) {
    Target* t = new Target();
    t->w = w;
    t->h = h;
    t->fbo = (uint32_t)gpu_fb_new();
    gpu_fb_bind((int)t->fbo);
    t->color = (uint32_t)tex_render_new(w, h, internal_format, format, type, filter);
    gpu_fb_attach(0, (int)t->color);
    if (with_depth) {
        t->depth = (uint32_t)tex_render_new(w, h, (int)GL_DEPTH_COMPONENT32F, (int)GL_DEPTH_COMPONENT, (int)GL_FLOAT,
                                            (int)GL_NEAREST);
        gpu_fb_attach_depth((int)t->depth);
    }
    // Completeness is queried only under OpenGL; other backends skip the check.
    if (gpu_is_gl()) {
        int status = gpu_fb_status();
        if (status != (int)GL_FRAMEBUFFER_COMPLETE) printf("r3d: framebuffer incomplete %d (%dx%d)\n", status, w, h);
    }
    gpu_fb_bind(0);
    return t;
}

void target_bind(const Target* target) {
    if (!target) return;
    gpu_fb_bind((int)target->fbo);
    gpu_viewport(0, 0, target->w, target->h);
}

void target_free(const Target* target) {
    if (!target) return;
    gpu_fb_free((int)target->fbo);
    gpu_tex_free((int)target->color);
    // The record is zeroed on creation, so 0 here means no depth texture was made.
    if (target->depth) gpu_tex_free((int)target->depth);
}

void gpu_tex_bind_2d(uint32_t program, const char* sampler_name, int unit, int texture) {
    gpu_tex_bind(program, sampler_name, unit, 1, texture);
}

void tex_bind(uint32_t program, const char* name, int unit, int kind, int id) {
    gpu_tex_bind(program, name, unit, kind, id);
}
