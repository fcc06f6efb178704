/*
 * Fills the ground-cover layers and streams for the current map in one pass. Each kit model is
 * turned into a card layer, the tuft and flower layers then get streams, and the grass cards are
 * finally baked into the carpet texture handed to the terrain. The lists are shared with the
 * seasonal tint, which pairs them with its own tables by index, so their order matters. Source
 * models must outlive the card bakes that read them; afterwards they are discarded, or pass to a
 * flower layer as its nearest level.
 */
#include "render3d/models/cover.h"

#include "render3d/models/carpet.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"
#include "render3d/models/vegmesh.h"
#include "render3d/models/world_setup.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/terrain_params.h"

std::vector<Layer*> grass_layers;
std::vector<Layer*> flower_layers;
Layer* blade_layer = nullptr;
Stream* blade_stream = nullptr;
std::vector<Stream*> flower_streams;
std::string flower_variants;
// The carpet texture this module baked last; the terrain only borrows it.
static int cover_carpet_tex = 0;

// The variant of each grass_layers entry, in creation order.
static const char grass_order[7] = "defabc";

// Looks the letter up by position, since the layers are not created alphabetically: 'a' sits at
// index 3, so it returns grass_layers[3]. The size check makes an empty list give null.
Layer* grass_layer_of(char v) {
    for (size_t i = 0; i < grass_layers.size() && i < 6; i++)
        if (grass_order[i] == v) return grass_layers[i];
    return nullptr;
}

static void set_tint(Layer* l, float r, float g, float b) {
    l->tint[0] = r;
    l->tint[1] = g;
    l->tint[2] = b;
}

static Model* kit_model(const char* folder, const std::string& node) {
    return gltf_load(model_kit_dir + "/" + folder, std::string(folder) + ".gltf", node);
}

// The bake cache key of the card of a kit model.
static std::string kit_card_key(const char* folder, const std::string& node) {
    return impostor_cache_key(model_kit_dir + "/" + folder, node, 1, VEG_CARD_TEXELS, VEG_CARD_TEXELS);
}

void layer_lods_load(Layer* layer, const std::string& folder, const std::string& prefix, float d0, float d1,
                     float d2, float d3, Model* lod0) {
    const std::string dir = model_kit_dir + "/" + folder, file = folder + ".gltf";
    Model* m[4];
    // A level 0 the caller already loaded (for its card bake) is used, not loaded again.
    for (int i = 0; i < 4; i++)
        m[i] = i == 0 && lod0 ? lod0 : gltf_load(dir, file, prefix + "_LOD" + std::to_string(i));
    // Only levels 0 and 3 are required; a missing 1 or 2 stays in the list as null. On failure a
    // passed lod0 is discarded too, so the caller gives it up whichever way this goes.
    if (!m[0] || !m[3]) {
        for (Model* x : m) gltf_model_discard(x);
        return;
    }
    const std::vector<Model*> models = {m[0], m[1], m[2], m[3], layer->model};
    const float dist[5] = {d0, d1, d2, d3, 0.0f};
    layer_set_lods(layer, models, dist);
    layer_lod_card(layer, 4);
    layer->owned.insert(layer->owned.end(), m, m + 4);
}

struct GrassKind {
    char v;
    int cap;
    float wind, r, g, b;
};

void cover_plant() {
    // The terrain has to let go of the old carpet before the texture is freed, or it would keep a
    // dead id.
    if (cover_carpet_tex > 0) {
        terrain_carpet_set(0);
        gpu_tex_free(cover_carpet_tex);
        cover_carpet_tex = 0;
    }
    // Emptied before anything can fail, so the early return below leaves empty lists instead of
    // the previous map's pointers.
    grass_layers.clear();
    flower_layers.clear();
    flower_variants.clear();
    flower_streams.clear();
    blade_layer = nullptr;
    blade_stream = nullptr;

    std::vector<Model*> flower_sources;  // each flower's level 0: its card bake, then its nearest level
    Model* grass[6] = {};
    std::string grass_keys[6];
    // The six grasses come as a set: one missing model drops them all, because later code indexes
    // grass, grass_keys and the layers without checking for gaps.
    bool all = true;
    for (int i = 0; i < 6; i++) {
        const std::string node = std::string("grass_") + (char)('a' + i) + "_LOD0";
        grass[i] = kit_model("grass", node);
        grass_keys[i] = kit_card_key("grass", node);
        all = all && grass[i];
    }
    if (!all) {
        for (Model* m : grass) gltf_model_discard(m);
        return;
    }
    // Holds the models to discard at the end. Flower models stay out of it, since layer_lods_load
    // takes them over.
    std::vector<Model*> sources(grass, grass + 6);

    static const GrassKind cards[6] = {
        {'d', 300000, q16(0.3), q16(0.40), q16(0.52), q16(0.34)},
        {'e', 300000, q16(0.3), q16(0.52), q16(0.54), q16(0.33)},
        {'f', 200000, q16(0.25), q16(0.38), q16(0.47), q16(0.45)},
        {'a', 450000, q16(0.3), q16(0.43), q16(0.54), q16(0.36)},
        {'b', 450000, q16(0.3), q16(0.56), q16(0.56), q16(0.34)},
        {'c', 300000, q16(0.25), q16(0.36), q16(0.49), q16(0.40)},
    };
    for (int i = 0; i < 6; i++) {
        const GrassKind& k = cards[i];
        // Models and keys are indexed by letter but layers by row: the first row, 'd', reads
        // grass[3] and becomes grass_layers[0].
        Layer* l = veg_card_layer(grass[k.v - 'a'], k.cap, k.wind, 820, grass_keys[k.v - 'a']);
        if (i < 3) {
            set_tint(l, k.r, k.g, k.b);
            l->rough = q16(1.6);
        }
        grass_layers.push_back(l);
    }

    // A missing flower is skipped in all of the lists at once, so index i means the same flower in
    // the layers, letters and sources.
    for (char v = 'a'; v <= 'l'; v++) {
        const std::string node = std::string("flower_") + v + "_LOD0";
        Model* m = kit_model("flower", node);
        if (!m) continue;
        Layer* l = veg_card_layer(m, 20000, q16(0.25), 110, kit_card_key("flower", node));
        l->rough = q16(1.4);
        flower_layers.push_back(l);
        flower_variants.push_back(v);
        flower_sources.push_back(m);
    }

    for (int i = 3; i < 6; i++) {
        set_tint(grass_layers[(size_t)i], cards[i].r, cards[i].g, cards[i].b);
        grass_layers[(size_t)i]->rough = q16(1.6);
    }

    Model* tuft = veg_tuft_model();
    // A global switch read by the bake, raised for the tuft alone; left on, it would also apply to
    // the card bakes that follow.
    impostor_bake_flower = 1;
    blade_layer = veg_card_layer(tuft, 120000, q16(0.25), 420, veg_tuft_card_key());
    impostor_bake_flower = 0;
    sources.push_back(tuft);

    static const GrassKind cheap[3] = {
        {'a', 500000, 0, q16(0.46), q16(0.52), q16(0.42)},
        {'b', 500000, 0, q16(0.44), q16(0.50), q16(0.42)},
        {'c', 400000, 0, q16(0.45), q16(0.52), q16(0.40)},
    };
    // These reuse the models and cache keys of a, b and c. They join none of the lists, so the
    // seasonal tint does not reach them and they keep the colours set here.
    for (const GrassKind& k : cheap) {
        Layer* l = veg_card_layer(grass[k.v - 'a'], k.cap, k.wind, 500, grass_keys[k.v - 'a']);
        l->cheap = true;
        set_tint(l, k.r, k.g, k.b);
    }

    blade_stream = stream_new(blade_layer, 32, 470, 60, 160, 400, 470);
    for (size_t i = 0; i < flower_layers.size(); i++) {
        Stream* s = stream_new(flower_layers[i], 32, 130, 130, 130, 130, 130);
        // The kind selects the patch class in scatter_cell_fill, which accepts 20 to 31 for
        // flowers; twelve letters at most end exactly at 31. The number follows the list, not the
        // letter: without 'c', flower 'd' gets kind 22.
        s->kind = 20 + (int)i;
        flower_streams.push_back(s);
    }

    std::vector<Layer*> carpet;
    std::vector<std::string> carpet_keys;
    // The carpet goes by letter, unlike grass_layers, and each layer is pushed together with its
    // key so the two lists stay paired.
    for (char v = 'a'; v <= 'f'; v++) {
        carpet.push_back(grass_layer_of(v));
        carpet_keys.push_back(grass_keys[v - 'a']);
    }
    for (char v = 'g'; v <= 'l'; v++) {
        const std::string node = std::string("grass_") + v + "_LOD0";
        Model* m = kit_model("grass", node);
        if (!m) continue;
        carpet_keys.push_back(kit_card_key("grass", node));
        Layer* l = veg_card_layer(m, 160000, q16(0.28), 820, carpet_keys.back());
        set_tint(l, q16(0.45), q16(0.51), q16(0.41));
        l->rough = q16(1.6);
        carpet.push_back(l);
        sources.push_back(m);
    }
    const int carpet_cards = 110, carpet_size = 1024;
    const float carpet_tile = 6;
    // The cache key takes the same card count, tile and size as the bake, so changing one of them
    // also changes the key.
    cover_carpet_tex = carpet_bake(carpet, carpet_cards, carpet_tile, carpet_size,
                                   carpet_cache_key(carpet_keys, carpet_cards, carpet_tile, carpet_size));
    terrain_carpet_set((uint32_t)cover_carpet_tex);
    impostor_cache_scratch_free();

    // Kind 4 grows on patch class 12, while the flowers use 0 to 11, so a point can suit the tufts
    // or one flower but not both.
    blade_stream->kind = 4;
    // Runs after the card bakes because each flower's source model now becomes its level 0 and
    // belongs to the layer.
    for (size_t i = 0; i < flower_layers.size(); i++)
        layer_lods_load(flower_layers[i], "flower", std::string("flower_") + flower_variants[i], 6, 12, 20, 30,
                        flower_sources[i]);

    // The source models served only their card bakes.
    for (Model* m : sources) gltf_model_discard(m);
}
