#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_params.h"
#include "support/gl_window.h"

namespace {

class TerrainField : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("terrain", 320, 240));
        terrain_frame = {2560, 100.0f, -200.0f};
    }
    void TearDown() override {
        terrain_field_release();
        ortho_release();
    }

    // (height, normal) of one texel: the height texture's red, then the normal texture's x and z
    // with the y they leave.
    static std::vector<float> texel(int i, int j) {
        std::vector<float> v(4, -1.0f);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        float px[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, terrain_height_tex, 0);
        glReadPixels(i, j, 1, 1, GL_RGBA, GL_FLOAT, px);
        v[0] = px[0];
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, terrain_normal_tex, 0);
        glReadPixels(i, j, 1, 1, GL_RGBA, GL_FLOAT, px);
        v[1] = px[0];
        v[3] = px[1];
        v[2] = std::sqrt(std::max(0.0f, 1.0f - px[0] * px[0] - px[1] * px[1]));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        return v;
    }

    // A big-endian 16-bit grey elevation image as the PNG reader leaves it.
    static uint32_t dem_texture(const std::vector<uint16_t>& dem, int w) {
        std::vector<uint8_t> be(dem.size() * 2);
        for (size_t k = 0; k < dem.size(); ++k) {
            be[2 * k] = (uint8_t)(dem[k] >> 8);
            be[2 * k + 1] = (uint8_t)dem[k];
        }
        return terrain_image_texture(be.data(), w, (int)(dem.size() / w), 1, 16, false);
    }
};

float at(int i, int j) { return height_field[(size_t)j * TERRAIN_N + i]; }

}  // namespace

TEST_F(TerrainField, WithoutAnElevationImageTheGroundIsFlat) {
    dem_tex = 0;
    terrain_generate();
    ASSERT_NE(height_field, nullptr);
    ASSERT_NE(terrain_height_tex, 0u);
    for (int k = 0; k < TERRAIN_N * TERRAIN_N; k += 4099) ASSERT_EQ(height_field[k], 0.0f) << k;
    EXPECT_EQ(terrain_height(100.0f, -200.0f), 0.0f);
    // The window's framebuffer and viewport are back.
    GLint vp[4] = {0, 0, 0, 0}, fb = -1;
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fb);
    EXPECT_EQ(vp[2], 320);
    EXPECT_EQ(vp[3], 240);
    EXPECT_EQ(fb, 0);
    std::vector<float> t = texel(17, 4000);
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    EXPECT_FLOAT_EQ(t[2], 1.0f);
    EXPECT_EQ(gl_check_error("test"), 0);

    // Release forgets the field; the queries fall back to 0.
    terrain_field_release();
    EXPECT_EQ(height_field, nullptr);
    EXPECT_EQ(terrain_height_tex, 0u);
    EXPECT_EQ(terrain_height_bilinear(0.0f, 0.0f), 0.0f);
}

TEST_F(TerrainField, GpuFieldMatchesTheCpuForm) {
    // A smooth 97 x 97 relief (odd size: every output texel interpolates), with the lake carved and
    // the coast shaped.
    const int w = 97;
    std::vector<uint16_t> dem((size_t)w * w);
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < w; ++c)
            dem[(size_t)r * w + c] =
                (uint16_t)(30000 + 20000 * std::sin(c * 0.11) * std::cos(r * 0.07) + 90 * r);
    dem_tex = dem_texture(dem, w);
    ASSERT_NE(dem_tex, 0u);
    dem_range = DemRange{1000.0f, 1600.0f, 1300.0f};
    terrain_zoza_set(-20.0f, 700.0f, -800.0f, 300.0f, 200.0f);
    terrain_zoza_carve_set(1);
    terrain_sea_set(-60.0f);
    terrain_coast_set(100.0f, -200.0f, 120.0f, 360.0f);
    terrain_generate();
    ASSERT_NE(height_field, nullptr);

    std::vector<float> cpu((size_t)TERRAIN_N * TERRAIN_N);
    terrain_field_from_dem(dem.data(), w, 1000.0f, 1600.0f, 1300.0f, terrain_shape_current(), cpu.data());
    float worst = 0.0f;
    for (size_t k = 0; k < cpu.size(); k += 997) worst = std::max(worst, std::fabs(cpu[k] - height_field[k]));
    EXPECT_LT(worst, 0.05f);
    // The lake bowl and the sunken coast are in the GPU field too.
    float sx = 4096.0f / (2.0f * 2560.0f);
    int li = (int)((700.0f - 100.0f + 2560.0f) * sx), lj = (int)((-800.0f + 200.0f + 2560.0f) * sx);
    EXPECT_LT(at(li, lj), -20.0f - 6.0f);
    EXPECT_LT(at(2, 2048), -60.0f);

    gpu_tex_free((int)dem_tex);
    dem_tex = 0;
    terrain_zoza = TerrainZoza{0, 0, 0, 0, 0, 1};
    terrain_sea = TerrainSea{0, 0};
    terrain_isle = TerrainIsle{0, 0, 0, 0, 0};
}

TEST_F(TerrainField, NormalsOfASlope) {
    // A ramp along x: 1 m of height per metre.
    const int w = 256;
    std::vector<uint16_t> dem((size_t)w * w);
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < w; ++c) dem[(size_t)r * w + c] = (uint16_t)(c * 256);
    dem_tex = dem_texture(dem, w);
    // 0..65535 over the 5120 m square.
    dem_range = DemRange{0.0f, 5120.0f * 65535.0f / 65280.0f, 0.0f};
    terrain_generate();
    std::vector<float> t = texel(2000, 1000);
    const float k = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(t[1], -k, 0.01f);
    EXPECT_NEAR(t[2], k, 0.01f);
    EXPECT_NEAR(t[3], 0.0f, 0.01f);
    EXPECT_NEAR(t[0], at(2000, 1000), 1e-3f);
    // A second build without a release replaces the first.
    terrain_generate();
    EXPECT_NEAR(at(2000, 1000), t[0], 1e-3f);
    gpu_tex_free((int)dem_tex);
    dem_tex = 0;
}
