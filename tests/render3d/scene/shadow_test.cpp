/*
 * Checks the cascade fitting, caster culling, map sizing and debug output of the shadow code
 * against worked values. The code under test keeps its results in globals, so a case first resets
 * the shadow state, then sets the camera, then fits, because a fit follows the camera of that
 * moment. Fits leave texel sizes, depth ranges and matrices in the cascade_ arrays, which the
 * cases read back. The debug helpers work on plain float arrays and need none of that setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "tests/support/tmpdir.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Gives each case the same camera and sun and clears the shadow globals before and after, so no
// fit leaks into the next case.
struct ShadowFit : ::testing::Test {
    void SetUp() override {
        shadow_state_reset();
        height_field = nullptr;
        camera_init(16.0f / 9.0f);
        camera_state.fov = 60.0f * kPi / 180.0f;
        camera_set(100.0f, 30.0f, -50.0f, 20.0f, -5.0f);
        float l[3] = {0.4f, 0.7f, -0.3f};
        float n = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        // The direction is stored at unit length: (0.4, 0.7, -0.3) has length about 0.860 and
        // becomes about (0.465, 0.814, -0.349).
        for (int k = 0; k < 3; k++) sun_state.dir[k] = l[k] / n;
    }
    void TearDown() override { shadow_state_reset(); }

    // Fits the cascades from near to far, each slice's far edge becoming the next one's near edge.
    // The tables are made first because cascade_split[i] is read as an argument, before
    // cascade_fit itself runs. Call it again after moving the camera, or the matrices stay those
    // of the old view.
    void fit_all() {
        shadow_tables_make();
        float near_z = camera_state.near_z;
        for (int i = 0; i < SHADOW_CASCADES; i++) {
            cascade_cur = i;
            cascade_fit(i, near_z, cascade_split[i]);
            near_z = cascade_split[i];
        }
    }
};

TEST_F(ShadowFit, FiveCascadesAt60DegreesAnd16By9) {
    fit_all();
    struct Row {
        float radius, tol;
    } rows[] = {{21.43f, 0.01f}, {77.70f, 0.01f}, {324.8f, 0.1f}, {1431.5f, 0.1f}, {7852.5f, 0.1f}};
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        SCOPED_TRACE(i);
        // Undoes texel = 2R / 2048, the box width shared among the map's texels: R = 21.43 gives
        // 0.0209 and R = 7852.5 gives 7.67.
        float R = cascade_texel[i] * 2048.0f / 2.0f;
        EXPECT_NEAR(R, rows[i].radius, rows[i].tol);
        EXPECT_FLOAT_EQ(cascade_range[i], 2.0f * R + 999.0f);
    }
    EXPECT_NEAR(cascade_texel[0], 0.0209f, 0.0001f);
    EXPECT_NEAR(cascade_texel[4], 7.67f, 0.01f);
    // Slices touch: cascade 0 from the near plane to 16 m, each next one from the previous edge.
    float start = camera_state.near_z;
    const float edge[] = {16, 60, 250, 1100, 6000};
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        Vec3 c;
        // Recomputing each radius from the literal edges ties the fit to these exact slices; a gap
        // or overlap would change the radius and so the texel size.
        float r = cascade_slice_radius(camera_state.fov, camera_state.aspect, start, edge[i], &c);
        EXPECT_FLOAT_EQ(r * 2.0f / 2048.0f, cascade_texel[i]);
        start = edge[i];
    }
}

TEST_F(ShadowFit, SliceCentreLiesInTheBoxAndTheBoxKeepsItsSizeWhileTheCameraTurns) {
    fit_all();
    float texel0 = cascade_texel[2];
    // The centre of slice 2 sits inside the box: within a texel of its middle, between near and far.
    Vec3 cv;
    // The centre comes back in view space, so it goes through the inverse view matrix to world
    // space before the cascade's matrix can take it.
    cascade_slice_radius(camera_state.fov, camera_state.aspect, 60.0f, 250.0f, &cv);
    Mat4 inv;
    mat4_inverse(&inv, &camera_matrices.view);
    Vec3 cw;
    mat4_transform_point(&cw, &inv, cv.x, cv.y, cv.z);
    Vec3 p;
    float w = mat4_transform_point(&p, &cascade_vp[2], cw.x, cw.y, cw.z);
    // The light's projection is orthographic, so w stays 1 and p needs no divide.
    EXPECT_FLOAT_EQ(w, 1.0f);
    // The box spans 2 units across 2048 texels, so 2 / 2048 is one texel: the most that snapping
    // to the grid may push the centre off the middle.
    EXPECT_LE(std::fabs(p.x), 2.0f / 2048.0f + 1e-5f);
    EXPECT_LE(std::fabs(p.y), 2.0f / 2048.0f + 1e-5f);
    EXPECT_GT(p.z, -1.0f);
    EXPECT_LT(p.z, 1.0f);
    // Only yaw and pitch change. The slice's radius does not depend on them, so the texel size
    // must hold; a changing size would make shadow edges shimmer during a turn.
    camera_set(100.0f, 30.0f, -50.0f, 140.0f, 10.0f);
    fit_all();
    EXPECT_FLOAT_EQ(cascade_texel[2], texel0);
}

TEST_F(ShadowFit, AWalkingCameraMovesTheTexelGridOnlyInWholeTexels) {
    // A fixed world point lands on the same place within its texel however the camera walks.
    const float wx = 110.0f, wy = 5.0f, wz = -80.0f;
    auto frac = [&](int i) {
        Vec3 p;
        mat4_transform_point(&p, &cascade_vp[i], wx, wy, wz);
        // Maps -1..1 to 0..2048 texels; the part after the point is the place within the texel.
        float tx = (p.x * 0.5f + 0.5f) * 2048.0f;
        return tx - std::floor(tx);
    };
    fit_all();
    float f0 = frac(1);
    // A texel of cascade 1 is about 2 x 77.70 / 2048 = 0.076 units, so the steps run from a
    // fraction of a texel to many texels.
    for (float step : {0.013f, 0.21f, 0.37f, 1.9f}) {
        SCOPED_TRACE(step);
        camera_set(100.0f + step, 30.0f, -50.0f + 0.5f * step, 20.0f, -5.0f);
        fit_all();
        float d = std::fabs(frac(1) - f0);
        // Fractions wrap: 0.99 and 0.01 differ by 0.98 but lie only 0.02 apart, hence the smaller
        // of d and 1 - d.
        EXPECT_LT(std::fmin(d, 1.0f - d), 0.02f);
    }
}

TEST(ShadowSize, RequestsBeforeTheMapsExistAreOnlyRecorded) {
    shadow_state_reset();
    struct Case {
        int ask, size;
    } cases[] = {{255, 2048}, {100, 2048}, {256, 256}, {4096, 4096}, {4096, 4096}, {1024, 1024}};
    // The cases run in order on one state, so the repeated 4096 asks for the size already set.
    for (const Case& c : cases) {
        shadow_map_size_set(c.ask);
        EXPECT_EQ(shadow_map_size, c.size) << c.ask;
        EXPECT_EQ(shadow_maps, 0);
    }
    EXPECT_EQ(shadow_size_refused, 0);
    shadow_state_reset();
}

TEST(ShadowCaster, BandsKeepToTheCascadesTheyCanReach) {
    shadow_state_reset();
    height_field = nullptr;
    camera_init(16.0f / 9.0f);
    camera_state.fov = 60.0f * kPi / 180.0f;
    camera_set(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);  // ground 0: h = 1 + 5
    // No table yet: everything casts.
    EXPECT_TRUE(shadow_caster_test(5000.0f, 6000.0f, 1.0f));
    cascade_fit(0, 0.3f, 16.0f);  // makes the tables
    const float t = std::tan(camera_state.fov * 0.5f);
    // Distance to a slice's far corner per unit of depth, widened by about 1.1: roughly 1.545 x
    // 1.1 = 1.70, so cascade 0 reaches about 27.2 at depth 16.
    const float corner = std::sqrt(1.0f + t * t + (t * 16.0f / 9.0f) * (t * 16.0f / 9.0f)) * (72090.0f / 65536.0f);
    struct Case {
        int cascade;
        float inner, outer, height;
        bool casts;
    } cases[] = {
        {0, 0.0f, 10.0f, 1.0f, true},
        // Beyond the farthest corner of cascade 0 by more than the margin of 8.
        {0, 16.0f * corner + 8.5f, 100.0f, 1.0f, false},
        {0, 16.0f * corner + 7.5f, 100.0f, 1.0f, true},
        // Margin grows with height up to 40.
        {0, 16.0f * corner + 30.0f, 100.0f, 6.0f, true},
        {0, 16.0f * corner + 41.0f, 100.0f, 60.0f, false},
        // Wholly nearer than cascade 3 (starts at 0.85 x 250): outer + 8 + 6 below it.
        {3, 0.0f, 190.0f, 1.0f, false},
        {3, 0.0f, 200.0f, 1.0f, true},
        // Outer 0 means no limit: never too near.
        {3, 0.0f, 0.0f, 1.0f, true},
        {4, 100.0f, 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        cascade_cur = c.cascade;
        EXPECT_EQ(shadow_caster_test(c.inner, c.outer, c.height), c.casts)
            << c.cascade << " " << c.inner << " " << c.outer << " " << c.height;
    }
    {
        // Without the switch this band would be refused, as 10 + 8 + 6 is far below 212.5. The
        // cached switch state is set to -1 and the shadow state reset so that both variables are
        // read afresh.
        tvtest::EnvGuard dev("R3D_DEV", "1"), all("R3D_CAST_ALL", "1");
        r3d_dev_state = -1;
        shadow_state_reset();
        cascade_fit(0, 0.3f, 16.0f);
        cascade_cur = 3;
        EXPECT_TRUE(shadow_caster_test(0.0f, 10.0f, 1.0f));
    }
    // Done once the guards are out of scope, so later cases do not inherit the switch.
    r3d_dev_state = -1;
    shadow_state_reset();
}

TEST(ShadowDebug, DepthRangeSkipsClearedTexelsAndSamplesEvery97th) {
    const int size = 256;
    std::vector<float> layer((size_t)size * size, 1.0f);
    float mn, mx;
    shadow_depth_range(layer.data(), size, &mn, &mx);
    // With no texel counted the range stays reversed, 1 .. 0, which in 16.16 fixed point is 65536
    // and 0.
    EXPECT_EQ(shadow_fx(mn), 65536);
    EXPECT_EQ(shadow_fx(mx), 0);
    layer[97] = 0.25f;
    layer[194] = 0.75f;
    layer[195] = 0.1f;  // between samples
    layer[291] = 65470.0f / 65536.0f;  // at the cut: left out
    shadow_depth_range(layer.data(), size, &mn, &mx);
    EXPECT_EQ(shadow_fx(mn), 16384);
    EXPECT_EQ(shadow_fx(mx), 49152);
    EXPECT_EQ(shadow_fx(-0.5f), -32768);
}

TEST(ShadowDebug, ImagesArePointSampledAndStretched) {
    std::vector<uint8_t> img;
    struct Case {
        int size, step;
    } cases[] = {{256, 0}, {1024, 2}, {2048, 4}, {4096, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<float> layer((size_t)c.size * c.size);
        for (int y = 0; y < c.size; y++)
            for (int x = 0; x < c.size; x++) layer[(size_t)y * c.size + x] = (float)((x + 3 * y) % 256) / 255.0f;
        shadow_layer_ppm(layer.data(), c.size, 0.0f, 1.0f, &img);
        // 15 header bytes plus 512 x 512 x 3 = 786432 bytes of pixels.
        ASSERT_EQ(img.size(), 786447u);
        EXPECT_EQ(std::string(img.begin(), img.begin() + 15), "P6\n512 512\n255\n");
        for (int y : {0, 1, 200, 511})
            for (int x : {0, 7, 300, 511}) {
                // The step scales row and column alike: at size 1024, pixel (7, 1) reads texel
                // (14, 2).
                float d = layer[(size_t)c.step * ((size_t)y * c.size + x)];
                // Taken from the stored float with the same truncation, since k / 255 x 255 can
                // land just under k.
                uint8_t g = (uint8_t)(int)(d * 255.0f);
                const uint8_t* p = &img[15 + ((size_t)y * 512 + x) * 3];
                EXPECT_EQ(p[0], g) << x << "," << y;
                EXPECT_EQ(p[1], g);
                EXPECT_EQ(p[2], g);
            }
    }
    // An empty layer's range 1 .. 0 makes every pixel black.
    std::vector<float> layer(512 * 512, 0.5f);
    shadow_layer_ppm(layer.data(), 512, 1.0f, 0.0f, &img);
    // 4099 leaves 1 when divided by 3, so the stride visits red, green and blue in turn.
    for (size_t k = 15; k < img.size(); k += 4099) EXPECT_EQ(img[k], 0);
}

}  // namespace
