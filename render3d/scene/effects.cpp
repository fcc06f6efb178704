/*
 * Draws full-screen passes that turn the scene's colour and depth into light, blur, occlusion and
 * glow. They share the post targets and the texture name post_source: volumetric light is added
 * straight into post_scene, while depth of field writes its own target and points post_source at
 * it, so bloom, called later in the frame, starts from the blurred picture. A pass whose scene
 * target or shader program is missing returns before it changes any GPU state. Small bloom levels
 * can go through one compute dispatch instead of draws, and the way back up then starts at the
 * level that dispatch begins with.
 */
#include "render3d/scene/effects.h"

#include <algorithm>
#include <string>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/target.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sky.h"
#include "runtime/devswitch.h"

static DevFlag no_vol = {"R3D_NOVOL", -1, 0}, no_contact = {"R3D_NOCONTACT", -1, 0};

// These helpers look the name up in p, but the upload itself takes only a location, so p has to be
// the program in use by then.
static void set1(uint32_t p, const char* name, float v) { gpu_uniform1f(gpu_uniform_location(p, name), v); }
static void set2(uint32_t p, const char* name, float x, float y) {
    gpu_uniform2f(gpu_uniform_location(p, name), x, y);
}
static void set3(uint32_t p, const char* name, const Vec3& v) {
    gpu_uniform3f(gpu_uniform_location(p, name), v.x, v.y, v.z);
}
static void setm(uint32_t p, const char* name, const Mat4& m) { gpu_uniform_mat4(gpu_uniform_location(p, name), m.m); }
// Takes the size of the texture being sampled, not of the target drawn into: a 960 x 540 source
// gives 1/960 and 1/540.
static void texel_of(uint32_t p, const Target* t) { set2(p, "u_texel", 1.0f / (float)t->w, 1.0f / (float)t->h); }

// Full-screen passes: no depth test, no blending.
static void fullscreen_state() {
    gpu_depth_test(0);
    gpu_blend(0);
}

// Source plus destination, both unscaled. Each pass that calls this turns blending off after its
// last draw, or the next pass would add to its target instead of replacing it.
static void additive_on() {
    gpu_blend(1);
    gpu_blend_func((int)GL_ONE, (int)GL_ONE);
}

// Needs both programs up front, since light left in post_vol without the second draw would never
// reach the scene.
void volumetric_pass() {
    if (vol_steps <= 0.0f || r3d_dev_flag(&no_vol)) return;
    uint32_t p = post_prog.volumetric, up = post_prog.bloom_up;
    if (!post_scene || !p || !up) return;
    fullscreen_state();
    target_bind(post_vol);
    gpu_use_program(p);
    gpu_tex_bind(p, "u_depth", 0, 1, (int)post_scene->depth);
    shadow_uniforms_apply(p);
    light_uniforms_apply(p);
    sky_rot_uniform(p);
    scene_uniforms_apply(p);
    setm(p, "u_inv_vp", camera_matrices.inv_vp_jittered);
    set3(p, "u_cam_pos", camera_state.position);
    set3(p, "u_sun_dir", sun_dir);
    set3(p, "u_sun_color", sun_color);
    set1(p, "u_vol_steps", vol_steps);
    set1(p, "u_vol_density", vol_density);
    set1(p, "u_vol_falloff", vol_falloff);
    set1(p, "u_vol_far", vol_far);
    set1(p, "u_vol_g", vol_g);
    set1(p, "u_vol_mist", vol_mist);
    set1(p, "u_vol_mist_h", vol_mist_h);
    gpu_draw(post_fullscreen);

    // The half-size light, filtered up and added onto the resolved scene.
    target_bind(post_scene);
    // Blending starts only here: the draw into post_vol has to replace last frame's light, this
    // one has to keep the scene beneath it.
    additive_on();
    gpu_use_program(up);
    gpu_tex_bind(up, "u_src", 0, 1, (int)post_vol->color);
    texel_of(up, post_vol);
    set1(up, "u_radius", 1.0f);
    gpu_draw(post_fullscreen);
    gpu_blend(0);
}

void dof_pass() {
    if (post_aperture == 0.0f) return;
    uint32_t p = post_prog.dof;
    if (!post_scene || !p) return;
    fullscreen_state();
    target_bind(post_dof);
    gpu_use_program(p);
    gpu_tex_bind(p, "u_src", 0, 1, (int)post_source);
    gpu_tex_bind(p, "u_depth", 1, 1, (int)post_scene->depth);
    setm(p, "u_inv_proj", camera_matrices.inv_proj);
    set2(p, "u_texel", 1.0f / (float)post_w, 1.0f / (float)post_h);
    set1(p, "u_focus", post_focus);
    set1(p, "u_aperture", post_aperture);
    set1(p, "u_max_coc", post_max_coc);
    gpu_draw(post_fullscreen);
    // The pass samples post_source while drawing into post_dof, so post_source must be set anew
    // each frame, as r3d_frame does; a second call without that would read the texture it writes.
    post_source = post_dof->color;
}

// Both program variants take the same inputs and share the blur, so the choice between them
// changes nothing else here.
void ssao_pass() {
    uint32_t p = post_gi_on() ? post_prog.ssgi : post_prog.ssgi_ao, blur = post_prog.ssao_blur;
    if (!post_scene || !p || !blur) return;
    fullscreen_state();
    target_bind(post_ao_raw);
    gpu_use_program(p);
    gpu_tex_bind(p, "u_depth", 0, 1, (int)post_scene->depth);
    gpu_tex_bind(p, "u_prev_color", 1, 1, (int)post_prev->color);
    // Wraps to 0..63, so the sequence repeats every 64 frames: frame 130 sends 2.
    set1(p, "u_frame", (float)(post_frame % 64));
    setm(p, "u_inv_proj", camera_matrices.inv_proj);
    setm(p, "u_proj", camera_matrices.proj);
    set2(p, "u_texel", 1.0f / (float)post_w, 1.0f / (float)post_h);
    set1(p, "u_radius", post_ao_radius);
    set1(p, "u_intensity", post_gi_intensity);
    set1(p, "u_contact", r3d_dev_flag(&no_contact) ? 0.0f : post_contact);
    gpu_draw(post_fullscreen);

    target_bind(post_ao);
    gpu_use_program(blur);
    gpu_tex_bind(blur, "u_ao", 0, 1, (int)post_ao_raw->color);
    gpu_tex_bind(blur, "u_depth", 1, 1, (int)post_scene->depth);
    texel_of(blur, post_ao_raw);
    gpu_draw(post_fullscreen);
}

// The small end of the chain in one compute work group (OpenGL 4.3): each level there would cost a
// pass of its own, and a pass of a few texels costs about as much as a large one. The group keeps
// the levels it makes in shared memory, as many texels as bloom_tail_texels holds.
static uint32_t bloom_tail_prog = 0;
// A failed attempt is remembered as well, so the shader is not built again every frame.
static int bloom_tail_tried = 0, bloom_tail_texels = 0;
constexpr GLenum kMaxComputeShared = 0x8262;  // GL_MAX_COMPUTE_SHARED_MEMORY_SIZE

static bool bloom_tail_ready() {
    if (bloom_tail_tried) return bloom_tail_prog != 0;
    bloom_tail_tried = 1;
    if (!gl_compute_ready()) return false;
    GLint bytes = 0;
    glGetIntegerv(kMaxComputeShared, &bytes);
    // Eight bytes a texel, capped: 16384 bytes hold 2048 texels, 32768 or more hold 4096.
    bloom_tail_texels = std::min(bytes / 8, 4096);
    if (bloom_tail_texels < 64) return false;
    // GLSL wants the version line first. The capacity is compiled in, so the shader's store and
    // the fit test in bloom_merged_first use the same number.
    const std::string cs = "#version 430 core\n" + shader_global_defines + "#define BLOOM_SHARED " +
                           std::to_string(bloom_tail_texels) + "\n" + shader_load("bloom_tail.comp");
    bloom_tail_prog = gl_compute_build(cs.c_str());
    return bloom_tail_prog != 0;
}

// The first level the work group makes: the largest run of levels up to the last that fits its
// store, leaving level 0 (the threshold) to its pass; 0 when the chain runs pass by pass.
int bloom_merged_first() {
    // Walks up from the smallest level. With room for 4096 texels and levels of 30x16, 60x33 and
    // 120x67, 480 + 1980 fits and 8040 more does not, so the result is 4.
    if (!gpu_is_gl() || post_by_pass() || !bloom_tail_ready()) return 0;
    int first = 6, texels = 0;
    while (first > 1) {
        const Target* t = post_bloom[first - 1];
        if (texels + t->w * t->h > bloom_tail_texels) break;
        texels += t->w * t->h;
        first--;
    }
    // A first of 5 would merge a single level and 6 none, so both fall back to passes.
    return first < 5 ? first : 0;
}

static void bloom_tail_run(int first) {
    uint32_t p = bloom_tail_prog;
    gpu_use_program(p);
    gpu_tex_bind(p, "u_src", 0, 1, (int)post_bloom[first - 1]->color);
    // Entry 0 is the bloom source and entry i + 1 is level i. Offsets are texel positions in the
    // shared store: with first 4 and a 60x33 level 4, level 4 starts at 0 and level 5 at 1980.
    float size[14] = {(float)post_source_w, (float)post_source_h}, offset[7] = {};
    int at = 0;
    for (int i = 0; i < 6; ++i) {
        size[2 * i + 2] = (float)post_bloom[i]->w;
        size[2 * i + 3] = (float)post_bloom[i]->h;
        offset[i + 1] = (float)at;
        if (i >= first) at += post_bloom[i]->w * post_bloom[i]->h;
    }
    glUniform2fv(gpu_uniform_location(p, "u_sizes"), 7, size);
    gpu_uniform1fv(gpu_uniform_location(p, "u_offsets"), 7, offset);
    gpu_uniform1i(gpu_uniform_location(p, "u_first"), first);
    for (int i = first; i < 6; ++i) gl_image_bind((uint32_t)(i - first), post_bloom[i]->color, (int)GL_RGBA16F);
    gl_compute_dispatch(1, 1, 1);
    // All barrier bits: the upward passes sample these levels as textures, and image writes are
    // not ordered before such reads without it.
    gl_compute_barrier(0xFFFFFFFFu);
}

void bloom_pass() {
    uint32_t down = post_prog.bloom_down, up = post_prog.bloom_up;
    if (!post_scene || !down || !up) return;
    fullscreen_state();
    const int first = bloom_merged_first();
    const int made = first ? first : 6;  // levels the passes make on the way down
    gpu_use_program(down);
    for (int i = 0; i < made; ++i) {
        target_bind(post_bloom[i]);
        if (i == 0) {
            gpu_tex_bind(down, "u_src", 0, 1, (int)post_source);
            set2(down, "u_texel", 1.0f / (float)post_source_w, 1.0f / (float)post_source_h);
        } else {
            gpu_tex_bind(down, "u_src", 0, 1, (int)post_bloom[i - 1]->color);
            texel_of(down, post_bloom[i - 1]);
        }
        // Only level 0 cuts at a brightness, about 1.2; later levels are made from what it let
        // through.
        set1(down, "u_threshold", i == 0 ? 78643 / 65536.0f : -1.0f);
        gpu_draw(post_fullscreen);
    }
    if (first) bloom_tail_run(first);
    gpu_use_program(up);
    additive_on();
    // Goes from small to large because each level must hold its own sum before it is added to the
    // next. With first 4 the draws begin at 4 into 3, so the work group has to leave the share of
    // level 5 in level 4.
    for (int i = first ? first : 5; i >= 1; --i) {
        target_bind(post_bloom[i - 1]);
        gpu_tex_bind(up, "u_src", 0, 1, (int)post_bloom[i]->color);
        texel_of(up, post_bloom[i]);
        set1(up, "u_radius", 1.0f);
        gpu_draw(post_fullscreen);
    }
    gpu_blend(0);
}
