/*
 * Keeps a fixed pool of fish actors around the hiker instead of filling the whole lake.
 * shoals_update creates the pool on its first call, scatters it anew when the hiker has moved far
 * enough, and then swims each fish round its own circle. A radius of 0 marks a fish without a
 * place, and a far-off centre in px forces a new scatter at the next update; shoal_hide sets both.
 */
#include "game/life/shoal.h"

#include <cmath>
#include <cstdio>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"

ShoalState shoal_state = {};

static const float PI = 3.14159265358979f;

void shoal_init() {
    ShoalState& s = shoal_state;
    if (s.ready) return;
    // Set before the model is looked up, so a missing model is not searched for again on each
    // update.
    s.ready = 1;
    Model* m = town_model("fish");
    s.loaded = m ? 1 : 0;
    for (int i = 0; i < SHOAL_FISH; ++i) {
        s.actor[i] = nullptr;
        s.cx[i] = s.cz[i] = s.radius[i] = s.phase[i] = s.speed[i] = s.depth[i] = 0.0f;
        s.scale[i] = 1.0f;
        if (!m) continue;
        Actor* a = actor_new(m);
        a->visible = 0;
        a->casts = 0;
        s.actor[i] = a;
    }
    s.px = -99999.0f;
    s.pz = 0.0f;
}

// Tangent to the circle, as a yaw h faces (-sin h, -cos h). At phase 0 with positive speed the
// fish moves towards +x, and -pi/2 faces exactly there.
float fish_heading(float phase, float speed) { return speed < 0.0f ? phase + PI / 2.0f : phase - PI / 2.0f; }

// Compares the heading with the direction of a tiny step along the circle. A speed of 0 gives no
// direction and returns false.
bool shoal_heading_ok(float phase, float speed) {
    const float h = fish_heading(phase, speed);
    const float fx = -std::sin(h), fz = -std::cos(h);
    const float p1 = phase + speed * 0.001f;
    float dx = std::sin(p1) - std::sin(phase), dz = std::cos(p1) - std::cos(phase);
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len <= 0.0f) return false;
    dx /= len;
    dz /= len;
    return fx * dx + fz * dz > 0.9f;
}

bool shoal_fish_place(int i) {
    if (i < 0 || i >= SHOAL_FISH) return false;
    ShoalState& s = shoal_state;
    for (int t = 0; t < 12; ++t) {
        const float a = 2.0f * PI * rng_float1();
        // The square root spreads the fish evenly over the disc; without it they would crowd at
        // the centre.
        const float d = std::sqrt(rng_float1()) * 26.0f;
        const float x = s.px + std::sin(a) * d, z = s.pz + std::cos(a) * d;
        const float v = water_level_at(x, z) - terrain_height(x, z);
        // Only the centre of the circle is tested for depth, so part of the path may still cross
        // shallows or land.
        if (v < q16(0.6) || v > 18.0f) continue;
        s.cx[i] = x;
        s.cz[i] = z;
        s.radius[i] = 1.0f + q16(3.5) * rng_float1();
        s.phase[i] = 2.0f * PI * rng_float1();
        float w = q16(0.1) + q16(0.22) * rng_float1();
        if (rng_float1() < 0.5f) w = -w;
        s.speed[i] = w;
        const float depth = v * (q16(0.1) + q16(0.22) * rng_float1());
        // Fish stay near the surface: a fifth of 1 m of water gives 0.2, and of 10 m gives 2, cut
        // to 0.85.
        s.depth[i] = std::fmin(std::fmax(depth, q16(0.2)), q16(0.85));
        s.scale[i] = q16(0.9) + rng_float1();
        return true;
    }
    return false;
}

void shoal_place() {
    ShoalState& s = shoal_state;
    s.px = hiker_state.x;
    s.pz = hiker_state.z;
    int placed = 0;
    for (int i = 0; i < SHOAL_FISH; ++i) {
        if (shoal_fish_place(i))
            ++placed;
        else
            s.radius[i] = 0.0f;
    }
    if (dev_switch_set("R3D_SHOAL_LOG"))
        printf("shoal: %d of %d placed within 26 m of %d,%d\n", placed, SHOAL_FISH, (int)s.px, (int)s.pz);
}

void shoal_hide() {
    ShoalState& s = shoal_state;
    for (int i = 0; i < SHOAL_FISH; ++i) {
        if (s.actor[i]) s.actor[i]->visible = 0;
        s.radius[i] = 0.0f;
    }
    s.px = -99999.0f;
    s.pz = 0.0f;
}

void shoals_update(float dt) {
    shoal_init();
    ShoalState& s = shoal_state;
    if (!s.loaded || screen_id == 0) return;
    const float hx = hiker_state.x - s.px, hz = hiker_state.z - s.pz;
    // 13 is half the scatter radius, so the hiker stays well inside the disc between two scatters.
    if (hx * hx + hz * hz > 13.0f * 13.0f) shoal_place();
    const float T = hiker_state.clock;
    for (int i = 0; i < SHOAL_FISH; ++i) {
        Actor* a = s.actor[i];
        if (!a) continue;
        if (s.radius[i] <= 0.0f) {
            a->visible = 0;
            continue;
        }
        s.phase[i] += s.speed[i] * dt;
        const float x = s.cx[i] + std::sin(s.phase[i]) * s.radius[i];
        const float z = s.cz[i] + std::cos(s.phase[i]) * s.radius[i];
        const float level = water_level_at(x, z), ground = terrain_height(x, z);
        float y = level - s.depth[i];
        // Clear of the bed first, then under the surface, so the surface wins in a conflict. The
        // margins need 0.30 of water and shown fish have at least 0.35, so both hold.
        y = std::fmax(y, ground + q16(0.18));
        y = std::fmin(y, level - q16(0.12));
        // The fish vanishes where its circle runs too shallow, but its phase goes on, so it
        // reappears farther along.
        if (level - ground < q16(0.35)) {
            a->visible = 0;
            continue;
        }
        // The index shifts the tail-wagging sway, so the fish do not turn in step.
        const float yaw = fish_heading(s.phase[i], s.speed[i]) + q16(0.3) * std::sin(6.0f * (T + q16(0.7) * (float)i));
        a->x = x;
        a->y = y;
        a->z = z;
        a->yaw = yaw;
        a->scale = s.scale[i];
        // Seen through the water: the deeper, the darker and the more of the lake's green-blue, so
        // that the fish read as shapes under the surface and not as lit bodies lying on it.
        const float k = std::fmin(std::fmax((level - y) / q16(0.85), 0.0f), 1.0f);
        // At the surface the tint is 0.42, 0.54, 0.56; from 0.85 down it is 0.18, 0.28, 0.36, with
        // red losing the largest share.
        a->tint[0] = q16(0.42) - q16(0.24) * k;
        a->tint[1] = q16(0.54) - q16(0.26) * k;
        a->tint[2] = q16(0.56) - q16(0.2) * k;
        Mat4 m;
        // The matrix is built from the same values as the actor's fields, so a change to one must
        // be made in both.
        mat4_model(&m, x, y, z, yaw, s.scale[i]);
        for (int k = 0; k < 16; ++k) a->mat[k] = m.m[k];
        a->visible = 1;
    }
}
