// The GPU layer's backend-neutral API draws one offscreen scene through OpenGL and through Vulkan;
// the two pictures must match.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/ppm.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/target.h"
#include "render3d/gpu/texture.h"
#include "render3d/vk/gvk.h"
#include "vk_lavapipe.h"

namespace {

constexpr int W = 160, H = 120;

struct Vert {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

void quad(std::vector<Vert>& v, float x0, float y0, float x1, float y1, float uv_y, uint8_t r, uint8_t g, uint8_t b,
          uint8_t a) {
    const Vert c[4] = {{x0, y0, 0, uv_y, r, g, b, a},
                       {x1, y0, 1, uv_y, r, g, b, a},
                       {x1, y1, 1, uv_y + 1, r, g, b, a},
                       {x0, y1, 0, uv_y + 1, r, g, b, a}};
    for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(c[i]);
}

// Draws the scene into an offscreen target, blits it to the back buffer and reads it back.
std::vector<uint8_t> scene() {
    shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "");
    uint32_t prog = program_build("overlay.vert", "overlay.frag", "");
    EXPECT_GT(prog, 0u);
    uint8_t checker[8 * 8 * 4];
    for (int i = 0; i < 64; i++) {
        bool on = ((i % 8) / 2 + (i / 8) / 2) % 2;
        checker[i * 4 + 0] = on ? 250 : 20;
        checker[i * 4 + 1] = on ? 200 : 40;
        checker[i * 4 + 2] = on ? 30 : 160;
        checker[i * 4 + 3] = 255;
    }
    int tex = gpu_tex_new();
    gpu_active_unit(0);
    gpu_bind_texture(1, (uint32_t)tex);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gpu_tex_param(1, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gpu_tex_param(1, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gpu_tex_upload(GL_RGBA8, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, checker);

    std::vector<Vert> v;
    quad(v, 10, 10, 90, 70, 0, 255, 255, 255, 255);     // the checker
    quad(v, 60, 40, 150, 110, 6, 40, 220, 90, 160);     // a translucent plain green
    quad(v, 100, 5, 155, 50, 6, 230, 60, 60, 255);      // opaque red, partly cut by the scissor
    Mesh* m = gpu_mesh_new();
    gpu_mesh_add_vbuf(m, v.data(), (int64_t)(v.size() * sizeof(Vert)), 0);
    gpu_mesh_attrib(m, 0, 2, 1, sizeof(Vert), 0, 0);
    gpu_mesh_attrib(m, 1, 2, 1, sizeof(Vert), 8, 0);
    gpu_mesh_attrib(m, 2, 4, 2, sizeof(Vert), 16, 1);

    Target* t = target_new(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, GL_LINEAR);
    target_bind(t);
    gpu_clear_color(0x2000, 0x4000, 0x8000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gpu_state_reset();
    gpu_depth_test(0);
    gpu_cull(0);
    gpu_blend(1);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gpu_use_program(prog);
    gpu_uniform2f(gpu_uniform_location(prog, "u_screen"), (float)W, (float)H);
    gpu_tex_bind(prog, "u_tex", 0, 1, tex);
    gpu_tex_bind(prog, "u_font", 1, 1, tex);
    gpu_draw_overlay(m, 0, 12);
    gpu_scissor(0, 0, 130, H);
    gpu_draw_overlay(m, 12, 6);
    gpu_scissor_off();
    gpu_blend(0);

    gpu_fb_bind_read((int)t->fbo);
    gpu_fb_bind_draw(gpu_default_fb());
    gpu_blit(W, H, GL_COLOR_BUFFER_BIT);
    gpu_fb_bind(gpu_default_fb());
    std::vector<uint8_t> px((size_t)W * H * 3);
    gpu_read_pixels(W, H, px.data());
    target_free(t);
    delete t;
    gpu_mesh_free(m);
    gpu_tex_free(tex);
    return px;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double se = 0;
    for (size_t i = 0; i < a.size(); i++) se += (double)(a[i] - b[i]) * (a[i] - b[i]);
    if (se == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (se / (double)a.size()));
}

void write_ppm(const std::string& path, const std::vector<uint8_t>& bottom_first) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", W, H);
    for (int y = H - 1; y >= 0; y--) fwrite(bottom_first.data() + (size_t)y * W * 3, 1, (size_t)W * 3, f);
    fclose(f);
}

}  // namespace

TEST(VkScene, OffscreenSceneMatchesOpenGl) {
    // OpenGL first, on the game window's context.
    window_open(W, H, 1, "parity");
    ASSERT_NE(window_handle(), nullptr);
    ASSERT_EQ(gpu_backend_choose(), 1);
    gl_window.context = wgl_context_create(window_handle(), 8);
    ASSERT_NE(gl_window.context, nullptr);
    gl_window.open = true;
    gl_window.back_fb = 0;
    gl_window.width = W;
    gl_window.height = H;
    std::vector<uint8_t> gl = scene();

    // Then Vulkan on lavapipe, offscreen.
    testing::internal::CaptureStdout();
    bool up = vklava::device();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(up) << gvk_fail_reason;
    gpu_backend = 2;
    shader_state_reset();
    gvk_spv_dir = std::string(TV_BINARY_DIR) + "/spv";
    ASSERT_GT(gvk_manifest_read(gvk_spv_dir + "/manifest.txt"), 0);
    ASSERT_TRUE(gvk_descriptors_init());
    ASSERT_TRUE(gvk_backbuffer_new(W, H));
    std::vector<uint8_t> vk = scene();
    gpu_backend = 1;

    write_ppm(std::string(TV_BINARY_DIR) + "/vk_scene_gl.ppm", gl);
    write_ppm(std::string(TV_BINARY_DIR) + "/vk_scene_vulkan.ppm", vk);
    std::vector<uint8_t> diff(gl.size());
    for (size_t i = 0; i < gl.size(); i++) diff[i] = (uint8_t)std::min(255, 8 * std::abs(gl[i] - vk[i]));
    write_ppm(std::string(TV_BINARY_DIR) + "/vk_scene_diff.ppm", diff);
    EXPECT_GE(psnr(gl, vk), 40.0);
    EXPECT_EQ(vklava::messages(), "");
}
