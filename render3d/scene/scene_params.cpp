/*
 * Holds the scene-wide shading values as globals and copies their current values into a lit
 * program's uniforms, so a changed value reaches a program only at the next apply.
 */
#include "render3d/scene/scene_params.h"

#include "render3d/gpu/gpu.h"
#include "render3d/scene/r3d.h"
#include "runtime/devswitch.h"

static DevFlag no_cloud = {"R3D_NOCLOUD", -1, 0};

float reflection_clip_y = -2147483648.0f;
float fog_density = 0.0f;
float fog_height_falloff = 0.0f;
float fog_base = 0.0f;
float fog_inscatter = 0.02f;
float fog_desat = 1.35f;
Vec3 ground_alb = {0.30f, 0.34f, 0.14f};
Vec3 ground_alb_hi = {0.289f, 0.28f, 0.26f};
float ground_hi_y = 480.0f;
float ground_hi_w = 150.0f;
float cloud_shadow = 0.5f;

// The upload call takes a location but no program, so the program must already be the one in use.
static void set1(uint32_t p, const char* name, float v) { gpu_uniform1f(gpu_uniform_location(p, name), v); }
static void set3(uint32_t p, const char* name, const Vec3& v) {
    gpu_uniform3f(gpu_uniform_location(p, name), v.x, v.y, v.z);
}

void scene_uniforms_apply(uint32_t program) {
    set1(program, "u_clip_y", reflection_clip_y);
    // Uniforms persist in a program, so a caller wanting another scale must set it after this
    // call.
    set1(program, "u_spec_scale", 1.0f);
    set1(program, "u_fog_density", fog_density);
    set1(program, "u_fog_height_falloff", fog_height_falloff);
    set1(program, "u_fog_base", fog_base);
    set1(program, "u_fog_inscatter", fog_inscatter);
    set1(program, "u_fog_desat", fog_desat);
    set3(program, "u_ground_alb", ground_alb);
    set3(program, "u_ground_alb_hi", ground_alb_hi);
    set1(program, "u_ground_hi_y", ground_hi_y);
    set1(program, "u_ground_hi_w", ground_hi_w);
    // The switch zeroes only the uploaded strength; cloud_shadow itself keeps its value.
    set1(program, "u_cloud_shadow", r3d_dev_flag(&no_cloud) ? 0.0f : cloud_shadow);
    set1(program, "u_time", scene_time);
}
