// Placement fields over the current map: fractal noise, slope, trunk sinking, the two corridors, the
// cover image, ground-colour tests and the forest density; the seeded draws the placing code uses; and
// the loading of the planted models.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Layer;
struct MapDef;
struct Model;

// A 16.16 tuning constant: the decimal taken to the nearest multiple of 1/65536.
constexpr float q16(double d) {
    return (float)(int64_t)(d * 65536.0 + (d >= 0 ? 0.5 : -0.5)) / 65536.0f;
}

// Loads folder/file's nodes prefix + "_LOD0" .. "_LOD3"; false (nothing kept) without LOD0 or LOD3 or,
// since every level is drawn and LOD1 is baked, without LOD1 or LOD2. The models stay loaded until
// plant_models_release.
bool plant_lods_load(const std::string& folder, const std::string& file, const std::string& prefix,
                     std::vector<Model*>* out);
// A scatter layer of cap instances over four loaded levels at their outer distances.
Layer* plant_lod_layer(const std::vector<Model*>& lods, const float* dist, int cap, bool foliage, float wind,
                       float near);
// Bakes the layer's impostor from its level 1 and binds the impostor card to its far instances.
void plant_impostor_bake(Layer* layer, int views, int tile_w, int tile_h);
// Frees every model plant_lods_load has loaded; the layers drawing them must be gone (scatter_reset).
void plant_models_release();

// ---- seeded draws ----
// Advances rnd_state once: (low 31 bits mod 10000) / 10000.
float seed_unit();
float seed_span(float a, float b);
// The same draws from a state of the caller's own.
float seed_unit_of(uint32_t* state);
float seed_span_of(uint32_t* state, float a, float b);
// The same from lane 3 of the random lanes.
float rng_float3();
float rng_span3(float a, float b);

// ---- fields ----
struct CoverImage {
    uint8_t* pixels;  // rows from the top; null when none is loaded
    int width, height, channels;
    std::string path;
};
extern CoverImage cover_image;

float smoothstep(float e0, float e1, float x);
// Four octaves of simplex noise in 16.16; scale in 1/65536 per metre. Result in [0, 1].
float noise_fbm(float x, float z, int32_t scale);
float ground_slope_factor(float x, float z);
float ground_sink(float x, float z, float y, float r, float extra);
float corridor_distance(float x, float z);
void cover_image_load(const MapDef* map);
void cover_image_release();
float cover_density_sample(float x, float z, int channel);
float forest_likeness(float x, float z);
float ground_greenness(float x, float z);
bool ground_is_open(float x, float z);
bool ground_is_forest(float x, float z);
float aspen_weight(float x, float z, float height);
float forest_density(float x, float z, float height, float slope);
