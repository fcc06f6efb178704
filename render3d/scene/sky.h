// The HDR sky: the equirectangular sky image as a texture, the sun found in it, the rotation of the
// sky about the vertical axis and the sky draw.
#pragma once
#include <cstdint>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/vecmath.h"

extern int sky_tex;            // RGB9E5 sky texture with mips, 0 until a sky loads
extern int sky_w, sky_h;       // image size in pixels
extern int sky_sun_x, sky_sun_y;  // the sun texel: the first brightest pixel in reading order
extern float sky_sun_irr[3];   // the sun irradiance the reader measured above the clip level
extern float sky_clip;         // the clip level, 20
extern Vec3 sun_dir_photo;     // direction of the sun texel in the unturned sky
extern Vec3 sun_dir;           // towards the key light
extern Vec3 sun_color;         // key-light colour
extern Mesh* sky_mesh;         // one full-screen triangle without buffers
extern float sky_rot, sky_rot_sin, sky_rot_cos;
extern float sky_relight;      // written by the hour of day
extern std::string sky_file;   // the HDR file the sky was loaded from

// Loads the sky, finds its sun, logs the two sky lines and builds the image-based light.
// 1 loaded, 0 when the image cannot be read (the reader prints its "hdr: " line).
int sky_hdri_load(const char* path);
// Turns the sky (and the photographed sun) to angle radians; rebuilds the image-based light unless
// it was built at exactly this angle.
void sky_rotation_set(float angle);
// Sets only the angle with its sine and cosine.
void sky_rotation_store(float angle);
// u_sky_rot = (sin, cos) of the rotation on the program in use.
void sky_rot_uniform(uint32_t program);
// Direction of equirectangular coordinate (u, v): v = 0 straight up, u = 0.5 on the horizon along -z.
void sky_dir_from_uv(Vec3* out, float u, float v);
// Draws the sky behind what the bound target already holds; leaves depth writes on, depth test less.
void sky_draw();
