// The depth a far card reaches below its base. The terrain draws a far patch with vertices
// 2^(level + 1) finer-level spacings apart and morphs it towards the next level, so under a card
// the ground can sink to the lowest corner of the cell about its trunk at that spacing; the card is
// drawn down to that corner, or to the ground at the trunk itself where that is lower. The heights
// are those of the height texture as the shaders sample it: bilinear between texel centres,
// clamped to the edge.
#include "render3d/models/impostor_ground.h"

#include <cmath>
#include <vector>

#include "render3d/models/scatter.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"

namespace {

// Levels from kTableFrom on keep a table of their cells' lowest corners (1024 x 1024 at the first);
// finer cells are read from the field directly.
constexpr int kTableFrom = 2;
constexpr int kTableLevels = CDLOD_LEVELS + 1;

struct GroundTables {
    // The field the tables were made from.
    const float* field = nullptr;
    int serial = -1;
    float half = 0.0f;
    std::vector<float> low[kTableLevels];
    int side[kTableLevels] = {};
};
GroundTables ground;

// The field at texel coordinates (tx, tz), where texel i's centre lies at i + 0.5.
float field_at(float tx, float tz) {
    tx -= 0.5f;
    tz -= 0.5f;
    const float fx = std::floor(tx), fz = std::floor(tz);
    const float ax = tx - fx, az = tz - fz;
    // Past the edge every corner reads the edge's texel, whatever the weights.
    const int i = (int)std::fmin(std::fmax(fx, -1.0f), (float)TERRAIN_N);
    const int j = (int)std::fmin(std::fmax(fz, -1.0f), (float)TERRAIN_N);
    auto h = [](int x, int z) {
        x = x < 0 ? 0 : (x > TERRAIN_N - 1 ? TERRAIN_N - 1 : x);
        z = z < 0 ? 0 : (z > TERRAIN_N - 1 ? TERRAIN_N - 1 : z);
        return height_field[(size_t)z * TERRAIN_N + (size_t)x];
    };
    const float a = h(i, j) + (h(i + 1, j) - h(i, j)) * ax;
    const float b = h(i, j + 1) + (h(i + 1, j + 1) - h(i, j + 1)) * ax;
    return a + (b - a) * az;
}

// The lowest of the four corners of cell (cx, cz) of size step texels.
float cell_low(float cx, float cz, float step) {
    const float x0 = cx * step, z0 = cz * step, x1 = x0 + step, z1 = z0 + step;
    return std::fmin(std::fmin(field_at(x0, z0), field_at(x1, z0)), std::fmin(field_at(x0, z1), field_at(x1, z1)));
}

void tables_check() {
    const float half = (float)terrain_frame.half;
    if (ground.field == height_field && ground.serial == terrain_field_serial && ground.half == half) return;
    impostor_ground_release();
    ground.field = height_field;
    ground.serial = terrain_field_serial;
    ground.half = half;
}

// The table of level L (cells of step texels), made on first use; null where the cells are too
// fine for one.
const float* table_of(int level, float step, int* side) {
    if (level < kTableFrom || level >= kTableLevels || step < 1.0f) return nullptr;
    std::vector<float>& t = ground.low[level];
    int& n = ground.side[level];
    if (t.empty()) {
        n = (int)std::ceil((float)TERRAIN_N / step);
        std::vector<float> corner((size_t)(n + 1) * (size_t)(n + 1));
        for (int z = 0; z <= n; z++)
            for (int x = 0; x <= n; x++) corner[(size_t)z * (n + 1) + x] = field_at((float)x * step, (float)z * step);
        t.resize((size_t)n * n);
        for (int z = 0; z < n; z++)
            for (int x = 0; x < n; x++) {
                const float* r0 = &corner[(size_t)z * (n + 1) + x];
                const float* r1 = r0 + (n + 1);
                t[(size_t)z * n + x] = std::fmin(std::fmin(r0[0], r0[1]), std::fmin(r1[0], r1[1]));
            }
    }
    *side = n;
    return t.data();
}

}  // namespace

void impostor_ground_release() {
    for (int l = 0; l < kTableLevels; l++) std::vector<float>().swap(ground.low[l]), ground.side[l] = 0;
    ground.field = nullptr;
    ground.serial = -1;
}

namespace {

// What one eye's look-ups share: per level, the distance it reaches to (squared), its cell in
// metres and texels and its table once one was needed.
struct GroundView {
    bool on;
    float ox, oz, per_m;
    float reach2[kTableLevels];
    float cell[kTableLevels], inv_cell[kTableLevels], step[kTableLevels];
    const float* table[kTableLevels];
    int side[kTableLevels];
};

void ground_view_of(GroundView* v) {
    const float r0 = cdlod_ranges[0], half = (float)terrain_frame.half;
    v->on = height_field && r0 > 0.0f && half > 0.0f;
    if (!v->on) return;
    tables_check();
    v->ox = terrain_frame.origin_x - half;
    v->oz = terrain_frame.origin_z - half;
    v->per_m = (float)TERRAIN_N / (2.0f * half);
    const float spacing = cdlod_node_size(0) / (float)CDLOD_GRID;
    for (int l = 0; l < kTableLevels; l++) {
        const float r = r0 * std::exp2((float)l);
        v->reach2[l] = r * r;
        v->cell[l] = spacing * std::exp2((float)l + 1.0f);
        v->inv_cell[l] = 1.0f / v->cell[l];
        v->step[l] = v->cell[l] * v->per_m;
        v->side[l] = 0;
        v->table[l] = nullptr;
    }
}

float ground_below(GroundView& v, float x, float y, float z, float ex, float ey, float ez) {
    if (!v.on) return 0.0f;
    const float dx = x - ex, dy = y - ey, dz = z - ez;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The level of the terrain's patches at this distance: the first whose range reaches it.
    int l = 0;
    while (l < kTableLevels && d2 > v.reach2[l]) l++;
    float low;
    if (l < kTableLevels) {
        const float cx = std::floor((x - v.ox) * v.inv_cell[l]), cz = std::floor((z - v.oz) * v.inv_cell[l]);
        if (!v.table[l] && l >= kTableFrom) v.table[l] = table_of(l, v.step[l], &v.side[l]);
        const int side = v.side[l];
        if (v.table[l] && cx >= 0.0f && cz >= 0.0f && cx < (float)side && cz < (float)side)
            low = v.table[l][(size_t)cz * (size_t)side + (size_t)cx];
        else
            low = cell_low(cx, cz, v.step[l]);
    } else {
        const float lf = std::ceil(std::log2(std::sqrt(d2) / cdlod_ranges[0]));
        const float cell = v.cell[0] * std::exp2(lf);
        low = cell_low(std::floor((x - v.ox) / cell), std::floor((z - v.oz) / cell), cell * v.per_m);
    }
    low = std::fmin(low, field_at((x - v.ox) * v.per_m, (z - v.oz) * v.per_m));
    const float below = y - low;
    return below < 0.0f ? 0.0f : (below > 40.0f ? 40.0f : below);
}

}  // namespace

void impostor_ground_fill(float* inst, int n, float ex, float ey, float ez) {
    GroundView v;
    ground_view_of(&v);
    for (int i = 0; i < n; i++) {
        float* p = inst + (size_t)i * INST_FLOATS;
        p[7] = ground_below(v, p[0], p[1], p[2], ex, ey, ez);
    }
}
