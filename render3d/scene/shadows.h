// Cascaded shadow maps: five depth layers fitted to slices of the view every frame, the shadow pass
// that has the caster draws fill them, the uniforms through which the lit programs sample them,
// and the developer read-back behind R3D_DBGSHADOW.
#pragma once
#include <cstdint>
#include <vector>

#include "render3d/gpu/vecmath.h"

constexpr int SHADOW_CASCADES = 5;

extern int shadow_map_size;      // texels per side; 2048 at start, never below 256
extern bool shadows_on;          // casters are drawn into the cascades
extern int shadow_size_refused;  // the last size whose allocation failed, 0 none
extern int shadow_maps;          // the 5-layer depth array texture, 0 before shadow_init
extern int shadow_fbo;
// Cascade tables; null until shadow_init (cascade_split also holds the start values from then on).
extern Mat4* cascade_vp;
extern float* cascade_split;
extern float* cascade_range;
extern float* cascade_texel;
extern int cascade_cur;    // cascade the caster draws are filling
extern int cascade_force;  // cascade the lit programs are told to use everywhere, -1 none

// Simulated device memory for the cascade maps, in bytes; 0 means no limit. A map set larger than
// this is refused as a backend without the memory refuses it (tests).
extern int64_t shadow_mem_limit;

void shadow_init();
// The cascade tables at their start values, once (shadow_init makes them).
void shadow_tables_make();
void shadow_map_size_set(int size);
void shadow_maps_create();
// 1 when the cascade maps are a live texture.
int shadow_maps_ok();
void cascade_fit(int i, float near_z, float far_z);
// Radius of the bounding sphere of a view slice, times 1.05: the half size of its light box.
float cascade_slice_radius(float fov, float aspect, float near_z, float far_z, Vec3* centre_view);
const float* shadow_cascade_matrix(int i);
// The light direction (3 floats) the cascades are fitted to and their casters drawn with: the sun's,
// held while it turns less than 0.05 degrees.
const float* shadow_light_dir();
// keep: the cascades past the second may keep their maps from pass to pass while their casters, the
// sun and the view hold within what their maps can show, and take turns to redraw them; of the two
// near ones one may be kept for a pass while nothing in it moves (the frame's own pass; everything
// else redraws every cascade).
void shadow_pass(bool keep = false);
// How far the view may move, at any point cascade i is read for, before a map kept from an earlier
// pass must be drawn again: the caster tests keep that much room.
float shadow_keep_reach(int i);
// How many cascades the last pass kept from an earlier one, and which it drew (bit i: cascade i).
extern int shadow_cascades_kept;
extern int shadow_cascades_drawn;
// The program must be current.
void shadow_uniforms_apply(uint32_t program);
int uniform_array_location(uint32_t program, const char* name);
// Whether casters at distances inner..outer (outer 0: no limit) of a model of that height can
// reach the current cascade.
bool shadow_caster_test(float inner, float outer, float height);

// ---- Debug output (R3D_DBGSHADOW) ----

// Read-back of the five layers, range lines and build/dbg_shadow_<i>.ppm.
void shadow_probe_debug();
// A 16.16 integer of a value, truncated toward zero.
int64_t shadow_fx(float v);
// Depth range of one layer over every 97th texel, depths from 65470/65536 up left out.
void shadow_depth_range(const float* layer, int size, float* min_out, float* max_out);
// One 512 x 512 grey PPM image of a layer into out (15 header bytes and 512 x 1536 pixel bytes).
void shadow_layer_ppm(const float* layer, int size, float dmin, float dmax, std::vector<uint8_t>* out);
// The read-back buffer, kept from call to call and grown only when the map size grows.
extern std::vector<float> shadow_readback;
// Forgets every map, table and once-flag (tests).
void shadow_state_reset();
