/*
 * Turns elevation images into shaped world heights and answers height queries over the finished
 * field. terrain_field_from_dem samples the image at each texel and passes the height through
 * terrain_shape, whose lake and coast values terrain_shape_of_map takes from a map. The queries
 * turn world metres into texels with terrain_frame and a cached scale, read height_field through
 * H, and return 0 while there is no field. After a change of terrain_frame, terrain_texel_scale
 * must go back to 0, or the queries keep the old scale.
 */
#include "render3d/scene/terrain_height.h"

#include "game/trip/maps.h"

#include <cmath>
#include <thread>
#include <vector>

#include "platform/threads.h"

TerrainFrame terrain_frame;
float* height_field = nullptr;
float terrain_texel_scale = 0.0f;

// Scratch of terrain_height: 0..3 weigh the columns, 4..7 the rows.
static float spline_weights[8];

// The callers here pass e0 above e1 for a ramp that falls as v grows: smooth01(1.3, 1.0, r) is 0
// at r = 1.3, 0.5 at 1.15 and 1 from 1.0 inward. The edges must differ, since their difference is
// the divisor.
static float smooth01(float e0, float e1, float v) {
    float t = (v - e0) / (e1 - e0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

float terrain_shape(const TerrainShape& t, float x, float z, float h) {
    if (t.zoza_carve && t.zoza_ex > 0.0f && t.zoza_ez > 0.0f) {
        float dx = (x - t.zoza_cx) / t.zoza_ex, dz = (z - t.zoza_cz) / t.zoza_ez;
        float r = std::sqrt(dx * dx + dz * dz);
        if (r < 1.3f) {
            float bed = t.zoza_level + 1.0f - 8.0f * smooth01(0.97f, 0.55f, r);
            float w = smooth01(1.3f, 1.0f, r);
            // Taking the lower of the two means the carve only digs: ground already under the bed
            // keeps its height.
            float cut = h < bed ? h : bed;
            h = h + (cut - h) * w;
        }
    }
    if (t.isle_mode == 1 || t.isle_mode == 2) {
        float e;
        if (t.isle_mode == 1) {
            float dx = x - t.isle_cx, dz = z - t.isle_cz;
            e = (float)t.half - std::sqrt(dx * dx + dz * dz);
        } else {
            float ax = std::fabs(x - t.origin_x), az = std::fabs(z - t.origin_z);
            e = (float)t.half - (ax > az ? ax : az);
        }
        // With a margin of 100 and a fall of 200, w is 1 up to e = 100, 0.5 at 200 and 0 from 300.
        // Outside the border e is negative, so the full cut holds there.
        float w = smooth01(t.coast_margin + t.coast_fall, t.coast_margin, e);
        float floor = t.sea_level - 25.0f;
        float cut = h < floor ? h : floor;
        h = h + (cut - h) * w;
    }
    return h;
}

void terrain_field_from_dem(const uint16_t* dem, int width, float dem_min, float dem_max, float dem_base,
                            const TerrainShape& shape, float* out) {
    const float texel = 2.0f * (float)shape.half / (float)TERRAIN_N;
    auto rows = [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            // For a width of 2048, row 0 gives v = -0.25, so r0 = -1 and fv = 0.75; ra and rb both
            // clamp to 0 and the edge row is used alone.
            float v = ((float)j + 0.5f) / (float)TERRAIN_N * (float)width - 0.5f;
            int r0 = (int)std::floor(v);
            float fv = v - (float)r0;
            int ra = r0 < 0 ? 0 : (r0 > width - 1 ? width - 1 : r0);
            int rb = r0 + 1 < 0 ? 0 : (r0 + 1 > width - 1 ? width - 1 : r0 + 1);
            float z = shape.origin_z - (float)shape.half + ((float)j + 0.5f) * texel;
            for (int i = 0; i < TERRAIN_N; ++i) {
                float u = ((float)i + 0.5f) / (float)TERRAIN_N * (float)width - 0.5f;
                int c0 = (int)std::floor(u);
                float fu = u - (float)c0;
                int ca = c0 < 0 ? 0 : (c0 > width - 1 ? width - 1 : c0);
                int cb = c0 + 1 < 0 ? 0 : (c0 + 1 > width - 1 ? width - 1 : c0 + 1);
                float a = dem[(size_t)ra * width + ca], b = dem[(size_t)ra * width + cb];
                float c = dem[(size_t)rb * width + ca], d = dem[(size_t)rb * width + cb];
                float top = a + (b - a) * fu, bot = c + (d - c) * fu;
                float s = (top + (bot - top) * fv) / 65535.0f;
                float h = dem_height_of_sample(s, dem_min, dem_max, dem_base);
                float x = shape.origin_x - (float)shape.half + ((float)i + 0.5f) * texel;
                out[(size_t)j * TERRAIN_N + i] = terrain_shape(shape, x, z, h);
            }
        }
    };
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    if (n < 1) n = 1;
    if (n > 16) n = 16;
    threads_bands(TERRAIN_N, (int)n, [&rows](int64_t a, int64_t b) { rows((int)a, (int)b); });
}

// Does no checks: callers first test height_field for null and clamp both indices.
static inline float H(int i, int j) { return height_field[(size_t)j * TERRAIN_N + i]; }

static float texel_scale() {
    if (terrain_texel_scale == 0.0f) terrain_texel_scale = (float)TERRAIN_N / (2.0f * (float)terrain_frame.half);
    return terrain_texel_scale;
}

float terrain_height_bilinear(float x, float z) {
    if (!height_field) return 0.0f;
    float s = texel_scale();
    float u = ((x - terrain_frame.origin_x) + (float)terrain_frame.half) * s;
    float v = ((z - terrain_frame.origin_z) + (float)terrain_frame.half) * s;
    int i = (int)std::floor(u), j = (int)std::floor(v);
    // Stops at TERRAIN_N - 2 so that i + 1 is still a sample. The fraction is taken from the
    // clamped index and clamped in turn, so points outside the square read the border height.
    i = i < 0 ? 0 : (i > TERRAIN_N - 2 ? TERRAIN_N - 2 : i);
    j = j < 0 ? 0 : (j > TERRAIN_N - 2 ? TERRAIN_N - 2 : j);
    float fx = u - (float)i, fz = v - (float)j;
    fx = fx < 0.0f ? 0.0f : (fx > 1.0f ? 1.0f : fx);
    fz = fz < 0.0f ? 0.0f : (fz > 1.0f ? 1.0f : fz);
    float a = H(i, j) + (H(i + 1, j) - H(i, j)) * fx;
    float b = H(i, j + 1) + (H(i + 1, j + 1) - H(i, j + 1)) * fx;
    return a + (b - a) * fz;
}

static void spline_set(float t, float* w) {
    float t2 = t * t, t3 = t2 * t, it = 1.0f - t;
    w[0] = it * it * it / 6.0f;
    w[1] = (4.0f - 6.0f * t2 + 3.0f * t3) / 6.0f;
    w[3] = t3 / 6.0f;
    // Taken as the rest to 1, so that flat ground keeps its height; t = 0 gives 1/6, 4/6, 1/6, 0.
    w[2] = 1.0f - w[0] - w[1] - w[3];
}

// The spline smooths the samples instead of passing through them: a lone 9 m sample on ground at 0
// reads 9 x 4/6 x 4/6 = 4 m at its centre.
float terrain_height(float x, float z) {
    if (!height_field) return 0.0f;
    float s = texel_scale();
    float u = ((x - terrain_frame.origin_x) + (float)terrain_frame.half) * s - 0.5f;
    float v = ((z - terrain_frame.origin_z) + (float)terrain_frame.half) * s - 0.5f;
    int i = (int)std::floor(u), j = (int)std::floor(v);
    float tx = u - (float)i, tz = v - (float)j;
    tx = tx < 0.0f ? 0.0f : (tx > 1.0f ? 1.0f : tx);
    tz = tz < 0.0f ? 0.0f : (tz > 1.0f ? 1.0f : tz);
    spline_set(tx, spline_weights);
    spline_set(tz, spline_weights + 4);
    int cols[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        int c = i - 1 + k, r = j - 1 + k;
        cols[k] = c < 0 ? 0 : (c > TERRAIN_N - 1 ? TERRAIN_N - 1 : c);
        rows[k] = r < 0 ? 0 : (r > TERRAIN_N - 1 ? TERRAIN_N - 1 : r);
    }
    float result = 0.0f;
    for (int r = 0; r < 4; ++r) {
        float sum = 0.0f;
        sum += spline_weights[0] * H(cols[0], rows[r]);
        sum += spline_weights[1] * H(cols[1], rows[r]);
        sum += spline_weights[2] * H(cols[2], rows[r]);
        sum += spline_weights[3] * H(cols[3], rows[r]);
        result += spline_weights[4 + r] * sum;
    }
    return result;
}

// Takes and returns 16.16 fixed point: 1.5 m is 98304. It uses the bilinear query, so it can
// differ from terrain_height at the same point.
int32_t terrain_height_fixed(int32_t x, int32_t z) {
    float h = terrain_height_bilinear((float)x / 65536.0f, (float)z / 65536.0f);
    return (int32_t)(h * 65536.0f);
}

TerrainShape terrain_shape_of_map(const MapDef* m) {
    TerrainShape s;
    s.half = m->half;
    s.origin_x = m->origin_x;
    s.origin_z = m->origin_z;
    s.zoza_level = m->zoza_lvl;
    s.zoza_cx = m->zoza_cx;
    s.zoza_cz = m->zoza_cz;
    s.zoza_ex = m->zoza_ex;
    s.zoza_ez = m->zoza_ez;
    s.zoza_carve = m->zoza_baked ? 0 : 1;
    s.sea_level = m->sea;
    s.isle_cx = m->isle_cx;
    s.isle_cz = m->isle_cz;
    s.coast_margin = m->coast_margin;
    s.coast_fall = m->coast_fall;
    // A map gets the square coast or none; mode 1 is not set here.
    s.isle_mode = m->coast_margin != 0.0f ? 2 : 0;
    return s;
}
