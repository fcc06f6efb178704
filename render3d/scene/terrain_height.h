// Elevation images to world heights, and the ground-height queries over the height field.
//
// One elevation sample s (16-bit grey, 0..65535) stands for the real elevation
// dem_min + s / 65535 * (dem_max - dem_min) metres; its world height is that minus dem_base.
// The asset generator writes with dem_sample_of_height, the height-field pass reads with
// dem_height_of_sample (heightgen.frag computes the same from u_dem_min, u_dem_max, u_dem_base
// and the normalised texture value), and terrain_shape applies the lake carve and the coast
// shaping that the pass applies after it.
#pragma once
#include <cstdint>

constexpr int TERRAIN_N = 4096;

inline float dem_height_of_sample(float s01, float dem_min, float dem_max, float dem_base) {
    return dem_min + s01 * (dem_max - dem_min) - dem_base;
}

inline uint16_t dem_sample_of_height(double h, double dem_min, double dem_max, double dem_base) {
    double s = (h + dem_base - dem_min) / (dem_max - dem_min) * 65535.0 + 0.5;
    if (s < 0.0) s = 0.0;
    if (s > 65535.0) s = 65535.0;
    return (uint16_t)s;
}

// What the height-field pass needs besides the image: the terrain square, the carved lake and the coast.
struct TerrainShape {
    int half = 4096;
    float origin_x = 0, origin_z = 0;
    float zoza_level = 0, zoza_cx = 0, zoza_cz = 0, zoza_ex = 1, zoza_ez = 1;
    int zoza_carve = 0;
    float sea_level = 0;
    float isle_cx = 0, isle_cz = 0, coast_margin = 0, coast_fall = 0;
    int isle_mode = 0;  // 0 off, 1 island (radial from the isle centre), 2 coast (the square's border)
};

// The lake carve: inside the ellipse the ground is cut to a bowl whose shore lies at about 0.88 of
// the ellipse, 1 m above the level at 0.97 and 7 m under it from 0.55 inward, blended back to the
// image's ground between 1.0 and 1.3. The coast: within coast_margin of the border (mode 2) or of
// the circle of radius half around the isle centre (mode 1) the ground lies 25 m under the sea,
// blended back over coast_fall metres inward.
float terrain_shape(const TerrainShape& t, float x, float z, float h);

struct MapDef;
// A map's terrain square, lake carve and coast, as the height-field pass and the generator use them.
TerrainShape terrain_shape_of_map(const MapDef* m);

struct TerrainFrame {
    int half = 4096;
    float origin_x = 0, origin_z = 0;
};
extern TerrainFrame terrain_frame;
// TERRAIN_N x TERRAIN_N heights, row-major, rows along z; null until a field exists.
extern float* height_field;
// Texels per metre, 0 until the first query after a new field.
extern float terrain_texel_scale;

// The CPU form of the height-field pass: samples the image bilinearly at every texel centre (clamped
// to its edge), turns the samples into heights and shapes them. out holds TERRAIN_N x TERRAIN_N floats.
void terrain_field_from_dem(const uint16_t* dem, int width, float dem_min, float dem_max, float dem_base,
                            const TerrainShape& shape, float* out);

// Bilinear over samples at texel corners.
float terrain_height_bilinear(float x, float z);
// Cubic B-spline over samples at texel centres: the ground the hiker walks on.
float terrain_height(float x, float z);
int32_t terrain_height_fixed(int32_t x, int32_t z);
