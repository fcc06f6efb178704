// Image-based light from the sky (irradiance, prefiltered layers, BRDF table), the local lights
// (hand light and camp fire) and the lighting uniforms every lit program takes.
#pragma once
#include <cstdint>

#include "render3d/gpu/vecmath.h"

extern int ibl_irradiance;  // 128 x 64 RGB16F, unit 12
extern int ibl_prefilter;   // 2D array of 6 layers ibl_size x ibl_size/2, layer i roughness i/5, unit 13
extern int ibl_brdf;        // 256 x 256 RG16F, unit 14
extern int ibl_size;        // 512 at start
extern int ibl_valid;
extern float ibl_rot;       // sky rotation of the last build
extern uint32_t ibl_programs[3];  // irradiance, prefilter, BRDF
extern int ibl_held;    // builds wait for ibl_hold_end
extern int ibl_builds;  // maps built since the process started

extern Vec3 ibl_scale;
extern Vec3 sun_color_base;
extern Vec3 moon_dir;
extern float sky_moon_phase, sky_moon_illum, sky_haze;
// The daylight factor (0 night .. 1 day); glibc already exports a "daylight".
extern float sky_daylight;
extern Vec3 fire_pos, fire_color;
extern Vec3 hand_pos, hand_dir, hand_color;
extern float hand_cone, hand_reach;

// Rebuilds the three maps from the sky at its current rotation; nothing while no sky is loaded.
void sky_precompute();
// While held (the start-up's loading steps, which draw no lit frame), a rebuild only records its
// rotation and marks the maps valid at it; the release builds them once, at the last rotation asked.
void ibl_hold_begin();
void ibl_hold_end();
// The maps asked for at the current rotation by the sky's turning in play: marked valid there and
// built by the next drawn frame (ibl_pending_build), once, at the last rotation asked, so frames that
// draw nothing build nothing. A direct build meanwhile meets the request.
void sky_precompute_deferred();
// Builds the maps a deferred request waits for; nothing while held or when none waits.
void ibl_pending_build();
// One map (layer -1) or one layer of the prefiltered array through a temporary framebuffer.
void ibl_render_pass(uint32_t program, int texture, int layer, int width, int height, float roughness);
// Ignored below 64 or when unchanged; rebuilds the maps when they exist.
void ibl_size_set(int width);
// The light defaults (start-up step 0); the moon phase, its lit fraction and the haze keep theirs.
void light_state_init();
void light_uniforms_apply(uint32_t program);
void light_uniforms_local(uint32_t program);
void fire_light_set(float x, float y, float z, float strength);
void hand_light_set(float px, float py, float pz, float dx, float dy, float dz, float cone, float reach, float r,
                    float g, float b);
