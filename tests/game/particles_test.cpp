// Particles on lane 1 of the random streams: emission by rate, the full list, the sprite radius, the
// smoke's alpha, the deterministic fire run, the lightning bolt's life under the weather's fade, and
// the glint on gatherable plants.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/hud/particles.h"
#include "game/trip/rng_streams.h"
#include "game/trip/weather.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"

namespace {

int lines_drawn = 0;
void count_quads(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_QUAD) ++lines_drawn;
}

struct Particles : ::testing::Test {
    void SetUp() override {
        rng_streams_init();
        rng_seed(1, 7);
        particles_init();
        weather_state.wind = 0.0f;
        weather_state.flash = 0.0f;
        lightning_bolt = {0.0f, 0.0f, 0.0f};
        gl_window.width = 1920;
        gl_window.height = 1080;
    }
    void TearDown() override { overlay_record_hook = nullptr; }
};

TEST_F(Particles, RateFractionFullListAndDeterminism) {
    int ones = 0;
    for (int i = 0; i < 10000; ++i) {
        particles_init();
        particles_flame(0.0f, 0.0f, 0.0f, 4.0f, 0.1f, 1.0f);
        ASSERT_LE(particle_list.count, 1);
        ones += particle_list.count;
    }
    EXPECT_NEAR(ones / 10000.0f, 0.4f, 0.02f);

    // A full list drops new sparks but their draws still move lane 1 on.
    particles_init();
    for (int i = 0; i < PARTICLE_MAX; ++i) particle_add(1, 0, 0, 0, 0, 0, 0, 9.0f, 0.02f);
    rng_seed(1, 11);
    particles_sparks(0.0f, 0.0f, 0.0f, 5);
    const int32_t after_full = rng_next(1);
    EXPECT_EQ(particle_list.count, PARTICLE_MAX);
    particles_init();
    rng_seed(1, 11);
    particles_sparks(0.0f, 0.0f, 0.0f, 5);
    EXPECT_EQ(particle_list.count, 5);
    EXPECT_EQ(rng_next(1), after_full);

    // The fire run of 240 steps ends the same twice; removal keeps the list packed.
    auto run = [] {
        rng_seed(1, 3);
        particles_init();
        const float dt = 2163.0f / 65536.0f;
        for (int i = 0; i < 240; ++i) {
            particles_flame(0.0f, 0.55f, 0.0f, 28.0f, dt, 1.0f);
            particles_update(dt);
        }
        return particle_list;
    };
    const ParticleList a = run(), b = run();
    ASSERT_GT(a.count, 20);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.x[0], b.x[0]);
    EXPECT_EQ(a.y[0], b.y[0]);
    EXPECT_EQ(a.life[0], b.life[0]);
    for (int i = 0; i < a.count; ++i) EXPECT_GE(a.life[i], 0.0f);
}

TEST_F(Particles, UpdateDragsOnlySidewaysAndTheWindPushesEast) {
    weather_state.wind = 1.0f;
    particle_add(3, 0, 0, 0, 1.0f, 2.0f, 1.0f, 5.0f, 0.02f);
    particles_update(0.1f);
    EXPECT_NEAR(particle_list.vy[0], 2.0f - 0.98f, 1e-5f);               // undamped, falling at 9.8
    EXPECT_NEAR(particle_list.vz[0], 0.975f, 1e-5f);                     // drag 0.25
    EXPECT_NEAR(particle_list.vx[0], 0.975f + 0.06f, 1e-5f);             // and the wind along +x
    EXPECT_NEAR(particle_list.y[0], (2.0f - 0.98f) * 0.1f, 1e-5f);       // moved with the new speed
}

TEST_F(Particles, SpriteRadiusAndSmokeAlpha) {
    const float fp = 540.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(particle_radius(0.03f, 1.0f, fp), 28);
    EXPECT_EQ(particle_radius(0.03f, 100.0f, fp), 2);
    EXPECT_EQ(particle_radius(0.03f, 0.1f, fp), 90);  // sized as at 0.3 m: 93, capped
    EXPECT_EQ(particle_radius(1.0f, 0.2f, fp), 90);

    particle_add(2, 0, 0, 0, 0, 0, 0, 2.0f, 0.05f);
    float c[4];
    particle_list.life[0] = 1.0f;
    particle_colour(0, c);
    EXPECT_NEAR(c[3], 0.24f, 1e-6f);
    particle_list.life[0] = 2.0f;
    particle_colour(0, c);
    EXPECT_NEAR(c[3], 0.0f, 1e-6f);
}

TEST_F(Particles, BoltLivesFourteenStepsAndAStrikeKeepsItsShape) {
    overlay_record_hook = count_quads;
    weather_state.flash = 1.0f;
    int drawn = 0, full = 0;
    float p0 = -1.0f;
    for (int step = 0; step < 40; ++step) {
        lines_drawn = 0;
        lightning_flash_draw();
        if (lines_drawn > 0) {
            ++drawn;
            if (1.6f * weather_state.flash >= 1.0f) ++full;
            EXPECT_EQ(lines_drawn, 14 * 3 + 2);
        }
        if (step == 0) p0 = lightning_bolt.p;
        if (step == 2) {
            weather_state.flash = 1.0f;  // a second strike while the bolt stands: not above 1.0
            lightning_flash_draw();
            EXPECT_EQ(lightning_bolt.p, p0);
        }
        weather_state.flash *= std::fmax(0.0f, 1.0f - 9.0f / 60.0f);
    }
    EXPECT_EQ(drawn, 14 + 2);  // the second strike at step 2 restarted the fade
    EXPECT_GE(full, 3);
    EXPECT_EQ(lightning_bolt.level, 0.0f);

    // Once gone, a strike draws a new place from lane 1.
    weather_state.flash = 1.0f;
    const uint32_t before = rng_streams[1];
    lightning_flash_draw();
    EXPECT_NE(rng_streams[1], before);
}

}  // namespace

namespace {

std::vector<OverlayRecord> glints;
void glint_record(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_QUAD) glints.push_back(r);
}

struct Glint : ::testing::Test {
    std::vector<Thing> plants;
    float* kept_field = nullptr;
    void SetUp() override {
        // Flat ground at 0 whatever map an earlier test loaded.
        kept_field = height_field;
        height_field = nullptr;
        gl_window.width = 1920;
        gl_window.height = 1080;
        camera_init(1920.0f / 1080.0f);
        camera_set(0.0f, 0.25f, 0.0f, 0.0f, 0.0f);
        hiker_state = {};
        settings_glint = 1;
        senses_state = {0, 0, 0.0f};
        glow_texture = 5;  // a stand-in handle: nothing is drawn to a GPU
        thing_list.clear();
        plants.assign(60, Thing{});
        glints.clear();
        overlay_record_hook = glint_record;
    }
    void TearDown() override {
        overlay_record_hook = nullptr;
        thing_list.clear();
        glow_texture = 0;
        height_field = kept_field;
    }
    void plant(float x, float y, float z) {
        Thing& t = plants[thing_list.size()];
        t.kind = 23;
        t.active = 1;
        t.x = x, t.y = y, t.z = z;
        thing_list.push_back(&t);
    }
};

TEST_F(Glint, SizeFadeSightAndTheCap) {
    struct Case {
        float d;
        int K, k;
    } const cases[] = {{1.0f, 54, 18}, {10.0f, 42, 14}};
    for (const Case& c : cases) {
        glints.clear();
        thing_list.clear();
        plant(0.0f, 0.0f, -c.d);
        advice_target_marker();
        ASSERT_EQ(glints.size(), 2u) << c.d;
        EXPECT_NEAR(glints[0].x1 - glints[0].x0, 2.0f * c.K, 0.01f) << c.d;
        EXPECT_NEAR(glints[1].x1 - glints[1].x0, 2.0f * c.k, 0.01f) << c.d;
    }
    // Exactly 25 m is kept, at alpha 0.
    glints.clear();
    thing_list.clear();
    plant(0.0f, 0.0f, -25.0f);
    advice_target_marker();
    ASSERT_EQ(glints.size(), 2u);
    EXPECT_EQ(glints[0].a, 0.0f);

    // Below the ground line of sight (the terrain rises over the view line): none.
    glints.clear();
    thing_list.clear();
    plant(0.0f, -5.0f, -10.0f);
    EXPECT_FALSE(camera_sees_point(0.0f, -4.8f, -10.0f));
    advice_target_marker();
    EXPECT_TRUE(glints.empty());

    // Fifty in sight: the first forty.
    thing_list.clear();
    for (int i = 0; i < 50; ++i) plant(-5.0f + 0.2f * (float)i, 0.0f, -8.0f);
    glints.clear();
    advice_target_marker();
    EXPECT_EQ(glints.size(), 80u);

    senses_state.fade = 0.6f;
    glints.clear();
    advice_target_marker();
    EXPECT_TRUE(glints.empty());
    senses_state.fade = 0.5f;
    advice_target_marker();
    EXPECT_FALSE(glints.empty());
    settings_glint = 0;
    glints.clear();
    advice_target_marker();
    EXPECT_TRUE(glints.empty());
}

}  // namespace
