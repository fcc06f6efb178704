// The screen effects between the lit scene and the tonemap, on small scene targets under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/effects.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/terrain_draw.h"
#include "runtime/devswitch.h"
#include "support/gl_readback.h"

namespace {

const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";
constexpr int W = 64, H = 48;

struct Rgba {
    float r, g, b, a;
};

float uniform_float(uint32_t prog, const char* name) {
    auto f = reinterpret_cast<void (*)(GLuint, GLint, GLfloat*)>(SDL_GL_GetProcAddress("glGetUniformfv"));
    float v = -99.0f;
    f(prog, gpu_uniform_location(prog, name), &v);
    return v;
}

class EffectsGl : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(W, H, 1, "effects");
        ASSERT_NE(window_handle(), nullptr);
        shader_state_reset();
        shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
        testing::internal::CaptureStdout();
        int ok = r3d_context_create(W, H, "Tavrin Vero");
        post_targets_free();
        post_targets_create(W, H);
        std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(log.find("program failed"), std::string::npos) << log;
        for (const char* name : {"bloom_down.frag", "bloom_up.frag", "dof.frag", "ssgi.frag", "ssao_blur.frag",
                                 "volumetric.frag", "noise.glsl", "lighting.glsl"})
            EXPECT_EQ(log.find(std::string("/shaders/") + name), std::string::npos) << log;
        // No shadow casters and no terrain shadow from earlier tests: the light reaches everywhere.
        shadow_state_reset();
        terrain_shadow_tex = 0;
        // The camera at the origin looks along -z.
        camera_set(0.0f, 2.0f, 0.0f, 0.0f, 0.0f);
        post_source = post_scene->color;
        post_source_w = W;
        post_source_h = H;
    }

    void TearDown() override {
        unsetenv("R3D_DEV");
        unsetenv("R3D_NOVOL");
        unsetenv("R3D_NOCONTACT");
        unsetenv("R3D_POST_PASSES");
        r3d_dev_state = -1;
        post_aperture = 0.0f;
        vol_steps = 24.0f;
    }

    static void dev_switch(const char* name) {
        setenv("R3D_DEV", "1", 1);
        setenv(name, "1", 1);
        r3d_dev_state = -1;
    }

    // Depth-buffer value of a point straight ahead at a view distance.
    static float depth_at(float dist) {
        const float* m = camera_matrices.proj.m;
        float ndc = (-m[10] * dist + m[14]) / dist;
        return ndc * 0.5f + 0.5f;
    }

    // Fills a rectangle of a target's colour (and depth when it has one) in pixels.
    static void fill(const Target* t, int x, int y, int w, int h, float v, float d = 1.0f) {
        target_bind(t);
        gpu_color_write(1);
        gpu_depth_write(1);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(v, v, v, 1.0f);
        glClearDepth(d);
        glClear(GL_COLOR_BUFFER_BIT | (t->depth ? GL_DEPTH_BUFFER_BIT : 0));
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
    }
    static void fill_all(const Target* t, float v, float d = 1.0f) { fill(t, 0, 0, t->w, t->h, v, d); }

    static Rgba pixel(const Target* t, int x, int y) {
        float v[4] = {0, 0, 0, 0};
        tvtest::target_texel(t, x, y, GL_RGBA, v);
        return Rgba{v[0], v[1], v[2], v[3]};
    }

    // Every texel of a colour target, RGBA floats.
    static std::vector<float> texels(const Target* t) {
        std::vector<float> v((size_t)t->w * t->h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        glReadPixels(0, 0, t->w, t->h, GL_RGBA, GL_FLOAT, v.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return v;
    }

    static float depth_pixel(const Target* t, int x, int y) {
        float v = -1.0f;
        tvtest::target_texel(t, x, y, GL_DEPTH_COMPONENT, &v);
        return v;
    }

    // Every pass leaves blending and the depth test off for the next one.
    static void expect_neutral_state() {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(glGetError(), 0u);
    }
};

TEST_F(EffectsGl, EveryEffectProgramIsBuilt) {
    EXPECT_NE(post_prog.volumetric, 0u);
    EXPECT_NE(post_prog.dof, 0u);
    EXPECT_NE(post_prog.ssgi, 0u);
    EXPECT_NE(post_prog.ssao_blur, 0u);
    EXPECT_NE(post_prog.bloom_down, 0u);
    EXPECT_NE(post_prog.bloom_up, 0u);
}

// A uniform source leaves every level uniform. Only the first step down takes the threshold, so
// each level keeps what level 0 kept, and the way up stacks the smaller levels onto the larger:
// level i ends with 6 - i times the thresholded light.
TEST_F(EffectsGl, BloomThresholdsOnlyTheFirstStepDown) {
    struct Case {
        float source;
        bool passes;
    } cases[] = {{0.5f, false}, {1.15f, false}, {1.3f, true}, {3.0f, true}, {20.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        for (Target* t : post_bloom) fill_all(t, 9.0f);
        fill_all(post_scene, c.source);
        bloom_pass();
        expect_neutral_state();
        float kept = pixel(post_bloom[5], 0, 0).r;
        if (!c.passes) {
            for (Target* t : post_bloom) EXPECT_NEAR(pixel(t, t->w / 2, t->h / 2).r, 0.0f, 1e-3f);
            continue;
        }
        // Some light is taken off once, not five more times.
        EXPECT_GT(kept, 0.25f * (c.source - 1.2f));
        EXPECT_LT(kept, c.source);
        for (int i = 0; i < 6; ++i) {
            const Target* t = post_bloom[i];
            EXPECT_NEAR(pixel(t, t->w / 2, t->h / 2).r, (float)(6 - i) * kept, 0.01f * (6 - i) * kept) << "level " << i;
        }
    }
}

TEST_F(EffectsGl, BloomSpreadsABrightSpotAndReadsThePostSource) {
    fill_all(post_scene, 0.0f);
    fill(post_scene, 30, 22, 4, 4, 50.0f);
    Target* other = post_dof;
    fill_all(other, 0.0f);
    post_source = other->color;
    bloom_pass();
    EXPECT_NEAR(pixel(post_bloom[0], 16, 12).r, 0.0f, 1e-3f);  // the source is dark
    post_source = post_scene->color;
    bloom_pass();
    const Target* l0 = post_bloom[0];
    float centre = pixel(l0, 16, 12).r;
    EXPECT_GT(centre, 1.0f);
    EXPECT_GT(pixel(l0, 20, 12).r, 0.0f);  // beyond the spot's own half-size pixels
    EXPECT_LT(pixel(l0, 20, 12).r, centre);
    EXPECT_NEAR(pixel(l0, 0, 0).r, 0.0f, 0.05f * centre);
}

// The chain with its merged steps (under OpenGL 4.3: the small bloom levels and the exposure
// measure each in one dispatch) ends as the chain pass by pass does, within the rounding of half
// floats: the lit scene, every bloom level, the exposure and the tonemapped picture. The fixture has near ground, a bright sky band along the top edge that the filters clamp
// at the border and a bright spot, at the lowest preset's render size, an odd one and the default's.
TEST_F(EffectsGl, MergedPostStepsMatchTheChainPassByPass) {
    struct Case {
        int w, h;
    } cases[] = {{594, 334}, {333, 187}, {960, 540}};
    sun_color = {3.0f, 3.0f, 3.0f};
    sun_dir = {0.0f, 0.05f, -1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        post_targets_recreate(c.w, c.h);
        post_source = post_scene->color;
        post_source_w = c.w;
        post_source_h = c.h;
        std::vector<std::vector<float>> got[2];
        std::vector<unsigned char> ldr[2];
        float exposure[2] = {0.0f, 0.0f};
        for (int by_pass = 1; by_pass >= 0; --by_pass) {
            if (by_pass) {
                dev_switch("R3D_POST_PASSES");
            } else {
                unsetenv("R3D_POST_PASSES");
                r3d_dev_state = -1;
            }
            EXPECT_EQ(bloom_merged_first() == 0, by_pass == 1);
            fill_all(post_scene, 0.3f, depth_at(5.0f));
            fill(post_scene, 0, c.h * 3 / 4, c.w, c.h - c.h * 3 / 4, 2.5f, 1.0f);
            fill(post_scene, c.w / 3, c.h / 2, 4, 4, 50.0f, depth_at(5.0f));
            for (Target* t : post_bloom) fill_all(t, 9.0f);
            exposure_reset = true;
            volumetric_pass();
            bloom_pass();
            tonemap_pass(post_source);
            expect_neutral_state();
            got[by_pass].push_back(texels(post_scene));
            for (const Target* t : post_bloom) got[by_pass].push_back(texels(t));
            exposure[by_pass] = pixel(exposure_targets[exposure_cur], 0, 0).r;
            ldr[by_pass].resize((size_t)c.w * c.h * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, post_ldr->fbo);
            glReadPixels(0, 0, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, ldr[by_pass].data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        EXPECT_NEAR(exposure[0] / exposure[1], 1.0f, 1e-3f);
        for (size_t i = 0; i < got[0].size(); ++i) {
            ASSERT_EQ(got[0][i].size(), got[1][i].size());
            float peak = 0.0f, worst = 0.0f;
            for (size_t k = 0; k < got[0][i].size(); ++k) {
                peak = std::max(peak, got[1][i][k]);
                worst = std::max(worst, std::fabs(got[0][i][k] - got[1][i][k]) / (std::fabs(got[1][i][k]) + 1e-3f));
            }
            EXPECT_GT(peak, 0.1f) << (i ? "bloom level " + std::to_string(i - 1) : std::string("scene"));
            EXPECT_LT(worst, 0.01f) << (i ? "bloom level " + std::to_string(i - 1) : std::string("scene"))
                                    << ", made from level " << bloom_merged_first();
        }
        int off = 0;
        for (size_t k = 0; k < ldr[0].size(); ++k) off = std::max(off, std::abs(ldr[0][k] - ldr[1][k]));
        EXPECT_LE(off, 2);
    }
}

TEST_F(EffectsGl, ApertureZeroSkipsDepthOfField) {
    fill_all(post_dof, 7.0f);
    fill_all(post_scene, 1.0f, depth_at(100.0f));
    post_aperture = 0.0f;
    dof_pass();
    EXPECT_EQ(post_source, post_scene->color);
    EXPECT_FLOAT_EQ(pixel(post_dof, 10, 10).r, 7.0f);
}

// Left half bright, right half dark, all at 100 m: in focus the edge stays sharp, with the focus
// at 2 m it blurs; a non-zero aperture makes the result the post source.
TEST_F(EffectsGl, DepthOfFieldBlursOutOfFocusAndKeepsTheFocusSharp) {
    fill_all(post_scene, 0.0f, depth_at(100.0f));
    fill(post_scene, 0, 0, W / 2, H, 4.0f, depth_at(100.0f));
    post_aperture = 2.3f;
    post_focus = 100.0f;
    dof_pass();
    expect_neutral_state();
    EXPECT_EQ(post_source, post_dof->color);
    EXPECT_NEAR(pixel(post_dof, W / 2 - 1, 20).r, 4.0f, 1e-3f);
    EXPECT_NEAR(pixel(post_dof, W / 2, 20).r, 0.0f, 1e-3f);

    post_source = post_scene->color;
    post_focus = 2.0f;
    dof_pass();
    float inside = pixel(post_dof, W / 2 - 1, 20).r, outside = pixel(post_dof, W / 2, 20).r;
    EXPECT_LT(inside, 3.6f);
    EXPECT_GT(outside, 0.4f);
    // Far from the edge the blur has nothing to mix.
    EXPECT_NEAR(pixel(post_dof, 2, 20).r, 4.0f, 1e-2f);
    EXPECT_NEAR(pixel(post_dof, W - 3, 20).r, 0.0f, 1e-2f);
}

// A wall at 5 m is open; a step back to it from a nearer half occludes the pixels beside the step,
// which then take the nearer surface's light from the previous frame.
TEST_F(EffectsGl, AmbientOcclusionDarkensCreasesAndBouncesThePreviousLight) {
    fill_all(post_prev, 0.0f);
    fill_all(post_scene, 1.0f, depth_at(5.0f));
    ssao_pass();
    expect_neutral_state();
    Rgba flat = pixel(post_ao, W / 2, H / 2);
    EXPECT_GT(flat.a, 0.9f);
    EXPECT_NEAR(flat.r, 0.0f, 1e-3f);

    fill(post_scene, 0, 0, W / 2, H, 1.0f, depth_at(4.6f));
    fill_all(post_prev, 2.0f);
    ssao_pass();
    Rgba step = pixel(post_ao, W / 2 + 1, H / 2);
    Rgba open = pixel(post_ao, W - 3, H / 2);
    EXPECT_LT(step.a, flat.a - 0.1f);
    EXPECT_GT(open.a, 0.9f);
    EXPECT_GT(step.r, 0.01f);
    EXPECT_GT(step.r, open.r);
    // With the tonemap taking no indirect light none is gathered; the occlusion stays.
    const float gi = post_gi_strength;
    post_gi_strength = 0.0f;
    ssao_pass();
    post_gi_strength = gi;
    EXPECT_FLOAT_EQ(pixel(post_ao, W / 2 + 1, H / 2).r, 0.0f);
    EXPECT_NEAR(pixel(post_ao, W / 2 + 1, H / 2).a, step.a, 1e-3f);

    // The sky has nothing to occlude.
    fill_all(post_scene, 1.0f, 1.0f);
    ssao_pass();
    Rgba sky = pixel(post_ao, W / 2, H / 2);
    EXPECT_FLOAT_EQ(sky.a, 1.0f);
    EXPECT_FLOAT_EQ(sky.r, 0.0f);
}

TEST_F(EffectsGl, NoContactZeroesOnlyTheContactStrengthAtEveryPass) {
    fill_all(post_scene, 1.0f, depth_at(5.0f));
    ssao_pass();
    EXPECT_FLOAT_EQ(uniform_float(post_prog.ssgi, "u_contact"), 1.25f);
    dev_switch("R3D_NOCONTACT");
    ssao_pass();
    EXPECT_FLOAT_EQ(uniform_float(post_prog.ssgi, "u_contact"), 0.0f);
    EXPECT_FLOAT_EQ(uniform_float(post_prog.ssgi, "u_radius"), post_ao_radius);
    unsetenv("R3D_NOCONTACT");
    r3d_dev_state = -1;  // switches are read once per reading of the gate
    ssao_pass();
    EXPECT_FLOAT_EQ(uniform_float(post_prog.ssgi, "u_contact"), 1.25f);
}

// Looking into the sun over sky pixels the haze adds light onto the scene; a near wall cuts the
// ray short, the sun behind the eye scatters little, and the scene's depth stays as it was.
TEST_F(EffectsGl, VolumetricLightIsAddedAlongTheRayToTheSceneDepth) {
    sun_color = {3.0f, 3.0f, 3.0f};
    sun_dir = {0.0f, 0.05f, -1.0f};
    float near_d = depth_at(2.0f);
    fill_all(post_scene, 0.25f, 1.0f);
    fill(post_scene, 0, 0, W / 2, H, 0.25f, near_d);
    volumetric_pass();
    expect_neutral_state();
    float far_gain = pixel(post_scene, W - 8, H / 2).r - 0.25f;
    float near_gain = pixel(post_scene, 8, H / 2).r - 0.25f;
    EXPECT_GT(far_gain, 0.2f);
    EXPECT_GE(near_gain, 0.0f);
    EXPECT_LT(near_gain, 0.1f * far_gain);
    EXPECT_FLOAT_EQ(pixel(post_scene, W - 8, H / 2).a, 1.0f);
    EXPECT_NEAR(depth_pixel(post_scene, 8, H / 2), near_d, 1e-6f);

    sun_dir = {0.0f, 0.05f, 1.0f};
    fill_all(post_scene, 0.25f, 1.0f);
    volumetric_pass();
    float behind_gain = pixel(post_scene, W - 8, H / 2).r - 0.25f;
    EXPECT_GT(behind_gain, 0.0f);
    EXPECT_LT(behind_gain, 0.2f * far_gain);
}

TEST_F(EffectsGl, NoVolumetricStepsOrTheSwitchLeaveTheSceneAlone) {
    sun_color = {3.0f, 3.0f, 3.0f};
    sun_dir = {0.0f, 0.05f, -1.0f};
    fill_all(post_vol, 5.0f);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        if (k == 0) vol_steps = 0.0f;
        else dev_switch("R3D_NOVOL");
        fill_all(post_scene, 0.25f, 1.0f);
        volumetric_pass();
        EXPECT_FLOAT_EQ(pixel(post_scene, W / 2, H / 2).r, 0.25f);
        EXPECT_FLOAT_EQ(pixel(post_vol, 4, 4).r, 5.0f);
        vol_steps = 24.0f;
    }
}

}  // namespace
