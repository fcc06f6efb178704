/*
 * Answers, for a point on the map, how steep, green, open or wooded the ground is, and supplies
 * the seeded draws and loaded models that placing code combines with those answers. The ground
 * tests read the cover image when one is loaded and fall back to the ortho colour otherwise, so
 * cover_image_load has to run before they are asked about a new map. forest_density multiplies
 * most of the fields into one value. Loaded models are remembered with their source, which lets
 * the impostor bake form its cache key and the release discard them together.
 */
#include "render3d/models/placement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "render3d/gpu/png.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/noise.h"
#include "runtime/rnd.h"

CoverImage cover_image = {nullptr, 0, 0, 0, std::string()};

// ---- planted models ----

static std::vector<Model*> planted_models;
// Where each planted level came from (its folder and node), for the bake cache's key.
struct PlantedSource {
    Model* model;
    std::string dir, node;
};
static std::vector<PlantedSource> planted_sources;

// The sources are cleared along with the models, because a stale pointer could match a later model
// allocated at the same address.
void plant_models_release() {
    for (Model* m : planted_models) gltf_model_discard(m);
    planted_models.clear();
    planted_sources.clear();
}

bool plant_lods_load(const std::string& folder, const std::string& file, const std::string& prefix,
                     std::vector<Model*>* out) {
    out->clear();
    std::string dir = model_kit_dir + "/" + folder;
    Model* m[4];
    for (int i = 0; i < 4; ++i) m[i] = gltf_load(dir, file, prefix + "_LOD" + std::to_string(i));
    if (!m[0] || !m[1] || !m[2] || !m[3]) {
        // The levels that did load are discarded before anything is recorded, so a failed call
        // leaves both lists as they were and out empty.
        for (Model* x : m) gltf_model_discard(x);
        return false;
    }
    out->assign(m, m + 4);
    planted_models.insert(planted_models.end(), m, m + 4);
    for (int i = 0; i < 4; ++i) planted_sources.push_back({m[i], dir, prefix + "_LOD" + std::to_string(i)});
    return true;
}

Layer* plant_lod_layer(const std::vector<Model*>& lods, const float* dist, int cap, bool foliage, float wind,
                       float near) {
    Layer* l = layer_new(lods[0], cap, foliage, wind, near, 0.0f);
    layer_set_lods(l, lods, dist);
    return l;
}

// Does nothing for a layer with fewer than two levels. The cache key combines the folder and node
// level 1 came from with the view count and tile size, so a change in one of them asks for a
// different key.
void plant_impostor_bake(Layer* layer, int views, int tile_w, int tile_h) {
    if (layer->n_lods < 2 || !layer->lods[1]) return;
    std::string key;
    for (const PlantedSource& p : planted_sources)
        if (p.model == layer->lods[1]) key = impostor_cache_key(p.dir, p.node, views, tile_w, tile_h);
    layer_set_impostor(layer, impostor_bake_cached(layer->lods[1], views, tile_w, tile_h, key));
}

// ---- seeded draws ----

float seed_unit() { return seed_unit_of(&rnd_state); }

float seed_span(float a, float b) { return seed_span_of(&rnd_state, a, b); }

// The remainder runs from 0 to 9999, so the result moves in steps of 0.0001 and stops at 0.9999,
// short of 1.
float seed_unit_of(uint32_t* state) { return (float)(rnd_next_of(state) % 10000) / 10000.0f; }

float seed_span_of(uint32_t* state, float a, float b) { return a + (b - a) * seed_unit_of(state); }

float rng_float3() { return rng_unit(3); }

float rng_span3(float a, float b) { return a + (b - a) * rng_float3(); }

// ---- fields ----

float smoothstep(float e0, float e1, float x) {
    // Edges may be given in falling order to get a falling ramp: smoothstep(520, 250, 385) has t =
    // -135 / -270 = 0.5 and returns 0.5. Equal edges would divide by zero.
    float t = (x - e0) / (e1 - e0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

float noise_fbm(float x, float z, int32_t scale) {
    float s = (float)scale / 65536.0f;
    // Positions become 16.16 noise coordinates: x = 100 at scale 164 gives 16400, about a quarter
    // of a noise unit.
    int32_t X = (int32_t)(x * s * 65536.0f);
    int32_t Z = (int32_t)(z * s * 65536.0f);
    // Multiplies as unsigned so that large coordinates wrap around; signed overflow would be
    // undefined.
    auto mul = [](int32_t v, uint32_t k) { return (int32_t)((uint32_t)v * k); };
    int32_t a = simplex2(X, Z, 1337);
    int32_t b = simplex2(mul(X, 2), mul(Z, 2), 1338);
    int32_t c = simplex2(mul(X, 4), mul(Z, 4), 1339);
    int32_t d = simplex2(mul(X, 8), mul(Z, 8), 1340);
    int32_t sum = a + (b >> 1) + (c >> 2) + (d >> 3);
    // 122880 is 1.875 * 65536, and 1.875 is the sum of the octave weights 1, 1/2, 1/4 and 1/8. The
    // product needs 64 bits. The next line maps the signed result to the unit range, so a sum of 0
    // ends as 0.5.
    int32_t v = (int32_t)(((int64_t)sum * 65536) / 122880);
    v = (v >> 1) + 32768;
    return (float)v / 65536.0f;
}

static inline float hb(float x, float z) { return terrain_height_bilinear(x, z); }

// One minus the upward part of the surface normal, from height differences across 4 m. Flat ground
// gives 0, and a 4 m rise over those 4 m gives 1 - 4 / sqrt(32), about 0.29.
float ground_slope_factor(float x, float z) {
    float dx = hb(x + 2.0f, z) - hb(x - 2.0f, z);
    float dz = hb(x, z + 2.0f) - hb(x, z - 2.0f);
    return 1.0f - 4.0f / std::sqrt(dx * dx + dz * dz + 16.0f);
}

// Returns how far to lower an object so that its rim does not hang over falling ground, from eight
// heights on a circle of radius r. With y = 10, a lowest point of 9.4 and extra 0.1 the result is
// 0.7; higher points are ignored, so it does not drop below extra.
float ground_sink(float x, float z, float y, float r, float extra) {
    float low = y;
    const float step = 45.0f * 3.14159265358979f / 180.0f;
    for (int i = 0; i < 8; ++i) {
        float a = (float)i * step;
        float h = hb(x + std::sin(a) * r, z + std::cos(a) * r);
        if (h < low) low = h;
    }
    return (y - low) + extra;
}

// Distance to the nearer of two winding lines that run along z, measured along x only. The second
// line counts as 1 m farther, so a limit of 5 reaches 5 m from the first line but 4 m from the
// second.
float corridor_distance(float x, float z) {
    float c1 = 40.0f * std::sin(q16(0.011) * z) + 18.0f * std::sin(q16(0.031) * z + q16(1.7)) - 30.0f;
    float c2 = -180.0f + 25.0f * std::sin(q16(0.017) * z + q16(0.4)) + q16(0.35) * z;
    float a = std::fabs(x - c1), b = std::fabs(x - c2) + 1.0f;
    return a < b ? a : b;
}

// The path is left in place; null pixels are what marks the image as not loaded.
void cover_image_release() {
    std::free(cover_image.pixels);
    cover_image.pixels = nullptr;
    cover_image.width = cover_image.height = cover_image.channels = 0;
}

void cover_image_load(const MapDef* map) {
    const std::string& want = map ? map->cover : std::string();
    // Only a successful load of the same path is reused. After a failed read the pixels are null,
    // so the next call tries again.
    if (cover_image.pixels && cover_image.path == want) return;
    cover_image_release();
    cover_image.path = want;
    if (want.empty()) return;
    // The size and format arrive in the img_ globals. Two channels are the minimum because forest
    // is read from channel 0 and open ground from channel 1.
    uint8_t* px = png_read(want.c_str());
    // Only 8-bit samples are addressed as bytes; anything else is refused like an unreadable file.
    if (!px || img_bits != 8 || img_w < 1 || img_h < 1 || img_channels < 2) {
        std::free(px);
        printf("cover: cannot read %s\n", want.c_str());
        return;
    }
    cover_image.pixels = px;
    cover_image.width = img_w;
    cover_image.height = img_h;
    cover_image.channels = img_channels;
}

// Nearest-pixel lookup without blending; points off the map take the edge pixel, and a missing
// image or channel reads as 0.
float cover_density_sample(float x, float z, int channel) {
    const CoverImage& c = cover_image;
    if (!c.pixels || channel < 0 || channel >= c.channels) return 0.0f;
    // Pixels per metre, from the width and used for both axes: 1024 pixels over a half size of 512
    // give 1.
    float k = (float)c.width / (2.0f * (float)terrain_frame.half);
    int i = (int)std::floor((x - terrain_frame.origin_x + (float)terrain_frame.half) * k);
    int j = (int)std::floor((z - terrain_frame.origin_z + (float)terrain_frame.half) * k);
    i = i < 0 ? 0 : (i > c.width - 1 ? c.width - 1 : i);
    j = j < 0 ? 0 : (j > c.height - 1 ? c.height - 1 : j);
    return (float)c.pixels[channel + ((size_t)i + (size_t)c.width * (size_t)j) * (size_t)c.channels] / 255.0f;
}

// How far green leads the stronger of red and blue: 0x405030 gives 80 - 64 = 16, and a negative
// result means another channel leads.
static inline int green_by(int c) {
    int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g - (r > b ? r : b);
}
static inline int max_channel(int c) {
    int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    int m = r > g ? r : g;
    return m > b ? m : b;
}

float forest_likeness(float x, float z) {
    if (cover_image.pixels) return smoothstep(q16(0.3), q16(0.8), cover_density_sample(x, z, 0));
    int c = ortho_color_at(x, z);
    if (c == 0 || green_by(c) <= 2) return 0.0f;
    int m = max_channel(c);
    // Darker green counts as denser wood: a brightest channel up to 80 gives 1, 81 to 105 gives
    // 0.5, and from 106 on it gives 0.
    return m <= 80 ? 1.0f : (m < 106 ? 0.5f : 0.0f);
}

float ground_greenness(float x, float z) {
    if (cover_image.pixels) return cover_density_sample(x, z, 0);
    int g = green_by(ortho_color_at(x, z));
    // A green lead of 11 gives 0.5, and 22 or more gives the full 1.
    float v = (float)(g > 0 ? g : 0) / 22.0f;
    return v < 1.0f ? v : 1.0f;
}

bool ground_is_open(float x, float z) {
    if (cover_image.pixels) return q16(0.2) < cover_density_sample(x, z, 1);
    return ortho_is_open(x, z) != 0.0f;
}

bool ground_is_forest(float x, float z) {
    if (cover_image.pixels) return 0.5f < cover_density_sample(x, z, 0);
    int c = ortho_color_at(x, z);
    // Accepts exactly the colours for which forest_likeness returns more than 0, so the limits in
    // both functions belong together.
    return c != 0 && green_by(c) > 2 && max_channel(c) < 106;
}

// The height ramp falls, from full weight at 250 and below to none at 520 and above.
float aspen_weight(float x, float z, float height) {
    return smoothstep(0.5f, q16(0.7), noise_fbm(x, z, 118)) * smoothstep(520.0f, 250.0f, height);
}

float forest_density(float x, float z, float height, float slope) {
    // The factors that can be zero come first: where one is, the density is zero and no noise is read.
    // The rest multiplies in the same order as ever, so every other answer is the very same float.
    const float corridor = smoothstep(5.0f, 9.0f, corridor_distance(x, z));
    const float steep = smoothstep(q16(0.55), q16(0.35), slope);
    const float high = smoothstep(590.0f, 490.0f, height);
    const float w = water_level_at(x, z) + 38.5f;
    const float shore = smoothstep(w - q16(14.4), w - 12.5f, height);
    const float sx = x - world_start.x, sz = z - world_start.z;
    // The limits are squared distances, so density is zero within about 24 m of the start and
    // unaffected beyond about 37 m.
    const float start = smoothstep(600.0f, 1400.0f, sx * sx + sz * sz);
    if (corridor == 0.0f || steep == 0.0f || high == 0.0f || shore == 0.0f || start == 0.0f) return 0.0f;
    float d = 0.75f * (q16(0.55) + q16(0.45) * smoothstep(q16(0.35), q16(0.6), noise_fbm(x, z, 164)));
    // Also squared: within 200 m of the world origin only 6% of the density remains, and the full
    // amount returns at 500 m.
    d = d * (q16(0.06) + q16(0.94) * smoothstep(40000.0f, 250000.0f, x * x + z * z));
    d = d + 0.5f * smoothstep(q16(0.58), q16(0.72), noise_fbm(x, z, 393));
    float f = forest_likeness(x, z);
    float lo = q16(0.15) * d;
    // Likeness slides the density from 15% of d up to d or 0.9, whichever is larger: d = 0.6 gives
    // 0.09 at f = 0 and 0.9 at f = 1.
    d = lo + ((d > q16(0.9) ? d : q16(0.9)) - lo) * f;
    if (cover_image.pixels) d = d * q16(0.18);
    d = d * corridor;
    d = d * steep;
    // Scaling z by 0.08 stretches the noise 12.5 times along z, making long streaks that thin the
    // trees only where the slope factor exceeds 0.25.
    float g = smoothstep(q16(0.64), q16(0.7), noise_fbm(x, q16(0.08) * z, 1311));
    d = d * (1.0f - g * smoothstep(0.25f, q16(0.45), slope));
    d = d * high;
    d = d * shore;
    d = d * start;
    return d;
}
