/*
 * Keeps upright cylinders in parallel arrays and answers contact, floor and sight queries over a
 * square grid of cells. Adding or moving a collider only marks the grid stale; the next query, or
 * collider_grid_build, indexes the whole table again. The queries then visit just the cells near
 * the point or segment. Everything works on the one shared collider_table, and colliders leave it
 * all together through colliders_clear.
 */
#include "render3d/scene/colliders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render3d/scene/terrain_height.h"

ColliderTable collider_table;
// The position the last collider_overlap ended with. The column and path queries go through that
// function and overwrite it too, so read it before asking again.
float collider_out[2];

static void colliders_alloc() {
    ColliderTable& t = collider_table;
    if (t.x) return;
    t.x = (float*)std::calloc(COLLIDER_MAX, sizeof(float));
    t.z = (float*)std::calloc(COLLIDER_MAX, sizeof(float));
    t.r = (float*)std::calloc(COLLIDER_MAX, sizeof(float));
    t.ymin = (float*)std::calloc(COLLIDER_MAX, sizeof(float));
    t.ymax = (float*)std::calloc(COLLIDER_MAX, sizeof(float));
    t.sight_top = (float*)std::calloc(COLLIDER_MAX, sizeof(float));
}

// Returns the index that collider_hides_to and collider_set take, good until colliders_clear, or
// -1 when the table is full. Only the first dropped add since a clear is printed; the rest are
// counted.
int collider_add(float x, float z, float radius, float ymin, float ymax) {
    colliders_alloc();
    ColliderTable& t = collider_table;
    if (t.count >= COLLIDER_MAX) {
        if (t.dropped++ == 0) std::printf("colliders: table full at %d, further adds dropped\n", COLLIDER_MAX);
        return -1;
    }
    int i = t.count++;
    t.x[i] = x;
    t.z[i] = z;
    t.r[i] = radius;
    t.ymin[i] = ymin;
    t.ymax[i] = ymax;
    // Hides nothing until collider_hides_to raises it: the sight test wants sight_top above ymin,
    // and even a full column's ymin is equal to this.
    t.sight_top[i] = -COLLIDER_COLUMN;
    t.valid = 0;
    return i;
}

void collider_hides_to(int i, float top) {
    if (i >= 0 && i < collider_table.count) collider_table.sight_top[i] = top;
}

void collider_add_column(float x, float z, float radius) {
    collider_add(x, z, radius, -COLLIDER_COLUMN, COLLIDER_COLUMN);
}

// Keeps sight_top as it was. The next query indexes the whole table again, so a batch of moves
// costs one rebuild, while alternating moves and queries costs one each time.
void collider_set(int i, float x, float z, float radius, float ymin, float ymax) {
    ColliderTable& t = collider_table;
    if (i < 0 || i >= t.count) return;
    t.x[i] = x;
    t.z[i] = z;
    t.r[i] = radius;
    t.ymin[i] = ymin;
    t.ymax[i] = ymax;
    t.valid = 0;
}

// Positions beyond the map fall into the border cells, for colliders and queries alike, so the two
// still meet there.
static int cell_of(float c, float origin) {
    const ColliderTable& t = collider_table;
    float f = std::floor((c - origin + (float)t.half) / (float)COLLIDER_CELL);
    if (!(f >= 0.0f)) return 0;  // also NaN
    if (f > (float)(t.n - 1)) return t.n - 1;
    return (int)f;
}

// A counting sort: count per cell, sum to offsets, then place. Colliders 0, 1, 2 in cells 1, 0, 1
// of four make start 0, 1, 3, 3, 3 and index 1, 0, 2; cell k owns index[start[k]] up to, not
// including, index[start[k + 1]].
static void grid_index() {
    ColliderTable& t = collider_table;
    int n = (2 * terrain_frame.half) / COLLIDER_CELL;
    if (n < 1) n = 1;
    if (t.start && t.n != n) {
        std::free(t.start);
        t.start = nullptr;
    }
    // cell_of reads n and half from the table, so these are set before the loop that uses it.
    t.n = n;
    t.half = terrain_frame.half;
    t.origin_x = terrain_frame.origin_x;
    t.origin_z = terrain_frame.origin_z;
    size_t cells = (size_t)n * (size_t)n;
    if (!t.start) t.start = (int*)std::malloc((cells + 1) * sizeof(int));
    if (!t.index) t.index = (int*)std::malloc(COLLIDER_MAX * sizeof(int));
    for (size_t k = 0; k <= cells; ++k) t.start[k] = 0;
    std::vector<int> cell(t.count);
    for (int i = 0; i < t.count; ++i) {
        int k = cell_of(t.z[i], t.origin_z) * n + cell_of(t.x[i], t.origin_x);
        cell[i] = k;
        t.start[k + 1] += 1;
    }
    for (size_t k = 0; k < cells; ++k) t.start[k + 1] += t.start[k];
    std::vector<int> next(t.start, t.start + cells);
    for (int i = 0; i < t.count; ++i) t.index[next[cell[i]]++] = i;
    t.valid = 1;
}

void collider_grid_build() {
    colliders_alloc();
    grid_index();
    std::printf("colliders: %d\n", collider_table.count);
}

// A query after adds without a rebuild indexes the table first, so that it sees every collider.
static bool grid_ready() {
    ColliderTable& t = collider_table;
    // After a clear start is null; leaving here keeps the queries from reading it.
    if (t.count == 0) return false;
    if (!t.valid) grid_index();
    return true;
}

// Pushes a disc out of the colliders it overlaps. At distance 1.2 from a collider of radius 1, a
// disc of radius 0.5 moves 0.3 outwards to 1.5. The second pass catches overlaps that a later push
// caused. Contacts are sure to be found only while the two radii add up to no more than a cell.
bool collider_overlap(float x, float z, float radius, float ymin, float ymax) {
    collider_out[0] = x;
    collider_out[1] = z;
    if (!grid_ready()) return false;
    const ColliderTable& t = collider_table;
    int cx = cell_of(x, t.origin_x), cz = cell_of(z, t.origin_z);
    bool hit = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = cz - 1; row <= cz + 1; ++row) {
            if (row < 0 || row >= t.n) continue;
            for (int col = cx - 1; col <= cx + 1; ++col) {
                if (col < 0 || col >= t.n) continue;
                int k = row * t.n + col;
                for (int e = t.start[k]; e < t.start[k + 1]; ++e) {
                    int i = t.index[e];
                    float dx = x - t.x[i], dz = z - t.z[i];
                    float d2 = dx * dx + dz * dz;
                    float sum = t.r[i] + radius;
                    // Strict comparisons: a body standing exactly on a collider's top is not
                    // pushed aside.
                    if (!(ymin < t.ymax[i] && t.ymin[i] < ymax && d2 < sum * sum)) continue;
                    float d = std::sqrt(d2);
                    float ux = 1.0f, uz = 0.0f;
                    if (d > 0.0f) {
                        ux = dx / d;
                        uz = dz / d;
                    }
                    x += ux * (sum - d);
                    z += uz * (sum - d);
                    hit = true;
                }
            }
        }
    }
    collider_out[0] = x;
    collider_out[1] = z;
    return hit;
}

bool collider_overlap_column(float x, float z, float radius) {
    return collider_overlap(x, z, radius, -COLLIDER_COLUMN, COLLIDER_COLUMN);
}

float collider_floor(float x, float z, float radius, float y, float step, float floor) {
    if (!grid_ready()) return floor;
    const ColliderTable& t = collider_table;
    // Measured from y, not from the floor found so far, so a low top does not help reach a higher
    // one. With y 10 and step 0.5, a top at 10.3 counts and one at 11 does not.
    float top = y + step;
    int cx = cell_of(x, t.origin_x), cz = cell_of(z, t.origin_z);
    for (int row = cz - 1; row <= cz + 1; ++row) {
        if (row < 0 || row >= t.n) continue;
        for (int col = cx - 1; col <= cx + 1; ++col) {
            if (col < 0 || col >= t.n) continue;
            int k = row * t.n + col;
            for (int e = t.start[k]; e < t.start[k + 1]; ++e) {
                int i = t.index[e];
                float dx = x - t.x[i], dz = z - t.z[i];
                float sum = t.r[i] + radius;
                if (!(dx * dx + dz * dz < sum * sum)) continue;
                float h = t.ymax[i];
                if (h <= top && h > floor) floor = h;
            }
        }
    }
    return floor;
}

int collider_path_clear(float x0, float z0, float x1, float z1, float radius) {
    // Seven discs, both ends included, a sixth of the path apart.
    for (int s = 0; s <= 6; ++s) {
        float f = (float)s / 6.0f;
        if (collider_overlap_column(x0 + (x1 - x0) * f, z0 + (z1 - z0) * f, radius)) return 0;
    }
    return 1;
}

bool collider_sight_blocked(float ax, float ay, float az, float bx, float by, float bz) {
    if (!grid_ready()) return false;
    const ColliderTable& t = collider_table;
    const float dx = bx - ax, dy = by - ay, dz = bz - az;
    const float a = dx * dx + dz * dz;
    // Every cell the segment's box touches, and one more round it for the radii (each under a cell).
    const int c0 = cell_of(std::fmin(ax, bx), t.origin_x) - 1, c1 = cell_of(std::fmax(ax, bx), t.origin_x) + 1;
    const int r0 = cell_of(std::fmin(az, bz), t.origin_z) - 1, r1 = cell_of(std::fmax(az, bz), t.origin_z) + 1;
    for (int row = r0 < 0 ? 0 : r0; row <= r1 && row < t.n; ++row)
        for (int col = c0 < 0 ? 0 : c0; col <= c1 && col < t.n; ++col) {
            const int k = row * t.n + col;
            for (int e = t.start[k]; e < t.start[k + 1]; ++e) {
                const int i = t.index[e];
                const float top = t.sight_top[i];
                if (!(top > t.ymin[i])) continue;
                // Where the segment runs inside the collider's circle, as fractions t0..t1 of it.
                const float ex = ax - t.x[i], ez = az - t.z[i], r = t.r[i];
                // The crossings solve a t^2 + 2 b t + c = 0. From x 0 to 10 past a collider at 5
                // with radius 1: a 100, b -50, c 24, root 10, so t0 is 0.4 and t1 0.6.
                const float c = ex * ex + ez * ez - r * r;
                float t0 = 0.0f, t1 = 1.0f;
                // A vertical segment has no length in plan and would divide by zero; it is inside
                // the circle for its whole height or not at all.
                if (a < 1e-8f) {
                    if (c >= 0.0f) continue;
                } else {
                    const float b = ex * dx + ez * dz;
                    const float disc = b * b - a * c;
                    if (disc <= 0.0f) continue;
                    const float root = std::sqrt(disc);
                    t0 = std::fmax((-b - root) / a, 0.0f);
                    t1 = std::fmin((-b + root) / a, 1.0f);
                    if (t0 >= t1) continue;
                }
                const float y0 = ay + dy * t0, y1 = ay + dy * t1;
                if (std::fmin(y0, y1) < top && std::fmax(y0, y1) > t.ymin[i]) return true;
            }
        }
    return false;
}

// Keeps the collider arrays for reuse and frees only the grid. Indices handed out earlier no
// longer name the same colliders.
void colliders_clear() {
    ColliderTable& t = collider_table;
    t.count = 0;
    t.valid = 0;
    t.dropped = 0;
    std::free(t.start);
    std::free(t.index);
    t.start = nullptr;
    t.index = nullptr;
    t.n = 0;
}
