#include "render3d/models/rocks.h"

#include <cmath>
#include <cstdio>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "render3d/models/impostor.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

std::vector<Layer*> boulder_layers;
std::vector<Layer*> stone_layers;

static const float TAU = 6.28318530717959f;

Layer* rock_layers_load(const std::string& variant) {
    std::vector<Model*> lods;
    if (!plant_lods_load("rock", "rock.gltf", "rock_" + variant, &lods)) return nullptr;
    const float dist[4] = {40, 100, 200, 320};
    Layer* l = plant_lod_layer(lods, dist, 4000, false, 0.0f, 320);
    l->tint[0] = q16(0.78);
    l->tint[1] = q16(0.62);
    l->tint[2] = q16(0.58);
    plant_impostor_bake(l, 8, 256, 256);
    return l;
}

Layer* stone_layers_load(const std::string& variant) {
    std::vector<Model*> lods;
    if (!plant_lods_load("rock", "rock.gltf", "rock_" + variant, &lods)) return nullptr;
    const float dist[4] = {12, 30, 55, 90};
    Layer* l = plant_lod_layer(lods, dist, 30000, false, 0.0f, 90);
    l->tint[0] = q16(0.74);
    l->tint[1] = q16(0.60);
    l->tint[2] = q16(0.56);
    return l;
}

int boulder_pick(float r) {
    if (r > q16(0.84)) return 5;
    if (r > q16(0.7)) return 4;
    if (r > q16(0.54)) return 3;
    if (r > q16(0.36)) return 2;
    if (r > q16(0.18)) return 1;
    return 0;
}

int stone_pick(float pick) {
    if (pick > 0.75f) return 3;
    if (pick > 0.5f) return 2;
    if (pick > 0.25f) return 1;
    return 0;
}

static bool layers_load(const char* const* variants, int n, bool boulders, std::vector<Layer*>* out) {
    out->clear();
    std::vector<Layer*> ls;
    for (int i = 0; i < n; ++i) {
        Layer* l = boulders ? rock_layers_load(variants[i]) : stone_layers_load(variants[i]);
        if (!l) return false;
        ls.push_back(l);
    }
    *out = ls;
    return true;
}

void boulders_place() {
    static const char* const V[6] = {"a", "b", "c", "e", "k", "f"};
    const bool loaded = layers_load(V, 6, true, &boulder_layers);
    impostor_cache_scratch_free();
    if (!loaded) return;
    rnd_state = 23;
    const float sx = world_start.x, sz = world_start.z;
    for (float z = sz - 900.0f; z < sz + 900.0f; z += 9.0f)
        for (float x = sx - 900.0f; x < sx + 900.0f; x += 9.0f) {
            float px = x + seed_unit() * 9.0f;
            float pz = z + seed_unit() * 9.0f;
            if (!(ground_is_open(px, pz) && ground_slope_factor(px, pz) < q16(0.7))) continue;
            if (!(seed_unit() < q16(0.35))) continue;
            float h = terrain_height_bilinear(px, pz);
            if (!(h > water_level_at(px, pz) + q16(0.3))) continue;
            float size = seed_span(q16(0.4), q16(2.4));
            Layer* l = boulder_layers[boulder_pick(seed_unit())];
            float yaw = seed_unit() * TAU;
            float variation = seed_unit();
            if (camp_contains(px, pz, 2.0f + q16(1.5) * size)) continue;
            float y = h - ground_sink(px, pz, h, q16(0.8) * size, q16(0.3) * size);
            layer_add(l, px, y, pz, size, yaw, variation, 0.0f);
        }
    int n = 0;
    for (const Layer* l : boulder_layers) n += l->count;
    printf("boulders: %d\n", n);
}

void stones_place() {
    static const char* const V[4] = {"g", "h", "d", "j"};
    if (!layers_load(V, 4, false, &stone_layers)) return;
    rnd_state = 29;
    int count = 0;
    const float sx = world_start.x, sz = world_start.z;
    for (float z = sz - 800.0f; z < sz + 800.0f; z += 5.0f)
        for (float x = sx - 800.0f; x < sx + 800.0f; x += 5.0f) {
            float jx = seed_unit(), jz = seed_unit(), accept = seed_unit(), grow = seed_unit();
            float pick = seed_unit(), turn = seed_unit(), variation = seed_unit();
            float px = x + jx * 5.0f, pz = z + jz * 5.0f;
            float h = terrain_height_bilinear(px, pz);
            float above = h - water_level_at(px, pz);
            float chance = ground_is_open(px, pz) ? 0.75f : q16(0.3);
            if (q16(0.1) < above && above < q16(2.2)) chance = chance > q16(0.4) ? chance : q16(0.4);
            if (ground_slope_factor(px, pz) > q16(0.8)) chance = chance * q16(0.2);
            if (above < q16(0.05)) chance = 0.0f;
            if (!(accept < chance)) continue;
            float size = q16(0.1) + grow * q16(0.3);
            Layer* l = stone_layers[stone_pick(pick)];
            if (camp_contains(px, pz, 1.0f)) continue;
            float y = h - ground_sink(px, pz, h, q16(0.9) * size, q16(0.3) * size);
            layer_add(l, px, y, pz, size, turn * TAU, variation, 0.0f);
            count += 1;
        }
    printf("stones: %d\n", count);
}

int boulders_within(float x, float z, float r) {
    int n = 0;
    for (const Layer* l : boulder_layers)
        for (int i = 0; i < l->count; ++i) {
            float dx = l->inst[(size_t)i * 8] - x, dz = l->inst[(size_t)i * 8 + 2] - z;
            if (dx * dx + dz * dz < r * r) ++n;
        }
    return n;
}
