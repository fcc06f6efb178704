// The ground-cover cell generator: jittered points 1.4142 m apart over one stream cell, each kept by
// the chance of its warped 11 m patch, the ground and the camp, from a random lane seeded by the cell.
#include <climits>
#include <cmath>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "render3d/models/cover.h"
#include "render3d/models/placement.h"
#include "render3d/models/streams.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"

int cover_patch_class(float wx, float wz) {
    const uint32_t H = (uint32_t)(int)floorf(wx / 11.0f) * 73856093u ^ (uint32_t)(int)floorf(wz / 11.0f) * 19349663u;
    const int32_t h = (int32_t)H;
    if (h == INT_MIN) return -1;
    return (h < 0 ? -h : h) % 13;
}

void scatter_cell_fill(const Stream* s, int cx, int cz, int band, CellFill* out) {
    const int kind = s->kind;
    int U;
    if (kind == 4) U = 12;
    else if (kind >= 20 && kind <= 31) U = kind - 20;
    else return;  // no other kind is grown
    const uint32_t hash = (uint32_t)cx * 73856093u ^ (uint32_t)cz * 19349663u ^ (uint32_t)band * 83492791u ^
                          (uint32_t)kind * 2654435761u;
    // Lane 3's draws from a state of the cell's own, so that cells fill on any thread.
    uint32_t st = rng_seeded_state(3, hash);
    const float size = s->size;
    const float x0 = (float)cx * size, z0 = (float)cz * size;
    const float step = 92681.0f / 65536.0f;
    const float lift = q16(0.4), dry = q16(1.4), sink = q16(0.03);
    for (float z = z0; z < z0 + size; z += step) {
        for (float x = x0; x < x0 + size; x += step) {
            const float px = x + seed_unit_of(&st) * step;
            const float pz = z + seed_unit_of(&st) * step;
            const float h = terrain_height_bilinear(px, pz);
            const float w = water_level_at(px, pz);
            float d = 0.0f;
            if (h >= w + lift && h <= 600.0f) {
                const float wx = px + 9.0f * noise_fbm(px, pz, 3277);
                const float wz = pz + 9.0f * noise_fbm(px + 71.0f, pz, 3277);
                if (cover_patch_class(wx, wz) == U) {
                    const float f = ortho_forest(px, pz);
                    d = q16(0.75) * (1.0f - q16(0.8) * f) * smoothstep(q16(0.8), 2.0f, corridor_distance(px, pz)) *
                        smoothstep(600.0f, 520.0f, h);
                }
            }
            const float scale = seed_span_of(&st, 1.0f, q16(1.6));
            if (h < w + dry) d = 0.0f;
            if (d > 0.0f) d = d * camp_fade(px, pz, 0);
            if (!(seed_unit_of(&st) < d)) continue;
            const float y = h - sink;
            const float yaw = seed_unit_of(&st) * 6.28318531f;
            const float v7 = seed_unit_of(&st);
            const float v8 = seed_span_of(&st, q16(0.6), 1.0f);
            cell_fill_add(out, px, y, pz, scale, yaw, v7, v8);
        }
    }
}
