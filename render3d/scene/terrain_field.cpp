#include "render3d/scene/terrain_field.h"

#include <cstdio>
#include <cstdlib>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_params.h"

uint32_t terrain_height_tex = 0;

static Mesh* fullscreen_mesh = nullptr;
// The field this module allocated; a field set from elsewhere is never freed here.
static float* field_owned = nullptr;

namespace {
constexpr GLenum GL_R32F = 0x822E;

void gl_active_texture(GLenum unit) {
    using Fn = void (*)(GLenum);
    if (Fn f = reinterpret_cast<Fn>(gl_fn[GLF_glActiveTexture])) f(unit);
}

void gl_get_tex_image(GLenum target, GLint level, GLenum format, GLenum type, void* out) {
    using Fn = void (*)(GLenum, GLint, GLenum, GLenum, void*);
    if (Fn f = reinterpret_cast<Fn>(gl_fn[GLF_glGetTexImage])) f(target, level, format, type, out);
}

GLuint render_texture(GLenum ifmt, GLenum fmt) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)ifmt, TERRAIN_N, TERRAIN_N, 0, fmt, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void uniform1f(uint32_t p, const char* name, float v) { gpu_uniform1f(gpu_uniform_location(p, name), v); }
void uniform2f(uint32_t p, const char* name, float a, float b) {
    gpu_uniform2f(gpu_uniform_location(p, name), a, b);
}
void uniform4f(uint32_t p, const char* name, float a, float b, float c, float d) {
    gpu_uniform4f(gpu_uniform_location(p, name), a, b, c, d);
}
void sampler(uint32_t p, const char* name, int unit, GLuint tex) {
    gl_active_texture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, tex);
    gpu_uniform1i(gpu_uniform_location(p, name), unit);
}
}  // namespace

TerrainShape terrain_shape_current() {
    TerrainShape s;
    s.half = terrain_frame.half;
    s.origin_x = terrain_frame.origin_x;
    s.origin_z = terrain_frame.origin_z;
    s.zoza_level = terrain_zoza.level;
    s.zoza_cx = terrain_zoza.cx;
    s.zoza_cz = terrain_zoza.cz;
    s.zoza_ex = terrain_zoza.ex;
    s.zoza_ez = terrain_zoza.ez;
    s.zoza_carve = terrain_zoza.carve;
    s.sea_level = terrain_water_level();
    s.isle_cx = terrain_isle.cx;
    s.isle_cz = terrain_isle.cz;
    s.coast_margin = terrain_isle.margin;
    s.coast_fall = terrain_isle.fall;
    s.isle_mode = terrain_isle.mode;
    return s;
}

void terrain_field_release() {
    if (terrain_height_tex) {
        GLuint t = terrain_height_tex;
        glDeleteTextures(1, &t);
        terrain_height_tex = 0;
    }
    if (field_owned && height_field == field_owned) height_field = nullptr;
    std::free(field_owned);
    field_owned = nullptr;
    terrain_texel_scale = 0.0f;
}

void terrain_generate() {
    if (!gpu_is_gl()) {
        std::printf("r3d: terrain generate needs an OpenGL context\n");
        return;
    }
    // A second build without a release replaces the previous field instead of leaking it.
    terrain_field_release();
    if (!fullscreen_mesh) fullscreen_mesh = mesh_fullscreen_new();
    const float half = (float)terrain_frame.half;

    uint32_t gen = program_build("fullscreen.vert", "heightgen.frag", dem_tex ? "#define DEM\n" : "");
    GLuint heights = render_texture(GL_R32F, GL_RED);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    gpu_fb_cur = (int)fb;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, heights, 0);
    glViewport(0, 0, TERRAIN_N, TERRAIN_N);
    gpu_depth_test(0);
    gpu_blend(0);
    gpu_scissor_off();

    gpu_use_program(gen);
    uniform1f(gen, "u_half", half);
    if (dem_tex) {
        TerrainShape s = terrain_shape_current();
        sampler(gen, "u_dem", 0, dem_tex);
        uniform1f(gen, "u_dem_min", dem_range.min);
        uniform1f(gen, "u_dem_max", dem_range.max);
        uniform1f(gen, "u_dem_base", dem_range.base);
        uniform2f(gen, "u_origin", s.origin_x, s.origin_z);
        uniform4f(gen, "u_zoza", s.zoza_cx, s.zoza_cz, s.zoza_ex, s.zoza_ez);
        uniform1f(gen, "u_zoza_level", s.zoza_level);
        uniform1f(gen, "u_zoza_carve", s.zoza_carve ? 1.0f : 0.0f);
        uniform1f(gen, "u_sea_level", s.sea_level);
        uniform4f(gen, "u_isle", s.isle_cx, s.isle_cz, s.coast_margin, s.coast_fall);
        uniform1f(gen, "u_isle_mode", (float)s.isle_mode);
        uniform1f(gen, "u_dem_blur", 0.0f);
    }
    gpu_draw(fullscreen_mesh);

    terrain_height_tex = render_texture(GL_RGBA32F, GL_RGBA);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, terrain_height_tex, 0);
    uint32_t nrm = program_build("fullscreen.vert", "ternormal.frag", "");
    gpu_use_program(nrm);
    sampler(nrm, "u_src", 0, heights);
    uniform1f(nrm, "u_half", half);
    gpu_draw(fullscreen_mesh);
    gpu_program_free(nrm);
    glDeleteTextures(1, &heights);

    field_owned = (float*)std::malloc(sizeof(float) * (size_t)TERRAIN_N * TERRAIN_N);
    height_field = field_owned;
    gl_active_texture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, terrain_height_tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_get_tex_image(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, height_field);

    glBindFramebuffer(GL_FRAMEBUFFER, gl_back_fb());
    gpu_fb_cur = (int)gl_back_fb();
    // Passes drawn into the window next expect its viewport.
    glViewport(0, 0, gl_width(), gl_height());
    glDeleteFramebuffers(1, &fb);
    gpu_program_free(gen);
    terrain_texel_scale = 0.0f;
    gl_check_error("terrain generate");
}

void terrain_height_uniforms_apply(uint32_t program) {
    sampler(program, "u_ts_height", 5, terrain_height_tex);
    uniform1f(program, "u_ts_half", (float)terrain_frame.half);
    uniform2f(program, "u_ts_origin", terrain_frame.origin_x, terrain_frame.origin_z);
}
