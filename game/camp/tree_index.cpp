#include "game/camp/tree_index.h"

#include <cmath>
#include <cstdio>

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

void tree_layer_add(Layer* layer) {
    if (!layer) return;
    int k = (int)tree_table.layers.size();
    tree_table.layers.push_back(layer);
    for (int i = 0; i < layer->count; ++i) tree_add(layer->inst[(size_t)i * 8], layer->inst[(size_t)i * 8 + 2], k, i);
}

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
