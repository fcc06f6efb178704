/*
 * Measures how far each patch of water lies from land and answers distance queries from the
 * result. shore_field_build marks grid cells as land or water by terrain height, then two sweeps
 * spread distances outward from the land. The queries share shore_grid and return 0 until a build
 * has run. The grid keeps the map it was built from until the next build, while the swim, boat and
 * island functions read map_current directly.
 */
#include "game/trip/shore_field.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/trip/maps.h"
#include "render3d/scene/terrain_height.h"

ShoreGrid shore_grid = {};

// Start value for water no sweep has reached yet. It lies above SHORE_FAR, so on a map without
// land shore_max skips it.
static const float shore_water = 99999.0f;

static float& shore_at(int i, int j) { return shore_grid.d[j * SHORE_N + i]; }

void shore_field_build() {
    const MapDef* m = map_current;
    if (!m) return;
    ShoreGrid& g = shore_grid;
    // Allocated on the first build and reused by later ones.
    if (!g.d) g.d = (float*)std::calloc(SHORE_CELLS, sizeof(float));
    g.half = terrain_frame.half;
    g.cx = terrain_frame.origin_x;
    g.cz = terrain_frame.origin_z;
    // Integer metres: a half of 4096 gives 8192 / 96 = 85, so the cells span 8160 m and the last
    // 32 m on the high x and z sides fall outside the grid.
    g.cell = (2 * g.half) / SHORE_N;
    g.land = 0;
    const float cell = (float)g.cell;
    for (int j = 0; j < SHORE_N; ++j) {
        for (int i = 0; i < SHORE_N; ++i) {
            float h = terrain_height_bilinear(shore_col_centre(i), shore_row_centre(j));
            // Only the sea level is compared, so a lake bed above it counts as land, as does
            // ground exactly at sea level.
            if (h < m->sea) {
                shore_at(i, j) = shore_water;
            } else {
                shore_at(i, j) = 0.0f;
                g.land += 1;
            }
        }
    }
    // The diagonal step is the cell times the square root of 2: 85 m straight, about 120.2 m
    // across.
    const float s = cell, d = cell * (92681.0f / 65536.0f);
    // Forward sweep: each cell looks only at neighbours already settled, to its left and in the
    // row before, so distance spreads towards higher i and j.
    for (int j = 0; j < SHORE_N; ++j) {
        for (int i = 0; i < SHORE_N; ++i) {
            float v = shore_at(i, j);
            if (i > 0) v = std::fmin(v, shore_at(i - 1, j) + s);
            if (j > 0) {
                v = std::fmin(v, shore_at(i, j - 1) + s);
                if (i > 0) v = std::fmin(v, shore_at(i - 1, j - 1) + d);
                if (i < SHORE_N - 1) v = std::fmin(v, shore_at(i + 1, j - 1) + d);
            }
            shore_at(i, j) = v;
        }
    }
    // The backward sweep covers the other directions. Water two cells left of the only land in a
    // row may still hold 99999 after the first sweep; here it gets 85 + 85 = 170. Land stays 0
    // throughout, since every step added is positive.
    for (int j = SHORE_N - 1; j >= 0; --j) {
        for (int i = SHORE_N - 1; i >= 0; --i) {
            float v = shore_at(i, j);
            if (i < SHORE_N - 1) v = std::fmin(v, shore_at(i + 1, j) + s);
            if (j < SHORE_N - 1) {
                v = std::fmin(v, shore_at(i, j + 1) + s);
                if (i < SHORE_N - 1) v = std::fmin(v, shore_at(i + 1, j + 1) + d);
                if (i > 0) v = std::fmin(v, shore_at(i - 1, j + 1) + d);
            }
            shore_at(i, j) = v;
        }
    }
    std::printf("coast: %d of %d cells are land (%d m each); open water reaches %d m from the nearest shore\n", g.land,
                SHORE_CELLS, g.cell, (int)shore_max());
}

// The floor of a grid coordinate, held in range before it becomes an integer (a far or NaN point
// lands on an edge cell, never on an undefined conversion).
static int shore_index(float u, int* inside) {
    float f = std::floor(u);
    // Written as a negated test so that NaN, which fails every comparison, also takes this branch.
    if (!(f >= 0.0f)) {
        *inside = 0;
        return 0;
    }
    if (f > (float)(SHORE_N - 1)) {
        *inside = 0;
        return SHORE_N - 1;
    }
    return (int)f;
}

static float shore_u(float x) { return (x - shore_grid.cx + (float)shore_grid.half) / (float)shore_grid.cell; }
static float shore_w(float z) { return (z - shore_grid.cz + (float)shore_grid.half) / (float)shore_grid.cell; }

float shore_distance(float x, float z) {
    const ShoreGrid& g = shore_grid;
    if (!g.d || g.cell <= 0) return 0.0f;
    // One flag serves both axes: shore_index only ever clears it, so either coordinate off the
    // grid is enough.
    int inside = 1;
    int i = shore_index(shore_u(x), &inside);
    int j = shore_index(shore_w(z), &inside);
    float v = g.d[j * SHORE_N + i];
    if (inside) return v;
    float dx = x - shore_col_centre(i), dz = z - shore_row_centre(j);
    // An edge cell of 170 with the point 300 m from its centre gives 470.
    return v + std::sqrt(dx * dx + dz * dz);
}

float shore_distance_smooth(float x, float z) {
    const ShoreGrid& g = shore_grid;
    if (!g.d || g.cell <= 0) return 0.0f;
    // The half-cell shift puts cell centres on whole numbers: a grid position of 10.75 becomes
    // 10.25, which blends centre 10 at 75 percent with centre 11 at 25.
    float u = shore_u(x) - 0.5f, w = shore_w(z) - 0.5f;
    float fi = std::floor(u), fj = std::floor(w);
    // An infinite or NaN coordinate has no usable fraction; shore_distance holds its index on the
    // grid instead.
    if (!std::isfinite(fi) || !std::isfinite(fj)) return shore_distance(x, z);
    float fu = u - fi, fw = w - fj;
    // The centres are formed in float, with no integer index, so corners beyond the grid work and
    // take the edge estimate.
    float x0 = g.cx - (float)g.half + (fi + 0.5f) * (float)g.cell, x1 = x0 + (float)g.cell;
    float z0 = g.cz - (float)g.half + (fj + 0.5f) * (float)g.cell, z1 = z0 + (float)g.cell;
    float a = shore_distance(x0, z0), b = shore_distance(x1, z0);
    float c = shore_distance(x0, z1), e = shore_distance(x1, z1);
    float top = a + (b - a) * fu, bottom = c + (e - c) * fu;
    return top + (bottom - top) * fw;
}

float shore_max() {
    if (!shore_grid.d) return 0.0f;
    float m = 0.0f;
    for (int k = 0; k < SHORE_CELLS; ++k) {
        float v = shore_grid.d[k];
        if (m < v && v < SHORE_FAR) m = v;
    }
    return m;
}

float shore_land_share() {
    if (!shore_grid.d) return 0.0f;
    int n = 0;
    // Exact comparison holds because the sweeps leave land cells at precisely 0.
    for (int k = 0; k < SHORE_CELLS; ++k) n += shore_grid.d[k] == 0.0f;
    return (float)n / (float)SHORE_CELLS;
}

// Not clamped to the grid; a coordinate far outside it (or NaN) is held within +-1e9 cells.
static int shore_floor(float u) {
    float f = std::floor(u);
    // The negated form sends NaN here as well.
    if (!(f > -1e9f)) return -1000000000;
    if (f > 1e9f) return 1000000000;
    return (int)f;
}

int shore_col(float x) { return shore_grid.cell > 0 ? shore_floor(shore_u(x)) : 0; }

int shore_row(float z) { return shore_grid.cell > 0 ? shore_floor(shore_w(z)) : 0; }

float shore_col_centre(int i) {
    return shore_grid.cx - (float)shore_grid.half + ((float)i + 0.5f) * (float)shore_grid.cell;
}

float shore_row_centre(int j) {
    return shore_grid.cz - (float)shore_grid.half + ((float)j + 0.5f) * (float)shore_grid.cell;
}

// A finite point off the grid counts as water even beside a land edge cell, because the distance
// to that cell's centre is added.
bool shore_is_water(float x, float z) { return shore_distance(x, z) > 0.0f; }

float mapdef_swim_limit() { return map_current ? map_current->swim_r : 9999.0f; }

float mapdef_boat_limit() { return map_current ? map_current->swim_r * (170394.0f / 65536.0f) : 9999.0f; }

float shore_current_factor(float x, float z, float limit) {
    // With a limit of 400, a distance of 355 gives 0, 377.5 gives 0.5 and 400 gives 1.
    float f = (shore_distance(x, z) - (limit - 45.0f)) / 45.0f;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

float isle_distance(float x, float z) {
    if (!map_current) return 0.0f;
    float dx = x - map_current->isle_cx, dz = z - map_current->isle_cz;
    return std::sqrt(dx * dx + dz * dz);
}
