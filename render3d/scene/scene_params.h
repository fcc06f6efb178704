// Scene-wide values that every lit program receives besides the light: the reflection clip height,
// the height fog, the ground albedo by height, the cloud shadow strength and the scene time.
#pragma once
#include <cstdint>

#include "render3d/gpu/vecmath.h"

extern float reflection_clip_y;  // -2^31: no clipping
extern float fog_density;
extern float fog_height_falloff;
extern float fog_base;
extern float fog_inscatter;
extern float fog_desat;
extern Vec3 ground_alb;     // low ground
extern Vec3 ground_alb_hi;  // high ground
extern float ground_hi_y;   // where the high-ground albedo takes over, metres
extern float ground_hi_w;   // width of that change, metres
extern float cloud_shadow;

// u_clip_y, u_spec_scale, the fog, ground albedo and cloud values and u_time on the program.
void scene_uniforms_apply(uint32_t program);
