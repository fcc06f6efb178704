// Screen particles (flames, sparks, smoke and splashes simulated in world space and drawn as glow
// sprites), the lightning bolt, and the glow texture they share.
#include "game/hud/particles.h"

#include <cmath>
#include <cstdlib>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/trip/rng_streams.h"
#include "game/trip/weather.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/sun.h"
#include "ui/ui_frame.h"

// Slots 0 to count - 1 are live. Whatever lies past count is stale, and particle_add overwrites a
// slot in every array when it takes it.
ParticleList particle_list = {};
FxProjected fx_projected = {0.0f, 0.0f, 0.0f};
LightningBolt lightning_bolt = {0.0f, 0.0f, 0.0f};
int glow_texture = 0;
static bool glow_tried = false;

int glow_texture_get() {
    if (glow_texture || glow_tried) return glow_texture;
    // One attempt a run: a missing glow leaves the sprites out without a log line every frame.
    glow_tried = true;
    uint8_t* px = png_read("assets/kit/ui/glow.png");
    if (!px) return 0;
    glow_texture = tex_from_pixels(px, true, true);
    std::free(px);
    return glow_texture;
}

void particles_init() { particle_list.count = 0; }

// Stretches a unit draw to the range -1 to 1: 0.25 becomes -0.5 and 0.5 becomes 0.
float particle_random() { return 2.0f * rng_unit(1) - 1.0f; }

void particle_add(int kind, float x, float y, float z, float vx, float vy, float vz, float life, float size) {
    ParticleList& p = particle_list;
    // A full list drops the newcomer silently. The emitters have made their draws by then, so lane
    // 1 advances equally whether or not there is room.
    if (p.count >= PARTICLE_MAX) return;
    const int i = p.count++;
    p.x[i] = x, p.y[i] = y, p.z[i] = z;
    p.vx[i] = vx, p.vy[i] = vy, p.vz[i] = vz;
    p.life[i] = life, p.max_life[i] = life;
    p.kind[i] = (float)kind;
    p.size[i] = size;
}

// The order changes on removal, so a loop that removes slot i must look at i again before moving
// on. An index outside the live range is ignored.
void particle_remove(int i) {
    ParticleList& p = particle_list;
    if (i < 0 || i >= p.count) return;
    const int last = --p.count;
    p.x[i] = p.x[last], p.y[i] = p.y[last], p.z[i] = p.z[last];
    p.vx[i] = p.vx[last], p.vy[i] = p.vy[last], p.vz[i] = p.vz[last];
    p.life[i] = p.life[last], p.max_life[i] = p.max_life[last];
    p.kind[i] = p.kind[last], p.size[i] = p.size[last];
}

void particles_flame(float x, float y, float z, float rate, float dt, float size) {
    const float f = rate * dt;
    // The fraction of a particle becomes a chance, which keeps the average rate at any frame time.
    // With rate 22 and dt 0.1, f is 2.2: two particles are certain and a third has a 20% chance.
    int n = (int)std::floor(f);
    if (rng_unit(1) < f - (float)n) n += 1;
    const float m = 0.35f * size;
    for (int i = 0; i < n; ++i) {
        const bool smoke = rng_unit(1) < 0.18f;
        const float vx = particle_random() * m + 0.5f * weather_state.wind;
        const float vz = particle_random() * m;
        float vy = 0.9f * size + 0.6f * rng_unit(1);
        float life = 0.7f + 1.1f * rng_unit(1);
        float radius = 0.03f + 0.03f * rng_unit(1);
        // Smoke rises slower, lives longer and is wider than flame. At size 1 its starting speed
        // is 0.54 to 0.9, against 0.9 to 1.5.
        if (smoke) vy *= 0.6f, life *= 1.8f, radius *= 1.6f;
        const float px = x + 0.06f * particle_random();
        const float pz = z + 0.06f * particle_random();
        particle_add(smoke ? 2 : 0, px, y, pz, vx, vy, vz, life, radius);
    }
}

void particles_sparks(float x, float y, float z, int count) {
    for (int i = 0; i < count; ++i) {
        // Drawing into locals fixes the order in which lane 1 is consumed. As call arguments the
        // draws could run in another order, since C++ does not specify it.
        const float vx = 1.4f * particle_random();
        const float vy = 1.2f + 1.6f * rng_unit(1);
        const float vz = 1.4f * particle_random();
        const float life = 0.25f + 0.5f * rng_unit(1);
        const float radius = 0.016f + 0.014f * rng_unit(1);
        particle_add(1, x, y, z, vx, vy, vz, life, radius);
    }
}

// k scales the launch speeds only; count, life, radius and the 0.1 scatter around the point do not
// depend on it.
void particles_splash(float x, float y, float z, int count, float k) {
    for (int i = 0; i < count; ++i) {
        const float vy = k * (1.1f + 1.4f * rng_unit(1));
        const float px = x + 0.1f * particle_random();
        const float pz = z + 0.1f * particle_random();
        const float vx = particle_random() * 1.5f * k;
        const float vz = particle_random() * 1.5f * k;
        const float life = 0.35f + 0.45f * rng_unit(1);
        const float radius = 0.02f + 0.018f * rng_unit(1);
        particle_add(3, px, y, pz, vx, vy, vz, life, radius);
    }
}

void particles_fire_emit(float dt) {
    // Without a daylight value it counts as full day, so the emitters run at their lowest rates.
    float day = sun_state.daylight ? *sun_state.daylight : 1.0f;
    float night = 1.0f - day;
    night = night < 0.0f ? 0.0f : night > 1.0f ? 1.0f : night;
    if (held_item.light_on && held_item.kind == 14) {
        Vec3 hand;
        hiker_hand_pos(&hand);
        particles_flame(hand.x, hand.y + 0.5f, hand.z, 4.0f + 16.0f * night, dt, 0.8f);
    }
    const Thing* ring = camp_ring.thing;
    // At full night this emits 28 a second with a mean life near 1.43 s, so about 40 are alive at
    // once, a quarter of PARTICLE_MAX.
    if (fire_state.lit && ring && nearest_fire_distance() < 22.0f)
        particles_flame(ring->x, ring->y + 0.55f, ring->z, 6.0f + 22.0f * night, dt, 1.0f);
}

// Both tables are indexed by kind. Flame and smoke accelerate upwards, sparks and splashes fall.
static const float kAccel[4] = {0.6f, -4.0f, 0.5f, -9.8f};
static const float kDrag[4] = {1.1f, 0.9f, 0.7f, 0.25f};

void particles_update(float dt) {
    ParticleList& p = particle_list;
    // The step sits at the end of the body, because a removal puts an unvisited particle into slot
    // i.
    for (int i = 0; i < p.count;) {
        p.life[i] -= dt;
        if (p.life[i] < 0.0f) {
            particle_remove(i);
            continue;
        }
        int k = (int)p.kind[i];
        k = k < 0 || k > 3 ? 0 : k;
        p.vy[i] += kAccel[k] * dt;
        // The floor at 0 stops a long frame from reversing the motion: for flame, dt above about
        // 0.91 would make the factor negative. Drag acts on x and z, not on vy.
        float d = 1.0f - kDrag[k] * dt;
        d = d < 0.0f ? 0.0f : d;
        // Wind pushes along x only. Against drag the speed settles at 0.6 * wind / kDrag, about
        // 0.86 of the wind for smoke.
        p.vx[i] = p.vx[i] * d + 0.6f * weather_state.wind * dt;
        p.vz[i] = p.vz[i] * d;
        p.x[i] += p.vx[i] * dt;
        p.y[i] += p.vy[i] * dt;
        p.z[i] += p.vz[i] * dt;
        if (k == 2) p.size[i] += 0.05f * dt;
        ++i;
    }
}

int fx_world_to_screen(float x, float y, float z) {
    Vec3 clip;
    const float w = mat4_transform_point(&clip, &camera_matrices.vp, x, y, z);
    // Written as a negation so that a NaN depth is refused too. This return leaves fx_projected as
    // it was.
    if (!(w >= 0.05f)) return 0;
    const float W = (float)ui_screen_w(), H = (float)ui_screen_h();
    fx_projected.x = (clip.x / w + 1.0f) * 0.5f * W;
    // Clip y grows upwards and screen y downwards, hence the flip: a ratio of 0.5 on a height of
    // 800 gives 200.
    fx_projected.y = (1.0f - (clip.y / w + 1.0f) * 0.5f) * H;
    fx_projected.w = w;
    // The margin lets a sprite whose centre is just off the window still show its edge. A 0 from
    // here has already overwritten fx_projected.
    return fx_projected.x < -80.0f || fx_projected.x > W + 80.0f || fx_projected.y < -80.0f ||
                   fx_projected.y > H + 80.0f
               ? 0
               : 1;
}

int particle_radius(float size, float w, float fp) {
    // Depth is floored at 0.3 so a close particle cannot blow up the division. Size 0.05 at w 2
    // with fp 600 gives 15 pixels.
    int r = (int)(size / (w > 0.3f ? w : 0.3f) * fp);
    if (r < 3) r = 2;
    return r > 90 ? 90 : r;
}

void particle_colour(int i, float* rgba) {
    const ParticleList& p = particle_list;
    // m is the share of life left, falling from 1 to 0, and the colours below fade along it.
    float m = p.max_life[i] > 0.0f ? p.life[i] / p.max_life[i] : 0.0f;
    m = m < 0.0f ? 0.0f : m > 1.0f ? 1.0f : m;
    switch ((int)p.kind[i]) {
    case 1: rgba[0] = 1.0f, rgba[1] = 0.7f + 0.3f * m, rgba[2] = 0.55f * m, rgba[3] = m; break;
    // The product is 0 at both ends of life and peaks at 0.24 halfway, so smoke fades in as well
    // as out.
    case 2: rgba[0] = 0.3f, rgba[1] = 0.29f, rgba[2] = 0.27f, rgba[3] = 0.96f * m * (1.0f - m); break;
    case 3: rgba[0] = 0.72f, rgba[1] = 0.86f, rgba[2] = 1.0f, rgba[3] = 0.85f * m; break;
    default:
        // Flame stays opaque until m drops below 0.8, while losing green and blue so that it
        // reddens with age.
        rgba[0] = 1.0f, rgba[1] = 0.28f + 0.45f * m, rgba[2] = 0.14f * m, rgba[3] = 1.25f * m < 1.0f ? 1.25f * m : 1.0f;
    }
}

void particles_draw() {
    const ParticleList& p = particle_list;
    if (p.count <= 0) return;
    const int tex = glow_texture_get();
    if (!tex) return;
    // Focal length in pixels: half the height over the tangent of half the view angle, so 720
    // pixels at a right angle give 360.
    const float fp = ((float)ui_screen_h() / 2.0f) / std::tan(camera_state.fov / 2.0f);
    overlay_texture(tex);
    for (int i = 0; i < p.count; ++i) {
        if (!fx_world_to_screen(p.x[i], p.y[i], p.z[i])) continue;
        const int r = particle_radius(p.size[i], fx_projected.w, fp);
        float c[4];
        particle_colour(i, c);
        overlay_quad(fx_projected.x - (float)r, fx_projected.y - (float)r, fx_projected.x + (float)r,
                     fx_projected.y + (float)r, 0.0f, 0.0f, 1.0f, 1.0f, c[0], c[1], c[2], c[3]);
    }
}

void lightning_flash_draw() {
    const float F = weather_state.flash;
    LightningBolt& b = lightning_bolt;
    if (!(F >= 0.12f)) {
        b.level = 0.0f;
        return;
    }
    // Place and phase are drawn only when the flash exceeds its highest level so far, so the bolt
    // holds still as it fades. Dropping below 0.12 clears the level and lets the next flash strike
    // elsewhere.
    if (F > b.level) {
        b.level = F;
        b.p = 0.15f + 0.7f * rng_unit(1);
        b.q = 1000.0f * rng_unit(1);
    }
    const float W = (float)ui_screen_w(), H = (float)ui_screen_h();
    float A = 1.6f * F;
    A = A > 1.0f ? 1.0f : A;
    const float L = 0.46f * H;
    float x0 = b.p * W, y0 = 0.0f;
    for (int i = 0; i < 14; ++i) {
        const float t = (float)(i + 1) / 14.0f;
        const float y1 = t * L;
        // The phase depends on q alone, which gives the same zigzag every frame until a new
        // strike. The swing widens downwards through the factor 0.35 + t.
        const float j = std::sin((t + b.q) * 37.0f + b.q) * 0.035f * W;
        const float x1 = b.p * W + j * (0.35f + t) + t * 0.02f * W;
        const float M = 6.0f * (1.3f - 0.55f * t);
        // Three passes over the same segment, widest first: a dark rim, a blue glow and a white
        // core, each laid over the one before.
        overlay_line(x0, y0, x1, y1, 2.6f * M, 0.05f, 0.06f, 0.12f, 0.55f * A);
        overlay_line(x0, y0, x1, y1, 1.7f * M, 0.62f, 0.72f, 1.0f, 0.75f * A);
        overlay_line(x0, y0, x1, y1, M, 1.0f, 1.0f, 1.0f, A);
        // One side branch leaves the tenth joint, at 10/14 of the length, and ends near 0.45 H,
        // just above the bolt's own foot at 0.46 H.
        if (i == 9) {
            overlay_line(x1, y1, x1 + 0.05f * W, y1 + 0.12f * H, 1.5f * M, 0.05f, 0.06f, 0.12f, 0.5f * A);
            overlay_line(x1, y1, x1 + 0.05f * W, y1 + 0.12f * H, 0.6f * M, 1.0f, 1.0f, 1.0f, 0.85f * A);
        }
        x0 = x1, y0 = y1;
    }
}
