// Sun, moon and hour of day: the daily arc of the key light, the moon by its phase, and the light,
// fog, colour grade, volumetric and exposure values that follow the hour.
#pragma once
#include "render3d/gpu/vecmath.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/sky.h"

extern int sun_path_on;
extern float sun_az0, sun_rot0, sun_hour0, sun_way;
extern float sky_rot_rebuilt;
extern float key_az_last, key_alt_last;
extern int sun_moves;      // significant key-light moves; the terrain shadow re-bakes on a change
extern float sky_hour;     // 0 <= hour < 24
extern int moonlight_on;
extern float sky_fog_factor, sky_flash;
extern float fog_base_density;  // noon density in clear air, captured from fog_density while 0
extern float fog_setting;       // the player's fog factor

// sky_set_hour also writes the fog of the scene uniforms and the grade, exposure ceiling and
// volumetric values of the post chain.

// The sun state as one record: views of the hour, the daylight factor, the key light's direction
// and colour, the moon's direction and phase (each a pointer to the module value).
struct SunState {
    float* hour;
    float* daylight;
    float* dir;    // 3 floats, sun_dir
    float* color;  // 3 floats, sun_color
    float* moon_dir;
    float* moon_phase;
};
extern SunState sun_state;

// Fixes the daily arc (sky rotation and hour at which the photographed sun stands, evening azimuth,
// radians) and sets that hour.
void sun_path_setup(float rot0, float hour0, float evening);
void sky_set_hour(float hour);
void sky_set_moon_phase(float phase);
void sky_weather_set(float haze, float fog_factor, float flash);
float sky_smoothstep(float e0, float e1, float x);
float sky_angle_wrap(float angle);
