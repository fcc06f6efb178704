/*
 * Scatters boulders and stones over a jittered grid around the world start. A pass per kind tests
 * each cell against ground, water and camp and records the accepted rocks as plain picks, without
 * touching layers, so it can run on a worker thread. rocks_picks_start launches that worker;
 * boulders_place and stones_place later wait for it, take their picks, load the layers and add the
 * instances. A placing function whose picks were not started runs the pass itself, with the same
 * fixed seed.
 */
#include "render3d/models/rocks.h"

#include <cmath>
#include <cstdio>
#include <thread>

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

// Returns null when a level of the model is missing. The near distance equals the outer distance
// of the last level, 320, and the baked impostor serves the far instances.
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

// Uses the same model file as the boulders but much shorter distances, and bakes no impostor.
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

// Four equal quarters, so 0.6 gives kind 2; the result indexes the variant table in stones_place.
int stone_pick(float pick) {
    if (pick > 0.75f) return 3;
    if (pick > 0.5f) return 2;
    if (pick > 0.25f) return 1;
    return 0;
}

// Keeps the layers in the order of variants, which the kind indices depend on. out is filled only
// when all variants load and is empty otherwise.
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

// A boulder or a stone as its pass over the grid picked it, before its layer is loaded, and the draw
// state the pass leaves.
struct RockPick {
    float x, y, z, size, yaw, variation;
    int kind;
};
struct RockPicks {
    std::vector<RockPick> picks;
    uint32_t state_after = 0;
};

// A rejected cell stops drawing early: two numbers when the ground fails, three when the chance or
// the water test does, seven for a full candidate. Reordering or changing these tests therefore
// shifts the boulders that follow.
static void boulder_picks(RockPicks* out) {
    out->picks.clear();
    uint32_t state = 23;
    const float sx = world_start.x, sz = world_start.z;
    for (float z = sz - 900.0f; z < sz + 900.0f; z += 9.0f)
        for (float x = sx - 900.0f; x < sx + 900.0f; x += 9.0f) {
            float px = x + seed_unit_of(&state) * 9.0f;
            float pz = z + seed_unit_of(&state) * 9.0f;
            if (!(ground_is_open(px, pz) && ground_slope_factor(px, pz) < q16(0.7))) continue;
            if (!(seed_unit_of(&state) < q16(0.35))) continue;
            float h = terrain_height_bilinear(px, pz);
            if (!(h > water_level_at(px, pz) + q16(0.3))) continue;
            float size = seed_span_of(&state, q16(0.4), q16(2.4));
            const int kind = boulder_pick(seed_unit_of(&state));
            float yaw = seed_unit_of(&state) * TAU;
            float variation = seed_unit_of(&state);
            // Tested after all the draws, so a boulder dropped for the camp does not move the
            // others. The clearance grows with size: size 2 keeps 2 + 3 = 5 m.
            if (camp_contains(px, pz, 2.0f + q16(1.5) * size)) continue;
            // A boulder of size 2 checks the ground 1.6 m around it and sits 0.6 m deeper than the
            // lowest point found.
            float y = h - ground_sink(px, pz, h, q16(0.8) * size, q16(0.3) * size);
            out->picks.push_back(RockPick{px, y, pz, size, yaw, variation, kind});
        }
    out->state_after = state;
}

static void stone_picks(RockPicks* out) {
    out->picks.clear();
    uint32_t state = 29;
    const float sx = world_start.x, sz = world_start.z;
    for (float z = sz - 800.0f; z < sz + 800.0f; z += 5.0f)
        for (float x = sx - 800.0f; x < sx + 800.0f; x += 5.0f) {
            // All seven numbers are drawn before the tests, so each cell uses the same amount
            // whatever its ground, and a change to a test leaves the values of other cells alone.
            float jx = seed_unit_of(&state), jz = seed_unit_of(&state), accept = seed_unit_of(&state);
            float grow = seed_unit_of(&state), pick = seed_unit_of(&state), turn = seed_unit_of(&state);
            float variation = seed_unit_of(&state);
            float px = x + jx * 5.0f, pz = z + jz * 5.0f;
            float h = terrain_height_bilinear(px, pz);
            float above = h - water_level_at(px, pz);
            float chance = ground_is_open(px, pz) ? 0.75f : q16(0.3);
            // The order matters. The strip just above the water raises the chance to at least 0.4,
            // steep ground then cuts it to a fifth, and the water test comes last so that it
            // overrides both. Closed ground on a steep bank goes 0.3, 0.4, 0.08.
            if (q16(0.1) < above && above < q16(2.2)) chance = chance > q16(0.4) ? chance : q16(0.4);
            if (ground_slope_factor(px, pz) > q16(0.8)) chance = chance * q16(0.2);
            if (above < q16(0.05)) chance = 0.0f;
            // The draw is never below 0, so a chance of 0 rejects for certain.
            if (!(accept < chance)) continue;
            float size = q16(0.1) + grow * q16(0.3);
            if (camp_contains(px, pz, 1.0f)) continue;
            float y = h - ground_sink(px, pz, h, q16(0.9) * size, q16(0.3) * size);
            out->picks.push_back(RockPick{px, y, pz, size, turn * TAU, variation, stone_pick(pick)});
        }
    out->state_after = state;
}

// Both passes run on a worker thread from rocks_picks_start() while the forest and the ground cover
// load; each placing takes its pass's picks, or makes them itself when none were started.
struct RockJob {
    std::thread worker;
    bool boulders_ready = false, stones_ready = false;
    RockPicks boulders, stones;
};
static RockJob rock_job;

static void rock_job_join() {
    if (rock_job.worker.joinable()) rock_job.worker.join();
}

// The worker reads the cover image, terrain and water level, so these must not change until one of
// the placing functions has joined it.
void rocks_picks_start() {
    rock_job_join();
    // Set before the worker has finished: the flags mean that picks are on their way, and rely on
    // rock_picks_take joining before it looks at them.
    rock_job.boulders_ready = rock_job.stones_ready = true;
    // The cover is read now, not by the forest's planting while the worker reads it.
    cover_image_load(map_current);
    // The lookups that keep a scale of their own set it here, before the worker shares them.
    terrain_height_bilinear(world_start.x, world_start.z);
    ground_is_open(world_start.x, world_start.z);
    rock_job.worker = std::thread([] {
        boulder_picks(&rock_job.boulders);
        stone_picks(&rock_job.stones);
    });
}

// The picks of one pass: the worker's when it made them, else made now.
static void rock_picks_take(bool* ready, RockPicks* made, void (*pass)(RockPicks*), RockPicks* out) {
    // Waits for the whole worker, so the first taker also waits for the other pass. Taking the
    // picks clears the flag, and a second placing without a new start makes them afresh.
    rock_job_join();
    if (*ready) {
        *out = std::move(*made);
        *made = RockPicks{};
        *ready = false;
    } else {
        pass(out);
    }
}

static void rock_picks_add(const RockPicks& r, const std::vector<Layer*>& layers) {
    for (const RockPick& p : r.picks)
        layer_add(layers[(size_t)p.kind], p.x, p.y, p.z, p.size, p.yaw, p.variation, 0.0f);
    // Leaves the shared state where the pass ended, so later seeded draws continue the same way
    // whether the worker or this thread made the picks.
    rnd_state = r.state_after;
}

void boulders_place() {
    // The order must match boulder_pick, whose result selects the layer.
    static const char* const V[6] = {"a", "b", "c", "e", "k", "f"};
    RockPicks picks;
    rock_picks_take(&rock_job.boulders_ready, &rock_job.boulders, boulder_picks, &picks);
    const bool loaded = layers_load(V, 6, true, &boulder_layers);
    // Freed before the check, so that it happens after a failed load as well.
    impostor_cache_scratch_free();
    if (!loaded) return;
    rock_picks_add(picks, boulder_layers);
    int n = 0;
    for (const Layer* l : boulder_layers) n += l->count;
    printf("boulders: %d\n", n);
}

void stones_place() {
    static const char* const V[4] = {"g", "h", "d", "j"};
    RockPicks picks;
    rock_picks_take(&rock_job.stones_ready, &rock_job.stones, stone_picks, &picks);
    if (!layers_load(V, 4, false, &stone_layers)) return;
    rock_picks_add(picks, stone_layers);
    printf("stones: %d\n", (int)picks.picks.size());
}

// Counts by horizontal distance, with x and z at offsets 0 and 2 of each 8-float instance. A
// boulder exactly at r is left out: offsets 3 and 4 with r = 5 compare 25 < 25.
int boulders_within(float x, float z, float r) {
    int n = 0;
    for (const Layer* l : boulder_layers)
        for (int i = 0; i < l->count; ++i) {
            float dx = l->inst[(size_t)i * 8] - x, dz = l->inst[(size_t)i * 8 + 2] - z;
            if (dx * dx + dz * dz < r * r) ++n;
        }
    return n;
}
