/*
 * Picks the fire ring's centre and derives the camp's other positions from it. camp_layout_choose
 * scores a grid of candidates with camp_ground_score and stores the winner and its yaw in
 * camp_ring. Tents, crates, boxes, stump and seats are computed from camp_ring at each call, so
 * the choice must be made before they are asked for.
 */
#include "game/camp/camp_layout.h"

#include <cmath>
#include <cstdio>

#include "game/camp/world_things.h"
#include "game/trip/maps.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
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
            // Ground less than 1.2 m above the water costs 10 a sample, far more than a normal
            // rise, so dry spots win.
            if (h < water_level_at(px, pz) + 1.2f) {
                penalty += 10.0f;
                ++wet;
            }
            // The outermost circle of 14 m is tested for water only; its height does not count
            // towards the rise.
            if (ri < 4) {
                lo = h < lo ? h : lo;
                hi = h > hi ? h : hi;
            }
            if (ri == 2) {
                float g = ground_slope_factor(px, pz);
                // A slope factor of 0.2 adds 20 x 0.08 = 1.6.
                if (g > 0.12f) penalty += 20.0f * (g - 0.12f);
            }
        }
    camp_ring.rise = hi - lo;
    camp_ring.wet = wet;
    return camp_ring.rise + penalty;
}

void camp_layout_choose(float x, float z, int yaw_degrees) {
    float y = (float)yaw_degrees * PI / 180.0f;
    // (dx, dz) points ahead and (sx, sz) sideways: at yaw 0 they are (0, -1) and (1, 0).
    float dx = -std::sin(y), dz = -std::cos(y), sx = std::cos(y), sz = -std::sin(y);
    float px = x + 6.0f * dx + 2.0f * sx, pz = z + 6.0f * dz + 2.0f * sz;
    float bx = px, bz = pz, best = 1000000.0f;
    // Searches from 40 m behind the start to 8 m ahead and 20 m to either side in 2 m steps, 25 x
    // 21 = 525 candidates.
    for (int f = -40; f <= 8; f += 2)
        for (int k = -20; k <= 20; k += 2) {
            float cx = x + (float)f * dx + (float)k * sx, cz = z + (float)f * dz + (float)k * sz;
            // Distance from the preferred spot weighs little: 20 m away costs as much as 1 m of
            // rise.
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
    // Scored once more because rise and wet still describe the last candidate tried, not the
    // chosen one.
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
    // Smoothstep between 10 and 13 m: at 11.5 m t is 0.5 and the result 0.5, or 0.54 with the
    // flag.
    float t = (std::sqrt(d2) - 10.0f) / 3.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float f = t * t * (3.0f - 2.0f * t);
    return flag ? 0.08f + 0.92f * f : f;
}

static float rad(float d) { return d * PI / 180.0f; }

float camp_ring_offset_x(float a, float r) { return camp_ring.x - std::sin(a) * r; }
float camp_ring_offset_z(float a, float r) { return camp_ring.z - std::cos(a) * r; }
float camp_ring_yaw() { return camp_ring.yaw; }

float camp_ring_dist2(float x, float z) {
    const float dx = x - camp_ring.x, dz = z - camp_ring.z;
    return dx * dx + dz * dz;
}

float camp_pitch_angle(int p) {
    // Pitches 0, 1, 2, 3 give m = 0, 11, 1, 10, so 42.5, 317.5, 67.5 and 292.5 degrees: mirrored
    // pairs working back from the front. Twelve pitches, 0 to 11, fill the ring.
    const int m = p % 2 == 0 ? p / 2 : 11 - (p - 1) / 2;
    return camp_ring.yaw + rad(42.5f + 25.0f * (float)m);
}

float camp_tent_x(int p) { return camp_ring_offset_x(camp_pitch_angle(p), 9.0f); }
float camp_tent_z(int p) { return camp_ring_offset_z(camp_pitch_angle(p), 9.0f); }
float camp_pitch_front_x(int p) { return camp_ring_offset_x(camp_pitch_angle(p), q16(6.4)); }
float camp_pitch_front_z(int p) { return camp_ring_offset_z(camp_pitch_angle(p), q16(6.4)); }
float camp_crate_x(int p) {
    const float a = camp_pitch_angle(p);
    // Moves 1.1 m at right angles to the pitch's ray, along (cos a, -sin a); camp_crate_z must use
    // the same direction.
    return camp_ring_offset_x(a, q16(6.8)) + std::cos(a) * q16(1.1);
}
float camp_crate_z(int p) {
    const float a = camp_pitch_angle(p);
    return camp_ring_offset_z(a, q16(6.8)) - std::sin(a) * q16(1.1);
}
float camp_bearbox_x(int p) { return camp_ring_offset_x(camp_pitch_angle(p), q16(11.4)); }
float camp_bearbox_z(int p) { return camp_ring_offset_z(camp_pitch_angle(p), q16(11.4)); }
float camp_stump_x() { return camp_ring_offset_x(camp_ring.yaw - rad(18.0f), 7.5f); }
float camp_stump_z() { return camp_ring_offset_z(camp_ring.yaw - rad(18.0f), 7.5f); }

Thing* camp_ring_seats() {
    const float offsets[4] = {50.0f, -50.0f, 140.0f, -140.0f};
    Thing* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        const float a = camp_ring.yaw + rad(offsets[i]);
        const float x = camp_ring_offset_x(a, q16(3.8)), z = camp_ring_offset_z(a, q16(3.8));
        Thing* t = thing_new(3, "log", x, z, a, q16(0.06), q16(2.2), i);
        // Two circles half a metre either side of the middle stand in for the long log, covering
        // about 1.9 m of it.
        const float rx = std::cos(a) * 0.5f, rz = -std::sin(a) * 0.5f;
        collider_add(x - rx, z - rz, q16(0.45), -COLLIDER_COLUMN, COLLIDER_COLUMN);
        collider_add(x + rx, z + rz, q16(0.45), -COLLIDER_COLUMN, COLLIDER_COLUMN);
        const float dx = camp_ring.x - x, dz = camp_ring.z - z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // The sitting spot lies 0.3 m from the log towards the fire; the length test avoids a
        // division by zero.
        t->sx = x + (len > 0.0f ? dx / len : 0.0f) * q16(0.3);
        t->sz = z + (len > 0.0f ? dz / len : 0.0f) * q16(0.3);
        // Forward is (-sin, -cos), so both signs are turned to make the sitter face the fire.
        t->syaw = std::atan2(-dx, -dz);
        if (!first) first = t;
    }
    return first;
}
