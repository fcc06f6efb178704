/*
 * Loads an equirectangular sky, takes the key light's direction and colour from its sun texel,
 * turns sky and sun about the vertical axis, and draws the sky behind the scene. A load puts the
 * rotation back to zero before it builds the image-based light, so an angle is set after loading.
 * The stored sine and cosine reach programs through sky_rot_uniform, and the sky draw expects the
 * scene's depth in the target already.
 */
#include "render3d/scene/sky.h"

#include <cmath>
#include <cstdio>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/r3d.h"

int sky_tex = 0;
int sky_w = 0, sky_h = 0;
int sky_sun_x = 0, sky_sun_y = 0;
float sky_sun_irr[3] = {0, 0, 0};
float sky_clip = 20.0f;
Vec3 sun_dir_photo = {0, 1, 0};
Vec3 sun_dir = {0, 1, 0};
Vec3 sun_color = {0, 0, 0};
Mesh* sky_mesh = nullptr;
float sky_rot = 0, sky_rot_sin = 0, sky_rot_cos = 1;
float sky_relight = 0;
std::string sky_file;

namespace {
constexpr float PI = 3.14159265358979f;
long long q16(float v) { return (long long)((double)v * 65536.0); }
}  // namespace

// Phi runs from -pi to pi across the image, so u = 0.75, v = 0.5 gives +x.
void sky_dir_from_uv(Vec3* out, float u, float v) {
    float phi = (u - 0.5f) * 2.0f * PI, theta = v * PI;
    out->x = sinf(theta) * sinf(phi);
    out->y = cosf(theta);
    out->z = -sinf(theta) * cosf(phi);
}

int sky_hdri_load(const char* path) {
    int tex = tex_from_hdr(path);
    // Nothing is replaced until the new image has been read, so a failed load keeps the old sky
    // and its sun.
    if (!tex) return 0;
    if (sky_tex) gpu_tex_free(sky_tex);
    sky_tex = tex;
    sky_file = path;
    sky_w = img_w;
    sky_h = img_h;
    sky_sun_x = hdr_peak_x;
    sky_sun_y = hdr_peak_y;
    for (int c = 0; c < 3; ++c) sky_sun_irr[c] = hdr_sun[c];
    // The texel's centre, (x + 0.5) / width: x = 0 of 4 gives 1/8, not the left edge.
    sky_dir_from_uv(&sun_dir_photo, (2.0f * (float)sky_sun_x + 1.0f) / (2.0f * (float)sky_w),
                    (2.0f * (float)sky_sun_y + 1.0f) / (2.0f * (float)sky_h));
    sun_dir = sun_dir_photo;
    // The light is built unturned: the rotation reads 0 after a load, whatever was stored before, so
    // that the rotation set later rebuilds it at its angle.
    sky_rotation_store(0.0f);
    sun_color = {sky_sun_irr[0] * 2.3f, sky_sun_irr[1] * 2.3f, sky_sun_irr[2] * 2.3f};
    printf("sun irradiance: %lld %lld %lld (Q16.16) clip %lld\n", q16(sky_sun_irr[0]), q16(sky_sun_irr[1]),
           q16(sky_sun_irr[2]), q16(sky_clip));
    printf("sky: %dx%d sun at texel %d,%d\n", sky_w, sky_h, sky_sun_x, sky_sun_y);
    if (!sky_mesh) sky_mesh = mesh_fullscreen_new();
    sky_precompute();
    return 1;
}

void sky_rotation_store(float angle) {
    sky_rot = angle;
    sky_rot_sin = sinf(angle);
    sky_rot_cos = cosf(angle);
}

void sky_rotation_set(float angle) {
    sky_rotation_store(angle);
    const Vec3 p = sun_dir_photo;
    // Each turn starts from the photographed direction, so repeated calls gather no rounding
    // error. A quarter turn takes (0, 0, -1) to (1, 0, 0).
    sun_dir = {sky_rot_cos * p.x - sky_rot_sin * p.z, p.y, sky_rot_sin * p.x + sky_rot_cos * p.z};
    if (!(ibl_valid && ibl_rot == angle)) sky_precompute();
}

void sky_rot_uniform(uint32_t program) {
    gpu_uniform2f(gpu_uniform_location(program, "u_sky_rot"), sky_rot_sin, sky_rot_cos);
}

void sky_draw() {
    if (!sky_tex || !r3d_sky_program || !sky_mesh) {
        // The early exit sets the same depth state as a full draw, so callers can count on it
        // either way.
        gpu_depth_write(1);
        gpu_depth_func((int)GL_LESS);
        return;
    }
    gpu_depth_func((int)GL_LEQUAL);
    gpu_depth_write(0);
    gpu_cull(0);
    gpu_use_program(r3d_sky_program);
    const uint32_t p = r3d_sky_program;
    gpu_tex_bind(p, "u_sky", 0, 1, sky_tex);
    sky_rot_uniform(p);
    light_uniforms_apply(p);
    gpu_uniform_mat4(gpu_uniform_location(p, "u_inv_vp"), camera_matrices.inv_vp_jittered.m);
    // 0.95 as 16.16; the saturation below is 1.35.
    gpu_uniform1f(gpu_uniform_location(p, "u_sky_gain"), 62259.0f / 65536.0f);
    gpu_uniform1f(gpu_uniform_location(p, "u_sky_relight"), sky_relight);
    gpu_uniform1f(gpu_uniform_location(p, "u_sky_sat"), 88474.0f / 65536.0f);
    gpu_uniform1f(gpu_uniform_location(p, "u_time"), scene_time);
    gpu_draw(sky_mesh);
    gpu_depth_write(1);
    gpu_depth_func((int)GL_LESS);
}
