#include "render3d/scene/ibl.h"

#include <cstdio>
#include <string>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/impostor.h"
#include "render3d/scene/sky.h"
#include "runtime/files.h"
#include "runtime/hash.h"

int ibl_irradiance = 0;
int ibl_prefilter = 0;
int ibl_brdf = 0;
int ibl_size = 512;
int ibl_valid = 0;
float ibl_rot = 0;
uint32_t ibl_programs[3] = {0, 0, 0};
int ibl_held = 0;
int ibl_builds = 0;

Vec3 ibl_scale = {1, 1, 1};
Vec3 sun_color_base = {0, 0, 0};
Vec3 moon_dir = {0, 1, 0};
float sky_moon_phase = 0.5f;
float sky_moon_illum = 1.0f;
float sky_haze = 0;
float sky_daylight = 1.0f;
Vec3 fire_pos = {0, -1000, 0};
Vec3 fire_color = {0, 0, 0};
Vec3 hand_pos = {0, -1000, 0};
Vec3 hand_dir = {0, 0, -1};
Vec3 hand_color = {0, 0, 0};
float hand_cone = -2.0f;
float hand_reach = 12.0f;

namespace {
bool programs_built = false;
// The sky clipped at the clip level with its own mip chain: the precompute reads it so that the
// sun, which the key light carries, does not bleed into the blurred levels through the mips.
// At most kSourceW wide: the maps are at most that wide, and the sky is read at the matching level.
constexpr int kSourceW = 1024;
int ibl_source = 0;
int ibl_source_of = 0;  // the sky texture it was made from
int ibl_source_w = 0;
// The source's own program, one read of the sky: the software rasteriser makes code for each program
// and texture format it meets, and the maps' heavy programs then meet the source's format alone.
uint32_t ibl_source_program = 0;
// The copy is freed after each precompute; made again for the same sky, it takes the clip level
// of its first making, so that every precompute reads the same copy.
int ibl_source_freed_of = 0;
float ibl_source_clip = 0.0f;
// A build asked for while held: the rotation it was asked at.
int ibl_pending = 0;
float ibl_pending_rot = 0.0f;

void set3(uint32_t program, const char* name, const Vec3& v) {
    gpu_uniform3f(gpu_uniform_location(program, name), v.x, v.y, v.z);
}
void set1(uint32_t program, const char* name, float v) { gpu_uniform1f(gpu_uniform_location(program, name), v); }

void ibl_source_make() {
    if (ibl_source) gpu_tex_free(ibl_source);
    int w = sky_w, h = sky_h;
    float lod = 0.0f;
    while (w > kSourceW && h > 1) {
        w /= 2;
        h /= 2;
        lod += 1.0f;
    }
    ibl_source = tex_render_new(w, h, (int)GL_RGB16F, (int)GL_RGB, (int)GL_HALF_FLOAT, (int)GL_LINEAR);
    const float clip = sky_clip;
    if (ibl_source_freed_of == sky_tex) sky_clip = ibl_source_clip;
    ibl_source_clip = sky_clip;
    // Unturned, as the maps' passes turn the source.
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    gpu_fb_attach(0, ibl_source);
    gpu_viewport(0, 0, w, h);
    gpu_use_program(ibl_source_program);
    gpu_tex_bind(ibl_source_program, "u_sky", 0, 1, sky_tex);
    set1(ibl_source_program, "u_sun_clip", sky_clip);
    set1(ibl_source_program, "u_lod", lod);
    gpu_draw(sky_mesh);
    gpu_fb_bind(0);
    gpu_fb_free(fb);
    sky_clip = clip;
    ibl_source_of = sky_tex;
    ibl_source_w = w;
    gpu_bind_texture(1, (uint32_t)ibl_source);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
    gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
    gpu_tex_mipmaps(1);
}

}  // namespace

void ibl_render_pass(uint32_t program, int texture, int layer, int width, int height, float roughness) {
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    if (layer < 0) gpu_fb_attach(0, texture);
    else gpu_fb_attach_layer(0, texture, layer);
    gpu_viewport(0, 0, width, height);
    gpu_use_program(program);
    const bool source = ibl_source_of == sky_tex && ibl_source;
    gpu_tex_bind(program, "u_sky", 0, 1, source ? ibl_source : sky_tex);
    sky_rot_uniform(program);
    set1(program, "u_sun_clip", sky_clip);
    set1(program, "u_rough", roughness);
    set1(program, "u_sky_w", (float)(source ? ibl_source_w : sky_w));
    gpu_draw(sky_mesh);
    gpu_fb_bind(0);
    gpu_fb_free(fb);
}

namespace {

// The cache file of the maps built from this sky at this rotation, size and clip level by these shaders
// (the key adds the renderer and the shader tree); empty when the sky's file cannot be read.
std::string ibl_cache_key() {
    std::string bytes, file_sum;
    if (file_read_all(sky_file, &bytes)) {
        uint8_t d[32];
        sha256(bytes.data(), bytes.size(), d);
        file_sum = hex_encode(d, 32);
    }
    if (file_sum.empty()) return "";
    char what[256];
    snprintf(what, sizeof what, "sky light 1\n%s\n%a %a %d %d %d", file_sum.c_str(), (double)sky_rot, (double)sky_clip,
             ibl_size, sky_w, kSourceW);
    return "sky-" + impostor_cache_key_of(what);
}

constexpr int kIrrBytes = 128 * 64 * 6, kBrdfBytes = 256 * 256 * 4;
size_t ibl_prefilter_bytes() { return (size_t)ibl_size * (size_t)(ibl_size / 2) * 6 * 6; }

void ibl_irradiance_new() {
    ibl_irradiance = tex_render_new(128, 64, (int)GL_RGB16F, (int)GL_RGB, (int)GL_HALF_FLOAT, (int)GL_LINEAR);
    gpu_tex_param(1, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
}

void ibl_prefilter_new() {
    ibl_prefilter = gpu_tex_new();
    gpu_bind_texture(2, (uint32_t)ibl_prefilter);
    gpu_tex_upload_array((int)GL_RGB16F, ibl_size, ibl_size / 2, 6, (int)GL_RGB, (int)GL_HALF_FLOAT, nullptr);
    gpu_tex_param(2, (int)GL_TEXTURE_WRAP_S, (int)GL_REPEAT);
    gpu_tex_param(2, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_EDGE);
    gpu_tex_param(2, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(2, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR);
}

void ibl_brdf_new() {
    ibl_brdf = tex_render_new(256, 256, (int)GL_RG16F, (int)GL_RG, (int)GL_HALF_FLOAT, (int)GL_LINEAR);
}

// The three maps from the cache file of key, made as a build makes them; false when no valid file is kept.
bool ibl_cache_load(const std::string& key) {
    std::vector<uint8_t> b;
    if (!impostor_cache_data_load(key, ibl_size, ibl_size / 2, 6, 5, &b) ||
        b.size() != kIrrBytes + ibl_prefilter_bytes() + kBrdfBytes)
        return false;
    // Made as a build makes them, then filled: the same storage, without levels a build has not.
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 2);
    ibl_irradiance_new();
    gpu_tex_fill(1, (int)GL_RGB, (int)GL_HALF_FLOAT, b.data());
    ibl_prefilter_new();
    gpu_tex_fill(2, (int)GL_RGB, (int)GL_HALF_FLOAT, b.data() + kIrrBytes);
    ibl_brdf_new();
    gpu_tex_fill(1, (int)GL_RG, (int)GL_HALF_FLOAT, b.data() + kIrrBytes + ibl_prefilter_bytes());
    gpu_pixel_store((int)GL_UNPACK_ALIGNMENT, 4);
    return true;
}

// Keeps the maps just built under key: their texels read back exactly, as half floats.
void ibl_cache_save(const std::string& key) {
    std::vector<uint8_t> b(kIrrBytes + ibl_prefilter_bytes() + kBrdfBytes);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 2);
    gpu_bind_texture(1, (uint32_t)ibl_irradiance);
    gpu_tex_read(1, (int)GL_RGB, (int)GL_HALF_FLOAT, b.data());
    gpu_bind_texture(2, (uint32_t)ibl_prefilter);
    gpu_tex_read(2, (int)GL_RGB, (int)GL_HALF_FLOAT, b.data() + kIrrBytes);
    gpu_bind_texture(1, (uint32_t)ibl_brdf);
    gpu_tex_read(1, (int)GL_RG, (int)GL_HALF_FLOAT, b.data() + kIrrBytes + ibl_prefilter_bytes());
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    impostor_cache_data_save(key, ibl_size, ibl_size / 2, 6, 5, b);
    impostor_cache_trim("sky-", 4);
}

// The maps at the current rotation: from the cache when cached and a file is kept there, else drawn,
// and then kept when cached.
void ibl_build(bool cached) {
    // Built now at the current rotation: a request waiting for a drawn frame is met.
    ibl_pending = 0;
    gpu_depth_test(0);
    if (ibl_valid) {
        gpu_tex_free(ibl_irradiance);
        gpu_tex_free(ibl_prefilter);
        gpu_tex_free(ibl_brdf);
    }
    const std::string key = cached ? ibl_cache_key() : "";
    if (!key.empty() && ibl_cache_load(key)) {
        ibl_valid = 1;
        ibl_rot = sky_rot;
        gl_check_error("sky light from the cache");
        return;
    }
    ibl_builds += 1;
    if (!programs_built) {
        programs_built = true;
        ibl_programs[0] = program_build("fullscreen.vert", "ibl_irradiance.frag", "");
        ibl_programs[1] = program_build("fullscreen.vert", "ibl_prefilter.frag", "");
        ibl_programs[2] = program_build("fullscreen.vert", "ibl_brdf.frag", "");
        ibl_source_program = program_build("fullscreen.vert", "ibl_source.frag", "");
    }
    if (ibl_source_of != sky_tex) ibl_source_make();
    ibl_irradiance_new();
    ibl_render_pass(ibl_programs[0], ibl_irradiance, -1, 128, 64, 0.0f);

    ibl_prefilter_new();
    for (int i = 0; i < 6; ++i)
        ibl_render_pass(ibl_programs[1], ibl_prefilter, i, ibl_size, ibl_size / 2, (float)i / 5.0f);

    ibl_brdf_new();
    ibl_render_pass(ibl_programs[2], ibl_brdf, -1, 256, 256, 0.0f);

    // The clipped copy is read only by the passes above; a later precompute makes it again.
    if (ibl_source) gpu_tex_free(ibl_source);
    ibl_source_freed_of = ibl_source_of;
    ibl_source = 0;
    ibl_source_of = 0;

    ibl_valid = 1;
    ibl_rot = sky_rot;
    if (gpu_is_gl()) gl_check_error("sky precompute");
    if (!key.empty()) ibl_cache_save(key);
}

}  // namespace

void sky_precompute() {
    if (!sky_tex || !sky_mesh) return;
    // Held: the request stands for the maps, which the release builds once at this rotation.
    if (ibl_held) {
        ibl_pending = 1;
        ibl_pending_rot = sky_rot;
        ibl_valid = 1;
        ibl_rot = sky_rot;
        return;
    }
    ibl_build(false);
}

void ibl_hold_begin() { ibl_held = 1; }

// Builds the waiting request at the rotation it was asked at; the rotation stored since then is kept.
static void ibl_pending_build_now(bool cached) {
    if (!ibl_pending) return;
    ibl_pending = 0;
    const float rot = sky_rot, rs = sky_rot_sin, rc = sky_rot_cos;
    sky_rotation_store(ibl_pending_rot);
    if (sky_tex && sky_mesh) ibl_build(cached);
    sky_rot = rot;
    sky_rot_sin = rs;
    sky_rot_cos = rc;
}

void ibl_hold_end() {
    ibl_held = 0;
    ibl_pending_build_now(true);
}

void sky_precompute_deferred() {
    if (!sky_tex || !sky_mesh) return;
    ibl_pending = 1;
    ibl_pending_rot = sky_rot;
    ibl_valid = 1;
    ibl_rot = sky_rot;
}

void ibl_pending_build() {
    if (!ibl_held) ibl_pending_build_now(false);
}

void ibl_size_set(int width) {
    if (width < 64 || width == ibl_size) return;
    ibl_size = width;
    if (ibl_valid) sky_precompute();
}

void light_state_init() {
    ibl_scale = {1, 1, 1};
    sun_color_base = sun_color;
    moon_dir = {0, 1, 0};
    sky_daylight = 1.0f;
    fire_pos = {0, -1000, 0};
    fire_color = {0, 0, 0};
    hand_pos = {0, -1000, 0};
    hand_dir = {0, 0, -1};
    hand_cone = -2.0f;
    hand_reach = 12.0f;
    hand_color = {0, 0, 0};
}

void light_uniforms_apply(uint32_t program) {
    gpu_tex_bind(program, "u_irradiance", 12, 1, ibl_irradiance);
    gpu_tex_bind(program, "u_prefilter", 13, 2, ibl_prefilter);
    gpu_tex_bind(program, "u_brdf", 14, 1, ibl_brdf);
    set3(program, "u_sun_dir", sun_dir);
    set3(program, "u_sun_color", sun_color);
    set3(program, "u_cam_pos", camera_state.position);
    set1(program, "u_prefilter_levels", 6.0f);
    light_uniforms_local(program);
}

void light_uniforms_local(uint32_t program) {
    set3(program, "u_hand_pos", hand_pos);
    set3(program, "u_hand_color", hand_color);
    set3(program, "u_hand_dir", hand_dir);
    set1(program, "u_hand_cone", hand_cone);
    set1(program, "u_hand_reach", hand_reach);
    set3(program, "u_ibl_scale", ibl_scale);
    set3(program, "u_moon_dir", moon_dir);
    set1(program, "u_moon_phase", sky_moon_phase);
    set1(program, "u_moon_illum", sky_moon_illum);
    set1(program, "u_moon_haze", sky_haze);
    set1(program, "u_daylight", sky_daylight);
    set3(program, "u_fire_pos", fire_pos);
    set3(program, "u_fire_color", fire_color);
}

void fire_light_set(float x, float y, float z, float strength) {
    fire_pos = {x, y, z};
    fire_color = {9.0f * strength, 4.6f * strength, 1.4f * strength};
}

void hand_light_set(float px, float py, float pz, float dx, float dy, float dz, float cone, float reach, float r,
                    float g, float b) {
    hand_pos = {px, py, pz};
    hand_dir = {dx, dy, dz};
    hand_cone = cone;
    hand_reach = reach;
    hand_color = {r, g, b};
}
