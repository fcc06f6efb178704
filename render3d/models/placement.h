// Placement fields over the current map: fractal noise, slope, trunk sinking, the two corridors, the
// cover image, ground-colour tests and the forest density; the seeded draws the placing code uses; and
// the plain instance lists that the planted vegetation and rocks are kept in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MapDef;
struct Model;

// A 16.16 tuning constant: the decimal taken to the nearest multiple of 1/65536.
constexpr float q16(double d) {
    return (float)(int64_t)(d * 65536.0 + (d >= 0 ? 0.5 : -0.5)) / 65536.0f;
}

// One planted layer: a model kind with its levels of detail and its instances, 8 floats each
// (x, base y, z, scale, sine and cosine of the yaw, var_a, var_b). Field names follow the scatter
// layer, which takes these lists over for drawing.
struct PlantLayer {
    std::string name;  // e.g. "conifer_a"
    Model* model;      // level 0
    std::vector<Model*> lods;
    std::vector<float> lod_dist;
    int n_lods;
    int foliage;
    float wind, flutter, near, cull, rough;
    float tint[3];
    std::vector<float> inst;  // count x 8 floats
    int count;
    int cap;
};

// Every planted layer in creation order.
extern std::vector<PlantLayer*> plant_layer_list;

// A layer over the models (level 0 first; every entry non-null); never fails.
PlantLayer* plant_layer_new(const std::string& name, const std::vector<Model*>& lods, const float* dist, int cap,
                            int foliage, float wind, float near, float cull);
// Appends one instance; false (and nothing changes) when the layer is full.
bool plant_layer_add(PlantLayer* l, float x, float y, float z, float scale, float yaw, float var_a, float var_b);
// Frees every planted layer and its models; the list becomes empty.
void plant_layers_reset();
// Loads folder/file's nodes prefix + "_LOD0" .. "_LOD3"; false (nothing kept) without LOD0 or LOD3 or,
// since every level is drawn, without LOD1 or LOD2.
bool plant_lods_load(const std::string& folder, const std::string& file, const std::string& prefix,
                     std::vector<Model*>* out);

// ---- seeded draws ----
// Advances rnd_state once: (low 31 bits mod 10000) / 10000.
float seed_unit();
float seed_span(float a, float b);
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
