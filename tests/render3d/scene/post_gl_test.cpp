// Post targets, copies, exposure adaptation and the tonemap on a GL context under Xvfb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "runtime/devswitch.h"
#include "support/gl_readback.h"

namespace {

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";

class PostGl : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(64, 48, 1, "post");
        ASSERT_NE(window_handle(), nullptr);
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
        testing::internal::CaptureStdout();
        int ok = r3d_context_create(64, 48, "Tavrin Vero");
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, 1);
    }

    // Fills the scene colour with one HDR grey and its depth with d.
    static void fill_scene(float v, float d = 1.0f) {
        target_bind(post_scene);
        gpu_color_write(1);
        gpu_depth_write(1);
        glClearColor(v, v, v, 1.0f);
        glClearDepth(d);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
    }

    static float read_red(const Target* t) {
        float v[4] = {0, 0, 0, 0};
        tvtest::target_texel(t, 0, 0, GL_RGBA, v);
        return v[0];
    }

    static float read_depth(const Target* t, int x, int y) {
        float v = -1.0f;
        tvtest::target_texel(t, x, y, GL_DEPTH_COMPONENT, &v);
        return v;
    }

    // The occlusion target: the left half open (alpha 1) with no indirect light, the right half with
    // indirect light `right_rgb` and openness `right_a` (0 fully occluded).
    static void fill_ao_halves(float right_rgb, float right_a) {
        target_bind(post_ao);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(32, 0, 32, 48);
        glClearColor(right_rgb, right_rgb, right_rgb, right_a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // The window read back, 64 x 48 RGB.
    static std::vector<unsigned char> window_pixels() {
        std::vector<unsigned char> px(64 * 48 * 3);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 48, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // The window's mean grey after one tonemap of the scene.
    static double window_mean() {
        tonemap_pass(post_scene->color);
        std::vector<unsigned char> px = window_pixels();
        double sum = 0;
        for (size_t i = 0; i < px.size(); i += 3) sum += px[i + 1];
        return sum / (64.0 * 48.0);
    }
};

TEST_F(PostGl, TinyRenderSizeKeepsEveryTargetAtLeastOnePixel) {
    post_targets_create(1, 1);
    EXPECT_EQ(post_levels, 1);
    for (Target* t : post_bloom) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->w, 1);
        EXPECT_EQ(t->h, 1);
    }
    EXPECT_EQ(post_vol->w, 1);
    EXPECT_EQ(post_vol->h, 1);
    post_targets_free();
    post_targets_create(100, 30);
    EXPECT_EQ(post_bloom[0]->w, 50);
    EXPECT_EQ(post_bloom[0]->h, 15);
    EXPECT_EQ(post_bloom[1]->h, 7);
    EXPECT_EQ(post_bloom[5]->w, 1);
    EXPECT_EQ(post_bloom[5]->h, 1);
    EXPECT_EQ(post_vol->w, 50);
    EXPECT_EQ(post_levels, 7);
}

TEST_F(PostGl, FreeTwiceFreesOnce) {
    post_targets_create(32, 32);
    post_targets_free();
    EXPECT_EQ(post_scene, nullptr);
    EXPECT_EQ(post_ldr, nullptr);
    post_targets_free();
    EXPECT_EQ(post_scene, nullptr);
    post_targets_create(32, 32);
    EXPECT_NE(post_scene, nullptr);
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(PostGl, DepthCopyWithAndWithoutMultisampling) {
    post_targets_create(16, 16);
    EXPECT_EQ(post_msaa_fb, 0u);
    fill_scene(0.5f, 0.25f);
    msaa_resolve();
    EXPECT_NEAR(read_depth(post_depth_copy, 3, 3), 0.25f, 1e-4);

    msaa_set(4);
    ASSERT_EQ(post_samples, 4);
    ASSERT_NE(post_msaa_fb, 0u);
    scene_target_bind();  // clears the multisampled scene: depth 1
    fill_scene(0.5f, 0.25f);  // only the single-sample scene; the resolve overwrites it
    scene_target_bind();
    msaa_resolve();
    EXPECT_NEAR(read_depth(post_scene, 3, 3), 1.0f, 1e-4);
    EXPECT_NEAR(read_depth(post_depth_copy, 3, 3), 1.0f, 1e-4);
    uint32_t fb = post_msaa_fb;
    msaa_set(4);  // same count: nothing is remade
    EXPECT_EQ(post_msaa_fb, fb);
    msaa_set(1);
    EXPECT_EQ(post_msaa_fb, 0u);
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(PostGl, ExposureResetsOnceThenFollowsAtItsRate) {
    post_targets_create(64, 48);
    post_key = 0.19f;
    fill_scene(0.5f);
    EXPECT_TRUE(exposure_reset);
    exposure_adapt();
    EXPECT_FALSE(exposure_reset);
    float e1 = read_red(exposure_targets[exposure_cur]);
    EXPECT_NEAR(e1, 0.19f / 0.5f, 0.01f);

    // A brighter scene: the exposure moves only part of the way.
    fill_scene(2.0f);
    exposure_adapt();
    float e2 = read_red(exposure_targets[exposure_cur]);
    float target = 0.19f / 2.0f;
    EXPECT_LT(e2, e1);
    EXPECT_GT(e2, target);
    EXPECT_NEAR(e2, e1 * std::pow(target / e1, 5243 / 65536.0f), 0.01f);

    // Recreated targets keep the adaptation going without a reset.
    Target* kept = exposure_targets[0];
    post_targets_free();
    post_targets_create(64, 48);
    fill_scene(2.0f);
    exposure_adapt();
    EXPECT_EQ(exposure_targets[0], kept);
    EXPECT_LT(read_red(exposure_targets[exposure_cur]), e2);
    EXPECT_GT(read_red(exposure_targets[exposure_cur]), target);
}

// The measured brightness is the one the driver's own mip chain of the scene ends in, also for sizes
// that do not halve evenly, where the chain weighs the scene far from evenly.
TEST_F(PostGl, ExposureMeasuresWhatTheMipChainEndsIn) {
    for (const int* size : {(const int[]){64, 48}, (const int[]){75, 43}, (const int[]){748, 421}}) {
        int w = size[0], h = size[1];
        post_targets_recreate(w, h);
        std::vector<float> px((size_t)w * h * 4);
        double plain = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Bright columns on the left, a bright band low down and a fine checker.
                float v = 0.05f + (x < w / 3 ? 4.0f : 0.0f) + (y < h / 4 ? 2.0f : 0.0f) + ((x ^ y) & 1) * 0.3f;
                float* q = &px[((size_t)y * w + x) * 4];
                q[0] = v;
                q[1] = v * 0.5f;
                q[2] = v * 0.25f;
                q[3] = 1.0f;
                plain += 0.2126 * q[0] + 0.7152 * q[1] + 0.0722 * q[2];
            }
        plain /= (double)w * h;
        glBindTexture(GL_TEXTURE_2D, post_scene->color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, px.data());
        gpu_bind_forget();  // bound here, outside the GPU layer
        post_key = 0.19f;
        exposure_max = 1000.0f;
        // One compute dispatch (OpenGL 4.3) and the two passes measure the same.
        exposure_reset = true;
        exposure_adapt();
        float measured = 0.19f / read_red(exposure_targets[exposure_cur]);
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_POST_PASSES", "1", 1);
        r3d_dev_state = -1;
        exposure_reset = true;
        exposure_adapt();
        EXPECT_NEAR(0.19f / read_red(exposure_targets[exposure_cur]) / measured, 1.0, 1e-4) << w << "x" << h;
        unsetenv("R3D_DEV");
        unsetenv("R3D_POST_PASSES");
        r3d_dev_state = -1;

        glBindTexture(GL_TEXTURE_2D, post_scene->color);
        glGenerateMipmap(GL_TEXTURE_2D);
        float last[4] = {0, 0, 0, 0};
        glGetTexImage(GL_TEXTURE_2D, post_levels - 1, GL_RGBA, GL_FLOAT, last);
        double chain = 0.2126 * last[0] + 0.7152 * last[1] + 0.0722 * last[2];
        EXPECT_NEAR(measured / chain, 1.0, 0.002) << w << "x" << h << " plain mean " << plain;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gpu_bind_forget();
    }
    // Each texel's weight in the last level, summed, is the whole scene.
    for (int n : {1, 2, 3, 8, 75, 421, 748}) {
        std::vector<float> wx = exposure_mip_weights(n, post_levels_for(n, n));
        double sum = 0;
        for (float v : wx) sum += v;
        EXPECT_EQ(wx.size(), (size_t)n);
        EXPECT_NEAR(sum, 1.0, 1e-5) << n;
    }
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(PostGl, AdaptedExposureEvensOutSceneBrightness) {
    post_targets_create(64, 48);
    post_grain = 0.0f;
    fill_scene(0.5f);
    double dim = window_mean();
    // Let the exposure settle on a scene ten times brighter.
    fill_scene(5.0f);
    for (int i = 0; i < 120; ++i) exposure_adapt();
    double bright = window_mean();
    EXPECT_GT(dim, 60.0);
    EXPECT_LT(dim, 220.0);
    EXPECT_NEAR(bright, dim, 3.0);
    // Without adaptation a fixed exposure would have gone to white.
    EXPECT_EQ(glGetError(), 0u);
}

// Under a clouded sky by day a scene dimmer than a clear day keeps part of its dimming, so a storm
// shows darker than a clear noon; under a clear sky, and as the ceiling falls with the light, the dim
// scene is brought to the key, up to the ceiling. Shown is the exposed mean over the key.
TEST_F(PostGl, CloudedDayExposureKeepsPartOfADimScenesDimming) {
    post_targets_create(64, 48);
    post_key = 0.19f;
    struct Case {
        const char* what;
        float haze, ceiling, scene, lo, hi;
    };
    const Case cases[] = {
        {"a clear day's shade", 0.0f, 20.0f, 0.45f, 0.99f, 1.01f},
        {"a bright clouded day", 0.95f, 20.0f, 2.0f, 0.99f, 1.01f},
        {"a storm's light by day", 0.95f, 20.0f, 0.45f, 0.5f, 0.7f},
        {"rain's light by day", 0.8f, 20.0f, 0.5f, 0.6f, 0.8f},
        {"deep shade under the storm", 0.95f, 20.0f, 0.05f, 0.3f, 0.5f},
        {"the storm's light at dusk", 0.95f, 8.0f, 0.45f, 0.99f, 1.01f},
        {"night, held by the ceiling", 0.0f, 4.5f, 0.05f, 0.0f, 0.8f},
    };
    for (const Case& c : cases) {
        sky_haze = c.haze;
        exposure_max = c.ceiling;
        exposure_reset = true;
        fill_scene(c.scene);
        exposure_adapt();
        const float shown = read_red(exposure_targets[exposure_cur]) * c.scene / 0.19f;
        EXPECT_GE(shown, c.lo) << c.what;
        EXPECT_LE(shown, c.hi) << c.what;
    }
    // Under the storm a dimmer scene never shows brighter.
    sky_haze = 0.95f;
    exposure_max = 20.0f;
    float before = 1e9f;
    for (float v : {1.0f, 0.7f, 0.45f, 0.25f, 0.1f, 0.02f}) {
        exposure_reset = true;
        fill_scene(v);
        exposure_adapt();
        const float shown = read_red(exposure_targets[exposure_cur]) * v;
        EXPECT_LE(shown, before * 1.001f) << v;
        before = shown;
    }
    sky_haze = 0.0f;
    EXPECT_EQ(glGetError(), 0u);
}

// The grade's contrast must not clip the shadows: dark greys a step apart stay a step apart on the
// screen instead of all landing on the same black.
TEST_F(PostGl, ContrastKeepsDarkShadesApart) {
    post_targets_create(64, 48);
    post_grain = 0.0f;
    grade_contrast = 73400 / 65536.0f;
    // Expose for a mid grey, then show ever darker greys under that exposure.
    post_key = 0.19f;
    exposure_reset = true;
    fill_scene(0.5f);
    exposure_adapt();
    const float greys[] = {0.0f, 0.05f, 0.1f, 0.2f};
    double below = -1.0;
    for (float v : greys) {
        fill_scene(v);
        const double mean = window_mean();
        EXPECT_GT(mean, below + 1.0) << "grey " << v;
        below = mean;
    }
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(PostGl, WaterAndPreviousColourCopies) {
    post_targets_create(8, 8);
    fill_scene(0.75f);
    water_scene_copy();
    EXPECT_NEAR(read_red(post_water_copy), 0.75f, 1e-3);
    int before = post_frame;
    prev_colour_copy();
    EXPECT_NEAR(read_red(post_prev), 0.75f, 1e-3);
    EXPECT_EQ(post_frame, before + 1);
}

// Without the GI pass, or with its indirect light at nothing, nothing reads the previous colour: the
// copy is skipped, and the GI's first frame back finds the target cleared rather than a frame from
// before it was turned off.
TEST_F(PostGl, PreviousColourFollowsTheGiPass) {
    post_targets_create(8, 8);
    const bool was_off = post_ssao_off;
    const float was_gi = post_gi_strength;
    struct Step {
        bool gi_off;
        float gi_strength, scene, prev;
    };
    const Step steps[] = {
        {true, 0.4f, 0.75f, 0.0f},   // off from the start: the new target's clear stays
        {false, 0.4f, 0.5f, 0.5f},   // on: this frame's colour
        {false, 0.4f, 0.25f, 0.25f},
        {true, 0.4f, 0.75f, 0.0f},   // off again: cleared, not the last GI frame
        {true, 0.4f, 0.5f, 0.0f},
        {false, 0.4f, 0.125f, 0.125f},
        {false, 0.0f, 0.75f, 0.0f},  // occlusion only: cleared as well
        {false, 0.4f, 0.5f, 0.5f},
    };
    for (const Step& st : steps) {
        post_ssao_off = st.gi_off;
        post_gi_strength = st.gi_strength;
        fill_scene(st.scene);
        const int before = post_frame;
        prev_colour_copy();
        EXPECT_NEAR(read_red(post_prev), st.prev, 1e-3) << st.gi_off << " " << st.gi_strength << " " << st.scene;
        EXPECT_EQ(post_frame, before + 1);
    }
    post_ssao_off = was_off;
    post_gi_strength = was_gi;
    EXPECT_EQ(glGetError(), 0u);
}

// The occlusion stays where the scene put it whatever the size of the tonemap's source (an
// upscaler's output is larger than the render size): an open left half and an occluded right one.
TEST_F(PostGl, OcclusionLinesUpWithASourceOfAnyScale) {
    post_targets_create(64, 48);
    post_grain = 0.0f;
    post_sharpen = 0.0f;
    post_vignette = 0.0f;
    const float ao_was = post_ao_strength, gi_was = post_gi_strength;
    post_ao_strength = 1.0f;
    post_gi_strength = 0.0f;
    for (int scale : {1, 2}) {
        fill_scene(0.5f);
        exposure_reset = true;
        fill_ao_halves(0.0f, 0.0f);
        Target* src = target_new(64 * scale, 48 * scale, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, GL_LINEAR);
        target_bind(src);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        post_source = src->color;
        post_source_w = src->w;
        post_source_h = src->h;
        tonemap_pass(post_source);
        std::vector<unsigned char> px = window_pixels();
        double half[2] = {0.0, 0.0};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) half[x / 32] += px[(size_t)(y * 64 + x) * 3 + 1] / (32.0 * 48.0);
        EXPECT_GT(half[0], 60.0) << "scale " << scale;
        EXPECT_LT(half[1], 20.0) << "scale " << scale;  // the grade's lift alone
        target_free(src);
        delete src;
    }
    post_source = 0;
    post_ao_strength = ao_was;
    post_gi_strength = gi_was;
    EXPECT_EQ(glGetError(), 0u);
}

// The occlusion target's right half fully occluded and holding bright indirect light, the left half
// open and dark: each strength darkens or lightens the right half as far as it goes, and with both
// at 0 (the tonemap then reads neither) the halves match. In turn, so that the programs switch back.
TEST_F(PostGl, OcclusionAndIndirectLightShowOnlyAtTheirStrength) {
    post_targets_create(64, 48);
    post_grain = 0.0f;
    post_sharpen = 0.0f;
    post_vignette = 0.0f;
    const float ao_was = post_ao_strength, gi_was = post_gi_strength;
    struct Case {
        float ao, gi;
        int right_vs_left;  // -1 darker, 0 the same, 1 brighter
    };
    const Case cases[] = {{0.0f, 0.0f, 0}, {1.0f, 0.0f, -1}, {0.0f, 0.0f, 0}, {0.0f, 1.0f, 1}, {0.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ao " << c.ao << " gi " << c.gi);
        post_ao_strength = c.ao;
        post_gi_strength = c.gi;
        fill_scene(0.5f);
        exposure_reset = true;
        fill_ao_halves(1.0f, 0.0f);
        post_source = post_scene->color;
        post_source_w = post_w;
        post_source_h = post_h;
        tonemap_pass(post_source);
        std::vector<unsigned char> px = window_pixels();
        // Away from the middle columns, where the filters mix the halves.
        double half[2] = {0.0, 0.0};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (x < 28 || x >= 36) half[x / 32] += px[(size_t)(y * 64 + x) * 3 + 1] / (28.0 * 48.0);
        const double d = half[1] - half[0];
        if (c.right_vs_left == 0) {
            EXPECT_NEAR(d, 0.0, 0.5);
        } else {
            EXPECT_GT(d * c.right_vs_left, 30.0) << d;
        }
    }
    post_source = 0;
    post_ao_strength = ao_was;
    post_gi_strength = gi_was;
    EXPECT_EQ(glGetError(), 0u);
}

// The speck clamp on a grey field: single texels far brighter or darker than all eight around them
// take their neighbours' mean, while faint specks, lines, corners and edges keep their own value. The
// same for a source larger than the render size (an upscaler's output), where the clamp works on the
// source's texels.
TEST_F(PostGl, SpeckClampTakesSpecksAndKeepsEdges) {
    post_targets_create(64, 48);
    post_vignette = 0.0f;
    post_key = 0.19f;
    const float grey = 0.2f;
    // Areas in render pixels, inclusive; a one-pixel area is one source texel, the one the tonemap
    // reads for that pixel.
    struct Area {
        int x0, y0, x1, y1;
        float v;
    };
    const Area areas[] = {
        {10, 10, 10, 10, 4.0f},   // bright speck
        {20, 10, 20, 10, 0.0f},   // dark speck
        {30, 10, 30, 10, 0.24f},  // faint speck
        {0, 0, 0, 0, 4.0f},       // speck on the border: the edge texel stands in for those past it
        {40, 5, 40, 40, 4.0f},    // one-pixel line
        {45, 5, 45, 40, 0.0f},    // dark one-pixel line
        {10, 30, 11, 31, 4.0f},   // two-pixel block: each has a neighbour of its own value
        {50, 0, 63, 47, 2.0f},    // bright half: its edge
    };
    enum Expect { kGrey, kBrighter, kDarker };
    struct Case {
        const char* what;
        int x, y;
        Expect expect;
    };
    const Case cases[] = {
        {"bright speck", 10, 10, kGrey}, {"dark speck", 20, 10, kGrey},    {"faint speck", 30, 10, kBrighter},
        {"border speck", 0, 0, kBrighter}, {"line", 40, 20, kBrighter},    {"block corner", 10, 30, kBrighter},
        {"edge", 50, 20, kBrighter},      {"next to a speck", 11, 10, kGrey},
        {"dark line", 45, 20, kDarker},
    };
    auto shown = [](int x, int y) {
        float v[4] = {0, 0, 0, 0};
        tvtest::target_texel(post_ldr, x, y, GL_RGBA, v);
        return v[1] * 255.0f;
    };
    // Half as large again: each pixel centre falls well inside a source texel, not on a border.
    for (int scale2 : {2, 3}) {
        const int w = 32 * scale2, h = 24 * scale2;
        auto texel = [&](int x) { return (x * scale2 + scale2 / 2) / 2; };  // of the pixel centre x + 0.5
        std::vector<float> px((size_t)w * h * 4, 1.0f);
        auto put = [&](int x, int y, float v) {
            for (int c = 0; c < 3; ++c) px[((size_t)y * w + x) * 4 + c] = v;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) put(x, y, grey);
        for (const Area& a : areas) {
            if (a.x0 == a.x1 && a.y0 == a.y1) {
                put(texel(a.x0), texel(a.y0), a.v);
                continue;
            }
            for (int y = a.y0 * scale2 / 2; y < (a.y1 + 1) * scale2 / 2; ++y)
                for (int x = a.x0 * scale2 / 2; x < (a.x1 + 1) * scale2 / 2; ++x) put(x, y, a.v);
        }
        Target* src = target_new(w, h, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, src->color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, px.data());
        gpu_bind_forget();
        fill_scene(grey);
        exposure_reset = true;
        post_source = src->color;
        post_source_w = w;
        post_source_h = h;
        tonemap_pass(post_source);
        const float field = shown(5, 40);
        EXPECT_GT(field, 40.0f) << "scale " << scale2 << "/2";
        EXPECT_LT(field, 200.0f) << "scale " << scale2 << "/2";
        for (const Case& c : cases) {
            const float v = shown(c.x, c.y);
            switch (c.expect) {
            case kGrey: EXPECT_NEAR(v, field, 1.01f) << c.what << ", scale " << scale2 << "/2"; break;
            case kBrighter: EXPECT_GT(v, field + 3.0f) << c.what << ", scale " << scale2 << "/2"; break;
            case kDarker: EXPECT_LT(v, field - 3.0f) << c.what << ", scale " << scale2 << "/2"; break;
            }
        }
        target_free(src);
        delete src;
    }
    post_source = 0;
    EXPECT_EQ(glGetError(), 0u);
}

TEST_F(PostGl, RecreationResetsTheMarkedParameters) {
    post_targets_create(8, 8);
    post_sharpen = 0.1f;
    post_exposure = 0.1f;
    exposure_max = 3.0f;
    post_gi_strength = 0.2f;
    post_targets_free();
    post_targets_create(8, 8);
    EXPECT_FLOAT_EQ(post_sharpen, 78643 / 65536.0f);
    EXPECT_FLOAT_EQ(post_exposure, 23593 / 65536.0f);
    EXPECT_EQ(exposure_max, 3.0f);      // not a reset one
    EXPECT_EQ(post_gi_strength, 0.2f);  // nor this
}

}  // namespace
