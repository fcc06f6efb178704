#include "render3d/models/forest.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include "game/camp/camp_layout.h"
#include "game/camp/tree_index.h"
#include "game/trip/maps.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "runtime/rnd.h"

std::vector<Layer*> tree_layers;
std::vector<float> tree_trunk_factors;
std::vector<Layer*> conifer_layers;
std::vector<Layer*> aspen_layers;
std::vector<Layer*> forest_far_layers;

namespace {

const float TAU = 6.28318530717959f;

struct TreeKind {
    const char* v;
    float r, g, b, trunk;
};
const TreeKind CONIFERS[6] = {
    {"a", q16(0.43), q16(0.56), q16(0.53), q16(0.34)}, {"b", q16(0.41), q16(0.52), q16(0.43), q16(0.30)},
    {"c", q16(0.53), q16(0.63), q16(0.44), q16(0.32)}, {"d", q16(0.67), q16(0.69), q16(0.40), q16(0.31)},
    {"g", q16(0.50), q16(0.71), q16(0.47), q16(0.35)}, {"l", q16(0.61), q16(0.62), q16(0.55), q16(0.33)},
};
const TreeKind ASPENS[4] = {
    {"a", q16(0.86), q16(0.88), q16(0.72), q16(0.19)}, {"b", q16(0.84), q16(0.87), q16(0.70), q16(0.19)},
    {"c", q16(0.88), q16(0.90), q16(0.74), q16(0.19)}, {"d", q16(0.82), q16(0.86), q16(0.68), q16(0.19)},
};

void set_tint(Layer* l, float r, float g, float b) {
    l->tint[0] = r;
    l->tint[1] = g;
    l->tint[2] = b;
}

int total_instances(const std::vector<Layer*>& ls) {
    int n = 0;
    for (const Layer* l : ls)
        if (l) n += l->count;
    return n;
}

// The far stand's near levels: a model with nothing to draw, so that within their distance only the
// planted forest shows.
Model far_fill_none = {};

}  // namespace

Layer* forest_far_layer(const Layer* conifer) {
    if (!conifer || !conifer->imp) return nullptr;
    const float from = cover_image.pixels ? FOREST_FAR_IN : FOREST_FAR_FROM;
    const float dist[2] = {from, from};
    Layer* l = layer_new(&far_fill_none, 120000, true, 0.0f, 0.0f, 0.0f);
    layer_set_lods(l, std::vector<Model*>{&far_fill_none, &far_fill_none}, dist);
    l->far_fill = true;
    l->far_full = FOREST_FAR_FROM;
    l->imp = conifer->imp;
    if (card_mesh) mesh_bind_instances(card_mesh, l->imp_buf);
    for (int k = 0; k < 3; ++k) l->tint[k] = conifer->tint[k];
    l->rough = conifer->rough;
    return l;
}

namespace {

// One far tree as the cell draws placed it, before it is added to its layer.
struct FarPick {
    float x, y, z, scale, yaw, variation;
    int layer;
};

// The far stands are picked on worker threads while the planted forest loads and grows on the main
// thread; the picks only read the terrain, the cover and the camp ring. Every cell takes the same
// seven draws, so each row starts from a state known beforehand and the rows split between workers
// give the very picks, in the same order, that one pass over the grid gives.
struct FarJob {
    std::vector<std::thread> workers;
    std::vector<float> row_z;
    std::vector<uint32_t> row_state;
    std::vector<std::vector<FarPick>> rows;
};
FarJob far_job;

constexpr int FAR_DRAWS_PER_CELL = 7;
constexpr unsigned FAR_WORKERS = 4;

void far_pick_row(const MapDef* map, float z, uint32_t state, std::vector<FarPick>* out) {
    const float c = FOREST_FAR_CELL;
    for (float x = map->tree_x0; x < map->tree_x1; x += c) {
        const float px = x + seed_unit_of(&state) * c, pz = z + seed_unit_of(&state) * c;
        const float draw = seed_unit_of(&state), pick = seed_unit_of(&state);
        const float yaw = seed_unit_of(&state) * TAU, variation = seed_unit_of(&state);
        const float span = seed_span_of(&state, q16(0.6), q16(1.3));
        if (draw >= FOREST_FAR_KEEP || !ground_is_forest(px, pz)) continue;
        const float h = terrain_height_bilinear(px, pz);
        // Where the planted forest could stand at all: not on cliffs, water, corridors or the heights.
        if (forest_density(px, pz, h, ground_slope_factor(px, pz)) < FOREST_FAR_LEAST) continue;
        if (camp_contains(px, pz, 4.0f)) continue;
        const float size = span * (0.75f + 0.5f * noise_fbm(px, pz, 655));
        float factor;
        const int k = conifer_pick(pick, &factor);
        const float y = h - ground_sink(px, pz, h, q16(0.45) * size, q16(0.3));
        out->push_back(FarPick{px, y, pz, factor * size, yaw, variation, k});
    }
}

void far_job_join() {
    for (std::thread& t : far_job.workers) t.join();
    far_job.workers.clear();
}

// The planted forest is picked on a worker thread too, while its layers load on the main thread: the
// picks need only the terrain, the cover, the camp ring and the start point, and keep the draws of one
// pass from state 7 in order. Kinds 0-5 are the conifers, 6-9 the aspens.
struct NearPick {
    float x, y, z, scale, yaw, variation;
    int kind;
};
struct NearJob {
    std::thread worker;
    std::vector<NearPick> picks;
    uint32_t state_after = 0;  // the draw state one pass over the grid leaves
};
NearJob near_job;

constexpr int NEAR_ASPEN_KIND = 6;
static_assert(sizeof ASPENS / sizeof ASPENS[0] == 4, "an aspen pick takes a quarter of the range each");

void near_pick_all(const MapDef* map, float sx, float sz, std::vector<NearPick>* out, uint32_t* state_after) {
    uint32_t state = 7;
    float z = map->tree_z0, c = 7.5f;
    while (z < map->tree_z1) {
        float x = map->tree_x0;
        c = 7.5f;
        while (x < map->tree_x1) {
            float q = (x - sx) * (x - sx) + (z - sz) * (z - sz);
            c = q > 9000000.0f ? 16.0f : (q > 2250000.0f ? 9.0f : 7.5f);
            float px = x + seed_unit_of(&state) * c;
            float pz = z + seed_unit_of(&state) * c;
            x += c;
            float h = terrain_height_bilinear(px, pz);
            float s = ground_slope_factor(px, pz);
            float d = forest_density(px, pz, h, s);
            const float draw = seed_unit_of(&state);
            // No density, no tree: the chance below is zero whatever the noise and the greenness.
            if (d == 0.0f) continue;
            float n = noise_fbm(px, pz, 1311);
            float g = ground_greenness(px, pz);
            float p = d * (q16(0.15) + q16(0.85) * smoothstep(q16(0.15), 0.5f, g));
            // Open ground takes the chance to a twentieth. Its 25 ortho reads are made only when the
            // draw falls between the two chances, where the answer decides.
            const bool grows = draw < p * q16(0.62) * (0.5f + n);
            const bool grows_open = draw < p * q16(0.05) * q16(0.62) * (0.5f + n);
            if (!(grows == grows_open ? grows : ground_is_open(px, pz) ? grows_open : grows)) continue;
            float size = seed_span_of(&state, q16(0.6), q16(1.3)) * (0.75f + 0.5f * noise_fbm(px, pz, 655));
            float pick = seed_unit_of(&state);
            float yaw = seed_unit_of(&state) * TAU;
            float variation = seed_unit_of(&state);
            if (camp_contains(px, pz, 4.0f)) pick = -1.0f;
            float share = aspen_weight(px, pz, h);
            float a = seed_unit_of(&state);
            if (pick < 0.0f) continue;
            if (a < share * q16(0.88)) {
                float y = h - ground_sink(px, pz, h, q16(0.45) * size, q16(0.2));
                const int k = NEAR_ASPEN_KIND + (int)(4.0f * pick);
                out->push_back(NearPick{px, y, pz, q16(1.05) * size, yaw, variation, k});
            } else {
                float factor;
                const int k = conifer_pick(pick, &factor);
                float y = h - ground_sink(px, pz, h, q16(0.45) * size, q16(0.3));
                out->push_back(NearPick{px, y, pz, factor * size, yaw, variation, k});
            }
        }
        z += c;
    }
    *state_after = state;
}

void near_job_join() {
    if (near_job.worker.joinable()) near_job.worker.join();
}

void near_job_start(const MapDef* map) {
    near_job_join();
    near_job.picks.clear();
    const float sx = world_start.x, sz = world_start.z;
    near_job.worker =
        std::thread([map, sx, sz] { near_pick_all(map, sx, sz, &near_job.picks, &near_job.state_after); });
}

}  // namespace

void forest_far_start() {
    far_job_join();
    FarJob& j = far_job;
    j.row_z.clear();
    j.row_state.clear();
    j.rows.clear();
    const MapDef* map = map_current;
    if (!map) return;
    // The lookups that keep a scale of their own set it here, before the workers share them.
    terrain_height_bilinear(map->tree_x0, map->tree_z0);
    ground_is_forest(map->tree_x0, map->tree_z0);
    // Each row's draw state is a run of draws past the last one's: one thread runs them and then shares
    // the rows out, so that the main thread goes on at once.
    j.workers.emplace_back([map] {
        FarJob& job = far_job;
        // Its own draws: the planted forest and whatever is seeded after it keep theirs.
        uint32_t state = 11;
        int cells = 0;
        for (float x = map->tree_x0; x < map->tree_x1; x += FOREST_FAR_CELL) ++cells;
        for (float z = map->tree_z0; z < map->tree_z1; z += FOREST_FAR_CELL) {
            job.row_z.push_back(z);
            job.row_state.push_back(state);
            for (int i = 0; i < cells * FAR_DRAWS_PER_CELL; ++i) rnd_next_of(&state);
        }
        job.rows.resize(job.row_z.size());
        const size_t n = job.row_z.size();
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < FAR_WORKERS; ++w)
            workers.emplace_back([map, w, n] {
                for (size_t r = n * w / FAR_WORKERS; r < n * (w + 1) / FAR_WORKERS; ++r)
                    far_pick_row(map, far_job.row_z[r], far_job.row_state[r], &far_job.rows[r]);
            });
        for (std::thread& t : workers) t.join();
    });
}

void forest_far_cancel() {
    far_job_join();
    far_job = FarJob{};
}

void forest_far_plant(const std::vector<Layer*>& conifers) {
    forest_far_layers.clear();
    const MapDef* map = map_current;
    if (!map || conifers.size() != 6) {
        forest_far_cancel();
        return;
    }
    for (const Layer* c : conifers) forest_far_layers.push_back(forest_far_layer(c));
    if (far_job.workers.empty() && far_job.rows.empty()) forest_far_start();
    far_job_join();
    int n = 0;
    for (const std::vector<FarPick>& row : far_job.rows)
        for (const FarPick& p : row) {
            Layer* l = forest_far_layers[(size_t)p.layer];
            if (l && l->count < l->cap) {
                layer_add(l, p.x, p.y, p.z, p.scale, p.yaw, p.variation, 1.0f);
                ++n;
            }
        }
    far_job = FarJob{};
    printf("trees: %d in the far stands of the forest layer, drawn beyond %d m\n", n, (int)FOREST_FAR_FROM);
}

Layer* conifer_layers_load(const std::string& variant, float r, float g, float b) {
    std::vector<Model*> lods;
    if (!plant_lods_load("conifer", "conifer.gltf", "conifer_" + variant, &lods)) return nullptr;
    const float dist[4] = {60, 140, 280, 480};
    Layer* l = plant_lod_layer(lods, dist, 200000, true, q16(0.09), 480);
    set_tint(l, r, g, b);
    l->rough = q16(1.1);
    plant_impostor_bake(l, 16, 768, 1536);
    return l;
}

Layer* aspen_layers_load(const std::string& variant, float r, float g, float b) {
    std::vector<Model*> lods;
    if (!plant_lods_load("aspen", "aspen.gltf", "aspen_" + variant, &lods)) return nullptr;
    const float dist[4] = {55, 120, 240, 420};
    Layer* l = plant_lod_layer(lods, dist, 60000, true, q16(0.17), 420);
    set_tint(l, r, g, b);
    l->flutter = q16(0.85);
    plant_impostor_bake(l, 8, 256, 256);
    return l;
}

void tree_layer_register(Layer* layer, float trunk_factor) {
    if (!layer) return;
    tree_layers.push_back(layer);
    tree_trunk_factors.push_back(trunk_factor);
}

int conifer_pick(float pick, float* factor) {
    static const float bound[5] = {q16(0.27), q16(0.49), q16(0.65), q16(0.78), q16(0.91)};
    static const float scale[6] = {1.0f, q16(1.1), q16(0.85), q16(0.92), q16(1.15), q16(1.25)};
    int k = 0;
    while (k < 5 && !(pick < bound[k])) ++k;
    *factor = scale[k];
    return k;
}

void forest_plant() {
    const MapDef* map = map_current;
    cover_image_load(map);
    tree_layers.clear();
    tree_trunk_factors.clear();
    conifer_layers.clear();
    aspen_layers.clear();
    // The index must never point into the previous map's layers.
    tree_index_init();
    forest_far_layers.clear();
    if (!map) return;
    forest_far_start();
    near_job_start(map);

    std::vector<Layer*> conifers;
    for (const TreeKind& k : CONIFERS) {
        Layer* l = conifer_layers_load(k.v, k.r, k.g, k.b);
        if (!l) {
            near_job_join();
            forest_far_cancel();
            return;
        }
        conifers.push_back(l);
    }
    conifer_layers = conifers;
    for (int i = 0; i < 6; ++i) tree_layer_register(conifers[i], CONIFERS[i].trunk);
    for (const TreeKind& k : ASPENS) aspen_layers.push_back(aspen_layers_load(k.v, k.r, k.g, k.b));
    for (Layer* l : aspen_layers) tree_layer_register(l, q16(0.19));
    impostor_cache_scratch_free();

    near_job_join();
    for (const NearPick& p : near_job.picks) {
        Layer* layer = p.kind < NEAR_ASPEN_KIND ? conifers[(size_t)p.kind]
                                                : aspen_layers[(size_t)(p.kind - NEAR_ASPEN_KIND)];
        if (layer) layer_add(layer, p.x, p.y, p.z, p.scale, p.yaw, p.variation, 1.0f);
    }
    rnd_state = near_job.state_after;
    near_job.picks = std::vector<NearPick>();
    const float sx = world_start.x, sz = world_start.z;

    // The landmark tree.
    float lx = sx + 18.0f, lz = sz - 30.0f;
    if (!camp_contains(lx, lz, 4.0f)) {
        float h = terrain_height_bilinear(lx, lz);
        float y = h - ground_sink(lx, lz, h, q16(0.68), q16(0.3));
        layer_add(conifers[0], lx, y, lz, 1.5f, q16(0.8), q16(0.37), 1.0f);
    }

    printf("trees: %d in %d layers, of which %d aspen\n", total_instances(tree_layers), (int)tree_layers.size(),
           total_instances(aspen_layers));
    for (Layer* l : tree_layers) tree_layer_add(l);
    tree_grid_build();
    forest_far_plant(conifers);
    if (dev_switch_set("R3D_FORESTPROBE")) forest_probe();
}

void forest_probe() {
    static int grid[200 * 200];
    for (int& v : grid) v = 0;
    const TreeTable& t = tree_table;
    for (int i = 0; i < t.count; ++i) {
        int tx = (int)t.x[i], tz = (int)t.z[i];
        if (tx < -4039 || tx > 3999 || tz < -4039 || tz > 3999) continue;
        grid[(tz + 4000) / 40 * 200 + (tx + 4000) / 40] += 1;
    }
    int best = 0;
    for (int k = 1; k < 200 * 200; ++k)
        if (grid[k] > grid[best]) best = k;
    int col = best % 200, row = best / 200;
    float cx = (float)(col * 40 - 3980), cz = (float)(row * 40 - 3980);
    printf("forest: densest 40 m square at x %d z %d, %d trunks, ground %d m; %d trees indexed\n", col * 40 - 3980,
           row * 40 - 3980, grid[best], (int)terrain_height_bilinear(cx, cz), t.count);
}
