// The terrain build on the Vulkan backend (lavapipe, under the validation layer): the normals texture it
// leaves is made from the CPU field, and must give the field's slopes texel by texel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/vk_lavapipe.h"
#include "runtime/devswitch.h"

namespace {

struct TerrainFieldVk : vklava::Clean {
    void SetUp() override {
        r3d_dev_state = -1;
        testing::internal::CaptureStdout();
        const bool ok = vklava::device() && vklava::programs_ready(64, 64);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << log << gvk_fail_reason;
    }
    void TearDown() override {
        terrain_field_release();
        terrain_frame = TerrainFrame{};
        gvk_flush();
        gpu_backend = 1;
        r3d_dev_state = -1;
        vklava::Clean::TearDown();
    }
};

float float_of_half(uint16_t h) {
    const int e = (h >> 10) & 31, m = h & 1023;
    const float v = e == 0 ? std::ldexp((float)m, -24) : std::ldexp((float)(m | 1024), e - 25);
    return (h & 0x8000) ? -v : v;
}

}  // namespace

// A tilted plane with one raised texel, handed over as heights read from the bake cache: inside, at
// the raised texel's neighbours and along the clamped edges and corners, each normal is the unit
// vector of the central differences (one-sided at the edges) over two texels.
TEST_F(TerrainFieldVk, NormalsFromTheCpuFieldGiveItsSlopes) {
    const int n = TERRAIN_N;
    terrain_frame.half = 2048;  // one-metre texels
    const float a = 0.25f, b = -0.5f;
    const int si = 100, sj = 200;
    float* field = (float*)std::malloc(sizeof(float) * (size_t)n * n);
    ASSERT_NE(field, nullptr);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) field[(size_t)j * n + i] = a * (float)i + b * (float)j + (i == si && j == sj ? 10.0f : 0.0f);
    const int heights = gpu_tex_new();
    gpu_bind_texture(1, (uint32_t)heights);
    gpu_tex_upload(0x822E, n, n, (int)GL_RED, (int)GL_FLOAT, field);
    terrain_heights_given = heights;
    terrain_heights_given_field = field;
    terrain_generate();
    ASSERT_NE(terrain_normal_tex, 0u);
    ASSERT_EQ(height_field, field);
    std::vector<uint16_t> got((size_t)n * n * 2);
    gpu_bind_texture(1, terrain_normal_tex);
    gpu_tex_read(1, (int)GL_RG, (int)GL_HALF_FLOAT, got.data());

    auto h = [&](int i, int j) {
        i = i < 0 ? 0 : i > n - 1 ? n - 1 : i;
        j = j < 0 ? 0 : j > n - 1 ? n - 1 : j;
        return (double)field[(size_t)j * n + i];
    };
    struct At {
        int i, j;
    };
    const At at[] = {{1000, 1500}, {si - 1, sj}, {si + 1, sj}, {si, sj - 1}, {si, sj + 1}, {si, sj},
                     {0, 700},     {n - 1, 700}, {900, 0},     {900, n - 1}, {0, 0},      {n - 1, n - 1}};
    for (const At& p : at) {
        SCOPED_TRACE(testing::Message() << "texel " << p.i << ", " << p.j);
        const double dx = h(p.i + 1, p.j) - h(p.i - 1, p.j), dz = h(p.i, p.j + 1) - h(p.i, p.j - 1);
        const double len = std::sqrt(dx * dx + 4.0 + dz * dz);
        const size_t k = ((size_t)p.j * n + p.i) * 2;
        EXPECT_NEAR(float_of_half(got[k]), -dx / len, 1e-3);
        EXPECT_NEAR(float_of_half(got[k + 1]), -dz / len, 1e-3);
    }
}
