// The terrain height field: built once per map on the GPU from the elevation image (heights, then
// normals), kept as a texture for the shaders and read back for the height queries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "render3d/scene/terrain_height.h"

// 4096 x 4096 R32F: height in metres.
extern uint32_t terrain_height_tex;
// 4096 x 4096 RG16F: the terrain normal's x and z (its y is the rest of a unit length, never negative).
extern uint32_t terrain_normal_tex;
// 4096 x 4096 RG8, filtered like the heights: how far the ground lies below the mean of its four
// neighbours 6 (red) and 24 (green) texels away, per metre of that reach (terrain_cavity_encode).
extern uint32_t terrain_cavity_tex;

// A 64-bit digest of the heights terrain_generate read back (the very floats of terrain_height_tex's
// red channel); 0 while no field is built. Bakes over the field key their cache files with it.
extern uint64_t terrain_field_sum;
// Counts the fields built, so that a bake can tell a new field (even an equal one) from the last.
extern int terrain_field_serial;

// The bake-cache key of the heights pass's output for the elevation image at dem_path (empty: none)
// under the current frame, range and shape; empty when the image cannot be read.
std::string terrain_heights_cache_key(const std::string& dem_path);
// Starts reading, on a thread, the digest of the elevation image at dem_path and the heights kept
// for it under the current frame, range and shape; terrain_heights_from_cache takes them.
void terrain_heights_prefetch(const std::string& dem_path);
// Waits for the read and frees what nobody took.
void terrain_heights_prefetch_drop();
// Sets terrain_heights_key (empty without a GPU or a readable image) and, when the cache keeps heights
// under it, terrain_heights_given and terrain_heights_given_field: from the read started ahead when
// it was for that image and key, else read here.
void terrain_heights_from_cache(const std::string& dem_path);
// The key terrain_generate saves a drawn heights pass under (empty: not saved), and a TERRAIN_N x
// TERRAIN_N R32F texture of heights read from the cache that it takes in place of the pass (0: draw).
extern std::string terrain_heights_key;
extern int terrain_heights_given;
// The same heights as a CPU copy (TERRAIN_N x TERRAIN_N floats, malloc'd), when the cache read kept
// them: terrain_generate takes it as height_field instead of reading the texture back.
extern float* terrain_heights_given_field;
// Builds terrain_height_tex, terrain_normal_tex and height_field for the current terrain frame, elevation texture,
// lake, sea and coast; before a GPU context exists nothing is built.
void terrain_generate();
// The normals of an n x n height field h over a frame of the given half size, as the normals texture
// holds them: x and z as halves (2 a texel), central differences clamped at the edges.
void terrain_normals_compute(const float* h, int n, float half, uint16_t* out);
// Still water over a field: the sea's level everywhere, a lake's within its ellipse (the first lake
// that holds the point), the field's sample i lying at x0 + i x texel (z likewise).
constexpr int TERRAIN_WATER_LAKES = 4;
struct TerrainWater {
    float x0 = 0, z0 = 0, texel = 1;
    float sea = -1.0e9f;
    int lakes = 0;
    float level[TERRAIN_WATER_LAKES] = {}, cx[TERRAIN_WATER_LAKES] = {}, cz[TERRAIN_WATER_LAKES] = {};
    float ex[TERRAIN_WATER_LAKES] = {}, ez[TERRAIN_WATER_LAKES] = {};
};
// The current map's water over the current terrain frame; none without a map.
TerrainWater terrain_water_current();
// The cavity of an n x n height field h into out (2 floats a texel), clamped at the edges. With water,
// dry ground reads its neighbours under the water at the water's surface: the foot of a bank rising
// from a lake is a hollow, not the crest over the lake's bed it would be.
void terrain_cavity_compute(const float* h, int n, float* out, const TerrainWater* water = nullptr);
// The texture's codes of a cavity (2 floats a texel, texels of texel_m metres): each hollow divided by
// its reach (6 and 24 texels) and by TERRAIN_CAVITY_RANGE, as 128 + 127 x that clamped to -1..1, two
// bytes a texel. The terrain shader decodes them linearly, so they filter like the values.
constexpr float TERRAIN_CAVITY_RANGE = 1.0f;
void terrain_cavity_encode(const float* c, size_t texels, float texel_m, uint8_t* out);
// u_ts_height (unit 5), u_ts_normal (unit 18), u_ts_half and u_ts_origin on the current program.
void terrain_height_uniforms_apply(uint32_t program);
// Frees the textures and the field and clears the cached texel scale.
void terrain_field_release();
// The lake, sea and coast values the height-field pass receives, with the current frame.
TerrainShape terrain_shape_current();
