#include "game/camp/camp_layout.h"

#include <cmath>
#include <cstdio>

#include "game/trip/maps.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"

CampRing camp_ring = {};

static const float PI = 3.14159265358979f;

float camp_ground_score(float x, float z) {
    float lo = terrain_height(x, z), hi = lo, penalty = 0.0f;
    int wet = 0;
    const float radii[5] = {3.0f, 6.0f, 9.0f, 11.5f, 14.0f};
    for (int ri = 0; ri < 5; ++ri)
        for (int i = 0; i < 16; ++i) {
            float t = 2.0f * PI * (float)i / 16.0f;
            float px = x + radii[ri] * std::cos(t), pz = z + radii[ri] * std::sin(t);
            float h = terrain_height(px, pz);
            if (h < water_level_at(px, pz) + 1.2f) {
                penalty += 10.0f;
                ++wet;
            }
            if (ri < 4) {
                lo = h < lo ? h : lo;
                hi = h > hi ? h : hi;
            }
            if (ri == 2) {
                float g = ground_slope_factor(px, pz);
                if (g > 0.12f) penalty += 20.0f * (g - 0.12f);
            }
        }
    camp_ring.rise = hi - lo;
    camp_ring.wet = wet;
    return camp_ring.rise + penalty;
}

void camp_layout_choose(float x, float z, int yaw_degrees) {
    float y = (float)yaw_degrees * PI / 180.0f;
    float dx = -std::sin(y), dz = -std::cos(y), sx = std::cos(y), sz = -std::sin(y);
    float px = x + 6.0f * dx + 2.0f * sx, pz = z + 6.0f * dz + 2.0f * sz;
    float bx = px, bz = pz, best = 1000000.0f;
    for (int f = -40; f <= 8; f += 2)
        for (int k = -20; k <= 20; k += 2) {
            float cx = x + (float)f * dx + (float)k * sx, cz = z + (float)f * dz + (float)k * sz;
            float score = camp_ground_score(cx, cz) + 0.05f * std::hypot(cx - px, cz - pz);
            if (score < best) {
                best = score;
                bx = cx;
                bz = cz;
            }
        }
    camp_ring.x = bx;
    camp_ring.z = bz;
    camp_ring.yaw = y;
    camp_ring.has_camp = 1;
    camp_ground_score(bx, bz);
    printf("camp: pitch at %d,%d - ground rises %d cm over the ring, %d samples by the water\n", (int)bx, (int)bz,
           (int)(camp_ring.rise * 100.0f), camp_ring.wet);
}

int camp_contains(float x, float z, float margin) {
    if (!camp_ring.has_camp) return 0;
    float dx = x - camp_ring.x, dz = z - camp_ring.z, r = 14.0f + margin;
    return dx * dx + dz * dz < r * r ? 1 : 0;
}

float camp_fade(float x, float z, int flag) {
    float dx = x - camp_ring.x, dz = z - camp_ring.z, d2 = dx * dx + dz * dz;
    if (!camp_ring.has_camp || d2 > 169.0f) return 1.0f;
    float t = (std::sqrt(d2) - 10.0f) / 3.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float f = t * t * (3.0f - 2.0f * t);
    return flag ? 0.08f + 0.92f * f : f;
}
