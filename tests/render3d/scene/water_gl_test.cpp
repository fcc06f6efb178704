// The water surface on a GL context under Xvfb: the local lights and the sky's prefiltered light
// reach the water program, and the planar reflection meets the shore.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/target.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/water.h"
#include "support/gl_readback.h"

namespace {

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";
constexpr int W = 64, H = 48;

// A flat orange sky, (1, 0.5, 0.25) in every texel.
std::string write_orange_sky() {
    const int w = 32, h = 16;
    std::string path = std::string(TV_BINARY_DIR) + "/water_gl_test.hdr";
    std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n";
    for (int i = 0; i < w * h; ++i) s += std::string("\x80\x40\x20\x81", 4);  // (128, 64, 32) x 2^-7
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(s.data(), 1, s.size(), f);
        fclose(f);
    }
    return path;
}

struct Rgb {
    float r, g, b;
};

class WaterGl : public ::testing::Test {
protected:
    Target* depth = nullptr;

    void SetUp() override {
        window_open(W, H, 1, "water");
        ASSERT_NE(window_handle(), nullptr);
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
        testing::internal::CaptureStdout();
        const int ok = r3d_context_create(W, H, "Tavrin Vero");
        post_targets_create(W, H);
        water_bodies_clear();
        water_body_add(0.0f, 0.0f, 0.0f, 50.0f, 50.0f, false);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(log.find("program failed"), std::string::npos) << log;
        ASSERT_NE(water_prog, 0u);
        // Nothing behind the surface: a cleared depth of 1 reads as deep open water.
        depth = target_new(W, H, (int)GL_RGBA32F, (int)GL_RGBA, (int)GL_FLOAT, 0, (int)GL_NEAREST);
        target_bind(depth);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        light_state_init();
        sun_color = {0, 0, 0};
        sun_dir = {0, 1, 0};
        camera_init((float)W / (float)H);
    }

    // The water drawn over a black scene from the camera given.
    void draw_from(float y, float z, float pitch) {
        camera_set(0.0f, y, z, 0.0f, pitch);
        camera_update();
        for (Target* t : {post_water_copy, post_scene}) {
            target_bind(t);
            gpu_depth_write(1);
            gpu_color_write(1);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        gpu_depth_test(1);
        water_draw(depth->color);
    }
    // The colour at the screen's middle of that drawing.
    Rgb centre(float y, float z, float pitch) {
        draw_from(y, z, pitch);
        float v[4] = {0, 0, 0, 0};
        tvtest::target_texel(post_scene, W / 2, H / 2, GL_RGBA, v);
        return {v[0], v[1], v[2]};
    }
    // Looking down at the water from 3 m; the middle of the view meets it about 0.8 m ahead of z = 0.
    Rgb below() { return centre(3.0f, 6.0f, -30.0f); }
};

}  // namespace

// The camp fire and the hand light light the water near them, each only while it shines and where it
// reaches; a light switched off or turned away leaves the water as it was.
TEST_F(WaterGl, LocalLightsReachTheSurface) {
    const Rgb dark = below();
    struct Case {
        const char* name;
        float fire;                        // fire strength at 1.5 m over the spot, 0 for no fire
        float hand_cone, hand_dy, hand_r;  // hand light 1.5 m over the spot, colour hand_r x (1, 0.8, 0.6)
        bool lit;
    } cases[] = {
        {"fire", 1.0f, -2.0f, 0.0f, 0.0f, true},
        {"fire out", 0.0f, -2.0f, 0.0f, 0.0f, false},
        {"hand light round", 0.0f, -2.0f, 0.0f, 3.0f, true},
        {"hand spot down", 0.0f, 0.7f, -1.0f, 3.0f, true},
        {"hand spot up", 0.0f, 0.7f, 1.0f, 3.0f, false},
    };
    for (const Case& c : cases) {
        light_state_init();
        if (c.fire > 0.0f) fire_light_set(0.0f, 1.5f, 0.8f, c.fire);
        else fire_light_set(0.0f, 1.5f, 0.8f, 0.0f);
        if (c.hand_r > 0.0f)
            hand_light_set(0.0f, 1.5f, 0.8f, 0.0f, c.hand_dy, 0.0f, c.hand_cone, 12.0f, c.hand_r, 0.8f * c.hand_r,
                           0.6f * c.hand_r);
        const Rgb px = below();
        if (c.lit) {
            EXPECT_GT(px.r, dark.r + 0.005f) << c.name << ": " << px.r << " over " << dark.r;
            EXPECT_GT(px.r, px.b) << c.name << ": the warm light keeps its colour";
        } else {
            EXPECT_NEAR(px.r, dark.r, 1e-4f) << c.name;
            EXPECT_NEAR(px.b, dark.b, 1e-4f) << c.name;
        }
    }
    // A fire parked far below the ground, as at start, lights nothing.
    light_state_init();
    const Rgb parked = below();
    EXPECT_NEAR(parked.r, dark.r, 1e-4f);
}

// A body without the planar reflection mirrors the sky's prefiltered light, so at a grazing angle it
// takes the sky's colour, dimmed with the ambient scale.
TEST_F(WaterGl, UnreflectedWaterMirrorsThePrefilteredSky) {
    testing::internal::CaptureStdout();
    const int loaded = sky_hdri_load(write_orange_sky().c_str());
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded, 1) << log;
    ASSERT_EQ(ibl_valid, 1);
    light_state_init();
    sun_color = {0, 0, 0};
    sun_dir = {0, 1, 0};
    const Rgb grazing = centre(0.5f, 20.0f, -4.0f);
    EXPECT_GT(grazing.r, 0.3f);
    EXPECT_GT(grazing.r, grazing.b * 2.0f) << "the orange sky, not a fixed blue tint";
    ibl_scale = {0.1f, 0.1f, 0.1f};
    const Rgb night = centre(0.5f, 20.0f, -4.0f);
    EXPECT_LT(night.r, grazing.r * 0.3f);
    ibl_scale = {1, 1, 1};
}

// The reflection target is half the screen's size. Above the mirrored shore's edge it holds only sky;
// the water right below the waterline must show the mirrored shore, not a line of that sky.
TEST_F(WaterGl, WaterlineShowsTheMirroredShoreNotTheSkyBeyondIt) {
    water_bodies_clear();
    water_body_add(0.0f, 0.0f, 0.0f, 50.0f, 50.0f, true);
    ASSERT_EQ(water_plane.index, 0);
    const int rw = W / 2, rh = H / 2;
    water_refl = target_new(rw, rh, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1, (int)GL_LINEAR);
    // Screen rows (from the bottom) below 2 k are the mirrored shore, green; the rows above it sky.
    const int k = 5;
    target_bind(water_refl);
    glClearColor(0.0f, 0.2f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, k, rw, rh - k);
    glClearColor(4.0f, 4.0f, 4.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // Half a metre above the water, looking 4 degrees down: every row up to the middle is water seen at
    // a grazing angle, where it mirrors nearly all the light.
    draw_from(0.5f, 20.0f, -4.0f);
    auto red = [](int y) {
        float v[4] = {0, 0, 0, 0};
        tvtest::target_texel(post_scene, W / 2, y, GL_RGBA, v);
        return v[0];
    };
    const float sky = red(2 * k + 3), waterline = red(2 * k - 1), shore = red(2 * k - 5);
    EXPECT_GT(sky, 0.5f) << "the reflection is read";
    EXPECT_LT(waterline, 0.05f * sky) << "sky " << sky << " shore " << shore;
    EXPECT_LT(shore, 0.05f * sky);

    target_free(water_refl);
    delete water_refl;
    water_refl = nullptr;
    water_bodies_clear();
}
