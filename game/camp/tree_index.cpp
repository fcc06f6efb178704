/*
 * Keeps the planted trees in a flat table, finds the one nearest the hiker and lets deadwood be
 * broken off it. tree_layer_add copies layers in, tree_grid_build then sorts the trees into cells,
 * and only after that do searches answer; adding a tree later shuts them off until the grid is
 * rebuilt. A single proxy Thing stands for whichever tree is in reach, while the lasting state,
 * the hour at which a tree has deadwood again, stays in the table's back array.
 */
#include "game/camp/tree_index.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/outline.h"

#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/terrain_height.h"

TreeTable tree_table = {};

void tree_index_init() {
    TreeTable& t = tree_table;
    t.x.assign(TREE_MAX, 0.0f);
    t.z.assign(TREE_MAX, 0.0f);
    t.back.assign(TREE_MAX, 0.0f);
    t.layer.assign(TREE_MAX, 0);
    t.inst.assign(TREE_MAX, 0);
    t.count = 0;
    t.layers.clear();
    t.n = 0;
    t.start.clear();
    t.order.clear();
    t.indexed = 0;
}

void tree_add(float x, float z, int layer, int instance) {
    TreeTable& t = tree_table;
    if (t.x.empty()) tree_index_init();
    if (t.count >= TREE_MAX) return;
    t.x[t.count] = x;
    t.z[t.count] = z;
    t.back[t.count] = 0.0f;
    t.layer[t.count] = layer;
    t.inst[t.count] = instance;
    t.count += 1;
    t.indexed = 0;
}

// Expects tree_index_init to have run: the fallback call in tree_add also empties the layer list,
// including a layer just pushed here. An instance takes 8 floats, with x at 0 and z at 2.
void tree_layer_add(Layer* layer) {
    if (!layer) return;
    int k = (int)tree_table.layers.size();
    tree_table.layers.push_back(layer);
    for (int i = 0; i < layer->count; ++i) tree_add(layer->inst[(size_t)i * 8], layer->inst[(size_t)i * 8 + 2], k, i);
}

// Points off the map land in the edge cells. With half at 512, n is 64: an offset of -512 gives
// cell 0, 0 gives 32, and 600 gives 69, clamped to 63.
int tree_cell(float coordinate, float origin) {
    int h = terrain_frame.half;
    int n = 2 * h / 16;
    int c = (int)std::floor((coordinate - origin + (float)h) / 16.0f);
    return c < 0 ? 0 : (c > n - 1 ? n - 1 : c);
}

void tree_grid_build() {
    TreeTable& t = tree_table;
    if (t.count == 0) return;
    int n = 2 * terrain_frame.half / 16;
    if (n < 1) n = 1;
    t.n = n;
    t.start.assign((size_t)n * n + 1, 0);
    std::vector<int> cell(t.count);
    for (int i = 0; i < t.count; ++i) {
        cell[i] = tree_cell(t.z[i], terrain_frame.origin_z) * n + tree_cell(t.x[i], terrain_frame.origin_x);
        // Counting one slot ahead lets the running sum below turn counts into starts: cells
        // holding 2, 0 and 3 trees give 0, 2, 2, 5.
        t.start[cell[i] + 1] += 1;
    }
    for (int c = 0; c < n * n; ++c) t.start[c + 1] += t.start[c];
    std::vector<int> cur(t.start.begin(), t.start.end() - 1);
    t.order.assign(t.count, 0);
    for (int i = 0; i < t.count; ++i) t.order[cur[cell[i]]++] = i;
    t.indexed = 1;
    printf("trees indexed: %d\n", t.count);
}

int tree_nearest(float x, float z, float radius) {
    const TreeTable& t = tree_table;
    if (!t.indexed || t.count == 0 || radius < 0.0f) return -1;
    float best = radius * radius;
    // Enough cells on each side to cover the radius: 8 m gives k = 1, a 3 by 3 block. The cap of
    // 64 cells limits the search to about 1024 m.
    int k = (int)std::floor(radius / 16.0f) + 1;
    if (k > 64) k = 64;
    int cx = tree_cell(x, terrain_frame.origin_x), cz = tree_cell(z, terrain_frame.origin_z);
    int found = -1;
    for (int r = cz - k; r <= cz + k; ++r) {
        if (r < 0 || r >= t.n) continue;
        for (int c = cx - k; c <= cx + k; ++c) {
            if (c < 0 || c >= t.n) continue;
            int cell = r * t.n + c;
            for (int s = t.start[cell]; s < t.start[cell + 1]; ++s) {
                int i = t.order[s];
                float dx = t.x[i] - x, dz = t.z[i] - z, d = dx * dx + dz * dz;
                if (d < best) {
                    best = d;
                    found = i;
                }
            }
        }
    }
    return found;
}

int tree_near = -1;

static bool tree_ok(int tree) { return tree >= 0 && tree < tree_table.count; }

void tree_outline(int tree, float width, float r, float g, float b) {
    const TreeTable& t = tree_table;
    if (!tree_ok(tree)) return;
    const int l = t.layer[tree];
    if (l < 0 || l >= (int)t.layers.size() || !t.layers[l] || !t.layers[l]->model) return;
    const Layer* layer = t.layers[l];
    const int i = t.inst[tree];
    if (i < 0 || i >= layer->count || (size_t)i * 8 + 7 >= layer->inst.size()) return;
    const float* p = &layer->inst[(size_t)i * 8];
    Mat4 m;
    // Floats 4 and 5 give the turn as sine and cosine, and float 3 is the scale, which also widens
    // the outline.
    mat4_model(&m, p[0], p[1], p[2], std::atan2(p[4], p[5]), p[3]);
    outline_request(layer->model, m.m, width * p[3], r, g, b);
}

float hour_stamp() { return 24.0f * (float)clock_day + clock_hour; }

bool tree_has_deadwood(int tree) { return tree_ok(tree) && hour_stamp() >= tree_table.back[tree]; }

void deadwood_reset_all() {
    for (int i = 0; i < tree_table.count; ++i) tree_table.back[i] = 0.0f;
    tree_near = -1;
}

// used is worked out afresh from the table, so the flag of the previous tree does not carry over
// to the next.
static void proxy_on_tree(Thing* p, int tree) {
    const TreeTable& t = tree_table;
    tree_near = tree;
    p->n = tree;
    p->active = 1;
    p->x = t.x[tree];
    p->z = t.z[tree];
    p->y = terrain_height(p->x, p->z);
    p->used = hour_stamp() < t.back[tree] ? 1 : 0;
}

void tree_aim_update() {
    Thing* p = tree_proxy;
    if (!p || !tree_table.indexed) return;
    const int tree = tree_nearest(hiker_state.x, hiker_state.z, 8.0f);
    if (tree < 0) {
        p->active = 0;
        tree_near = -1;
        return;
    }
    proxy_on_tree(p, tree);
}

// Number 1000007 points at tree 7. Distance is not checked, unlike in tree_aim_update.
bool tree_proxy_point(int number) {
    const int tree = number - 1000000;
    if (!tree_proxy || number < 1000000 || !tree_ok(tree)) return false;
    proxy_on_tree(tree_proxy, tree);
    return true;
}

void deadwood_take(Thing* proxy) {
    if (!proxy) return;
    const int tree = proxy->n;
    if (!tree_ok(tree)) return;
    TreeTable& t = tree_table;
    if (!tree_has_deadwood(tree)) {
        toast("Nothing dead left on this one.");
        return;
    }
    if (pack_counts[0] >= carry_capacity(0)) {
        toast("You can't carry more wood.");
        return;
    }
    const bool axe = held_item.kind == 13;
    // Drawn with or without the axe, but it decides the yield only without one: 1 or 2 pieces. The
    // axe draws again for 2 or 3.
    const int first = rng_next(0);
    int pieces = axe ? 2 + (rng_next(0) & 1) : 1 + (first & 1);
    pieces = survey_firewood_yield(pieces);
    const int got = pack_add(0, pieces);
    stat_wood += got;
    trip_wood = pack_counts[0];
    std::string extra;
    if (rng_unit(0) < 0.5f) {
        const int bark = pack_add(38, 1 + (rng_next(0) & 1));
        if (bark == 1) extra += ", a strip of bark";
        else if (bark > 1) extra += ", " + std::to_string(bark) + " strips of bark";
    }
    // Pitch is rolled only when the roll for tips fails, so its chance is about 0.65 * 0.14 =
    // 0.091. Tips that do not fit are not replaced by pitch.
    if (rng_unit(0) < q16(0.35)) {
        if (pack_add(35, 1) > 0) extra += ", and a handful of spruce tips";
    } else if (rng_unit(0) < q16(0.14)) {
        if (pack_add(40, 1) > 0) extra += ", and a bead of pitch";
    }
    // At stamp 54.5, a draw of 0.5 stores 74.5, which is 02:30 on day 3.
    t.back[tree] = hour_stamp() + 14.0f + 12.0f * rng_unit(0);
    proxy->used = 1;
    if (axe) sound_chop_at(t.x[tree], t.z[tree]);
    else sound_pickup();
    toast(("+" + std::to_string(got) + " firewood" + extra).c_str());
}
