// The GPU layer's backend-neutral API draws its offscreen scenes through OpenGL and through Vulkan
// (lavapipe); each pair of pictures must match.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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

// A quad in window pixels from the top-left corner; uv_y 6 draws the plain colour.
void quad(std::vector<Vert>& v, float x0, float y0, float x1, float y1, float uv_y, uint8_t r, uint8_t g, uint8_t b,
          uint8_t a) {
    const Vert c[4] = {{x0, y0, 0, uv_y, r, g, b, a},
                       {x1, y0, 1, uv_y, r, g, b, a},
                       {x1, y1, 1, uv_y + 1, r, g, b, a},
                       {x0, y1, 0, uv_y + 1, r, g, b, a}};
    for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(c[i]);
}

// A plain-coloured triangle, for edges that are neither horizontal nor vertical.
void tri(std::vector<Vert>& v, float x0, float y0, float x1, float y1, float x2, float y2, uint8_t r, uint8_t g,
         uint8_t b) {
    v.push_back({x0, y0, 0, 6, r, g, b, 255});
    v.push_back({x1, y1, 0, 6, r, g, b, 255});
    v.push_back({x2, y2, 0, 6, r, g, b, 255});
}

Mesh* mesh_of(const std::vector<Vert>& v) {
    Mesh* m = gpu_mesh_new();
    gpu_mesh_add_vbuf(m, v.data(), (int64_t)(v.size() * sizeof(Vert)), 0);
    gpu_mesh_attrib(m, 0, 2, 1, sizeof(Vert), 0, 0);
    gpu_mesh_attrib(m, 1, 2, 1, sizeof(Vert), 8, 0);
    gpu_mesh_attrib(m, 2, 4, 2, sizeof(Vert), 16, 1);
    m->count = (uint32_t)v.size();
    return m;
}

uint32_t overlay_program() {
    shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "");
    uint32_t prog = program_build("overlay.vert", "overlay.frag", "");
    EXPECT_GT(prog, 0u);
    return prog;
}

void overlay_begin(uint32_t prog, int w, int h, int tex) {
    gpu_state_reset();
    gpu_depth_test(0);
    gpu_cull(0);
    gpu_use_program(prog);
    gpu_uniform2f(gpu_uniform_location(prog, "u_screen"), (float)w, (float)h);
    gpu_tex_bind(prog, "u_tex", 0, 1, tex);
    gpu_tex_bind(prog, "u_font", 1, 1, tex);
}

// A w x h RGBA8 texture of the pattern, nearest and clamped unless changed after.
int texture_of(int w, int h, uint8_t (*texel)(int x, int y, int c), int ifmt = GL_RGBA8) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 4; c++) px[((size_t)y * w + x) * 4 + c] = texel(x, y, c);
    int tex = gpu_tex_new();
    gpu_active_unit(0);
    gpu_bind_texture(1, tex);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gpu_tex_param(1, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gpu_tex_param(1, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gpu_tex_param(1, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gpu_tex_upload(ifmt, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return tex;
}

uint8_t checker(int x, int y, int c) {
    bool on = (x / 2 + y / 2) % 2;
    const uint8_t a[4] = {250, 200, 30, 255}, b[4] = {20, 40, 160, 255};
    return on ? a[c] : b[c];
}

// Fine stripes of changing colour: every mip level holds a different picture.
uint8_t stripes(int x, int y, int c) {
    if (c == 3) return 255;
    if (c == 0) return (uint8_t)((x % 3) * 120);
    if (c == 1) return (uint8_t)((y % 5) * 60);
    return (uint8_t)(((x + y) % 7) * 36);
}

// The window's picture, bottom row first: a target's colour blitted to the back buffer and read.
std::vector<uint8_t> shown(const Target* t) {
    gpu_fb_bind_read((int)t->fbo);
    gpu_fb_bind_draw(gpu_default_fb());
    gpu_blit(W, H, GL_COLOR_BUFFER_BIT);
    gpu_fb_bind(gpu_default_fb());
    std::vector<uint8_t> px((size_t)W * H * 3);
    gpu_read_pixels(W, H, px.data());
    return px;
}

// Overlay quads after a clear whose colour is changed before the first draw: a nearest-sampled checker, a translucent quad blended over it, and one cut by the scissor.
std::vector<uint8_t> scene_blend_and_scissor() {
    uint32_t prog = overlay_program();
    int tex = texture_of(8, 8, checker);
    std::vector<Vert> v;
    quad(v, 10, 10, 90, 70, 0, 255, 255, 255, 255);
    quad(v, 60, 40, 150, 110, 6, 40, 220, 90, 160);
    quad(v, 100, 5, 155, 50, 6, 230, 60, 60, 255);
    Mesh* m = mesh_of(v);
    Target* t = target_new(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, GL_LINEAR);
    target_bind(t);
    gpu_clear_color(0x2000, 0x4000, 0x8000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gpu_clear_color(0x10000, 0, 0x10000, 0x10000);  // for a later clear; this one keeps its colour
    overlay_begin(prog, W, H, tex);
    gpu_blend(1);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gpu_mesh_bind(m);
    gpu_draw_overlay(m, 0, 12);
    gpu_scissor(0, 0, 130, H);
    gpu_draw_overlay(m, 12, 6);
    gpu_scissor_off();
    gpu_blend(0);
    std::vector<uint8_t> px = shown(t);
    target_free(t);
    delete t;
    gpu_mesh_free(m);
    gpu_tex_free(tex);
    return px;
}

// A 4-sample colour and depth renderbuffer pair drawn with slanted edges, resolved into a target by a blit.
std::vector<uint8_t> scene_multisample_resolve() {
    uint32_t prog = overlay_program();
    int tex = texture_of(8, 8, checker);
    std::vector<Vert> v;
    tri(v, 5.3f, 110.7f, 80.1f, 8.4f, 150.6f, 100.2f, 240, 180, 40);
    tri(v, 20.5f, 20.5f, 140.2f, 35.9f, 60.8f, 115.1f, 30, 90, 230);
    Mesh* m = mesh_of(v);
    int msaa = gpu_fb_new();
    gpu_fb_bind(msaa);
    int crb = gpu_rb_new(), drb = gpu_rb_new();
    gpu_rb_storage(crb, GL_RGBA8, W, H, 4);
    gpu_fb_attach_rb(0, crb);
    gpu_rb_storage(drb, GL_DEPTH_COMPONENT32F, W, H, 4);
    gpu_fb_attach_depth_rb(drb);
    gpu_fb_draw_buffers(1);
    EXPECT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    gpu_viewport(0, 0, W, H);
    gpu_clear_color(0x1000, 0x1000, 0x1000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    overlay_begin(prog, W, H, tex);
    gpu_mesh_bind(m);
    gpu_draw_overlay(m, 0, (int)m->count);
    Target* resolve = target_new(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, GL_NEAREST);
    gpu_fb_bind_read(msaa);
    gpu_fb_bind_draw((int)resolve->fbo);
    gpu_blit(W, H, GL_COLOR_BUFFER_BIT);
    gpu_blit(W, H, GL_DEPTH_BUFFER_BIT);
    std::vector<uint8_t> px = shown(resolve);
    gpu_fb_free(msaa);
    gpu_rb_free(crb);
    gpu_rb_free(drb);
    target_free(resolve);
    delete resolve;
    gpu_mesh_free(m);
    gpu_tex_free(tex);
    return px;
}

// A mipmapped, anisotropic texture drawn at several minifications, square and squashed, magnified
// once with linear filtering, and repeated; in RGBA8 or in sRGB, and with sides of odd halves.
std::vector<uint8_t> mipmaps_and_filtering(int ifmt, int w = 64, int h = 64) {
    uint32_t prog = overlay_program();
    int tex = texture_of(w, h, stripes, ifmt);
    gpu_tex_param(1, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gpu_tex_param(1, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gpu_tex_param(1, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gpu_tex_param(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gpu_tex_mipmaps(1);
    gpu_tex_paramf(1, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16 << 16);
    // Both software devices filter it trilinearly: their anisotropic filter has no bound on its work.
    float aniso = 0.0f;
    memcpy(&aniso, &gpu_tex_shadow[(size_t)gpu_tex_slot(tex) + TEXS_ANISO], 4);
    EXPECT_EQ(aniso, gpu_software_device() ? 1.0f : 16.0f);
    std::vector<Vert> v;
    quad(v, 2, 2, 34, 34, 0, 255, 255, 255, 255);        // half size
    quad(v, 40, 2, 56, 18, 0, 255, 255, 255, 255);       // a quarter
    quad(v, 60, 2, 67, 9, 0, 255, 255, 255, 255);        // between levels
    quad(v, 2, 40, 158, 52, 0, 255, 255, 255, 255);      // squashed: anisotropic
    quad(v, 2, 56, 60, 118, 0, 255, 255, 255, 255);      // nearly one to one
    Mesh* m = mesh_of(v);
    // Magnified, linear, and repeated three times across.
    std::vector<Vert> rep;
    quad(rep, 66, 56, 158, 118, 0, 255, 255, 255, 255);
    for (Vert& r : rep) {
        r.u = r.u * 3.0f - 0.3f;
        r.v = r.v * 0.4f + 0.1f;
    }
    Mesh* mr = mesh_of(rep);
    Target* t = target_new(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, GL_LINEAR);
    target_bind(t);
    gpu_clear_color(0, 0, 0, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    overlay_begin(prog, W, H, tex);
    gpu_mesh_bind(m);
    gpu_draw_overlay(m, 0, (int)m->count);
    gpu_mesh_bind(mr);
    gpu_draw_overlay(mr, 0, (int)mr->count);
    std::vector<uint8_t> px = shown(t);
    target_free(t);
    delete t;
    gpu_mesh_free(m);
    gpu_mesh_free(mr);
    gpu_tex_free(tex);
    return px;
}

std::vector<uint8_t> scene_mipmaps_and_filtering() { return mipmaps_and_filtering(GL_RGBA8); }
std::vector<uint8_t> scene_srgb_mipmaps() { return mipmaps_and_filtering(0x8C43 /* GL_SRGB8_ALPHA8 */); }
std::vector<uint8_t> scene_odd_size_mipmaps() { return mipmaps_and_filtering(GL_RGBA8, 90, 54); }

float half_to_float(uint16_t h) {
    uint32_t s = (uint32_t)(h >> 15) << 31, e = (h >> 10) & 31, f = h & 1023u, bits;
    if (e == 0) {
        float v = std::ldexp((float)f, -24);
        return s ? -v : v;
    }
    if (e == 31) bits = s | 0x7F800000u | (f << 13);
    else bits = s | ((e + 112) << 23) | (f << 13);
    float out;
    memcpy(&out, &bits, 4);
    return out;
}

// A half-float target past 1.0: additive blending of overlapping quads, read back as half floats and
// scaled down by 4 into 8 bits.
std::vector<uint8_t> scene_hdr_additive() {
    uint32_t prog = overlay_program();
    int tex = texture_of(8, 8, checker);
    std::vector<Vert> v;
    for (int i = 0; i < 5; i++)
        quad(v, 8.0f + 14.0f * (float)i, 10.0f + 8.0f * (float)i, 90.0f + 12.0f * (float)i, 80.0f + 6.0f * (float)i,
             i == 2 ? 0.0f : 6.0f, (uint8_t)(200 - 30 * i), (uint8_t)(90 + 30 * i), 160, 255);
    Mesh* m = mesh_of(v);
    Target* t = target_new(W, H, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 1, GL_NEAREST);
    target_bind(t);
    gpu_clear_color(0x8000, 0x4000, 0x2000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    overlay_begin(prog, W, H, tex);
    gpu_blend(1);
    gpu_blend_func(GL_ONE, GL_ONE);
    gpu_mesh_bind(m);
    gpu_draw_overlay(m, 0, (int)m->count);
    gpu_blend(0);
    std::vector<uint16_t> half((size_t)W * H * 4);
    gpu_fb_bind(gpu_default_fb());
    gpu_bind_texture(1, (int)t->color);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(1, GL_RGBA, GL_HALF_FLOAT, half.data());
    std::vector<uint8_t> px((size_t)W * H * 3);
    for (size_t p = 0; p < (size_t)W * H; p++)
        for (int c = 0; c < 3; c++) {
            float f = half_to_float(half[p * 4 + (size_t)c]) * 64.0f;
            px[p * 3 + (size_t)c] = (uint8_t)std::lround(std::fmin(255.0f, std::fmax(0.0f, f)));
        }
    target_free(t);
    delete t;
    gpu_mesh_free(m);
    gpu_tex_free(tex);
    return px;
}

// Two colour attachments, the first a layer of an array texture, cleared at once and then drawn into;
// the second attachment read back.
std::vector<uint8_t> scene_two_attachments() {
    uint32_t prog = overlay_program();
    int tex = texture_of(8, 8, checker);
    int arr = gpu_tex_new();
    gpu_bind_texture(2, arr);
    gpu_tex_upload_array(GL_RGBA8, W, H, 2, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_tex_param(2, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gpu_tex_param(2, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    int second = tex_render_new(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    gpu_fb_attach_layer(0, arr, 1);
    gpu_fb_attach(1, second);
    gpu_fb_draw_buffers(2);
    EXPECT_EQ(gpu_fb_status(), (int)GL_FRAMEBUFFER_COMPLETE);
    gpu_viewport(0, 0, W, H);
    gpu_clear_color(0x3000, 0xC000, 0x5000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    // One attachment again: the draw lands in the layer only, the second keeps its clear.
    gpu_fb_draw_buffers(1);
    std::vector<Vert> v;
    quad(v, 20, 20, 140, 100, 0, 255, 255, 255, 255);
    Mesh* m = mesh_of(v);
    overlay_begin(prog, W, H, tex);
    gpu_mesh_bind(m);
    gpu_draw_overlay(m, 0, (int)m->count);
    // Then the second alone, drawn into through a framebuffer of its own.
    int fb2 = gpu_fb_new();
    gpu_fb_bind(fb2);
    gpu_fb_attach(0, second);
    gpu_fb_draw_buffers(1);
    gpu_viewport(0, 0, W, H);
    std::vector<Vert> v2;
    quad(v2, 50, 10, 110, 60, 6, 200, 30, 120, 255);
    Mesh* m2 = mesh_of(v2);
    overlay_begin(prog, W, H, tex);
    gpu_mesh_bind(m2);
    gpu_draw_overlay(m2, 0, (int)m2->count);
    gpu_fb_bind(gpu_default_fb());
    std::vector<uint8_t> rgba((size_t)W * H * 4);
    gpu_bind_texture(1, second);
    gpu_pixel_store(GL_PACK_ALIGNMENT, 1);
    gpu_tex_read(1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> px((size_t)W * H * 3);
    for (size_t p = 0; p < (size_t)W * H; p++)
        for (int c = 0; c < 3; c++) px[p * 3 + (size_t)c] = rgba[p * 4 + (size_t)c];
    gpu_fb_free(fb);
    gpu_fb_free(fb2);
    gpu_tex_free(arr);
    gpu_tex_free(second);
    gpu_mesh_free(m);
    gpu_mesh_free(m2);
    gpu_tex_free(tex);
    return px;
}

struct Scene {
    const char* name;
    std::vector<uint8_t> (*draw)();
};
const Scene kScenes[] = {
    {"blend_and_scissor", scene_blend_and_scissor},
    {"multisample_resolve", scene_multisample_resolve},
    {"mipmaps_and_filtering", scene_mipmaps_and_filtering},
    {"srgb_mipmaps", scene_srgb_mipmaps},
    {"odd_size_mipmaps", scene_odd_size_mipmaps},
    {"hdr_additive", scene_hdr_additive},
    {"two_attachments", scene_two_attachments},
};
constexpr size_t kSceneCount = sizeof(kScenes) / sizeof(kScenes[0]);

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double se = 0;
    for (size_t i = 0; i < a.size(); i++) se += (double)(a[i] - b[i]) * (a[i] - b[i]);
    if (se == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (se / (double)a.size()));
}

// Distinct pixel values in a picture (up to 8): a scene that drew nothing has one.
size_t distinct(const std::vector<uint8_t>& px) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 2 < px.size(); i += 3) {
        uint32_t c = (uint32_t)px[i] << 16 | (uint32_t)px[i + 1] << 8 | px[i + 2];
        bool found = false;
        for (uint32_t s : seen) found = found || s == c;
        if (!found) seen.push_back(c);
        if (seen.size() >= 8) break;
    }
    return seen.size();
}

void write_ppm(const std::string& path, const std::vector<uint8_t>& bottom_first) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", W, H);
    for (int y = H - 1; y >= 0; y--) fwrite(bottom_first.data() + (size_t)y * W * 3, 1, (size_t)W * 3, f);
    fclose(f);
}

}  // namespace

TEST(VkScene, OffscreenScenesMatchOpenGl) {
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
    std::vector<uint8_t> gl[kSceneCount];
    for (size_t i = 0; i < kSceneCount; i++) gl[i] = kScenes[i].draw();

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
    std::vector<uint8_t> vk[kSceneCount];
    for (size_t i = 0; i < kSceneCount; i++) vk[i] = kScenes[i].draw();
    gpu_backend = 1;

    for (size_t i = 0; i < kSceneCount; i++) {
        SCOPED_TRACE(kScenes[i].name);
        const std::string base = std::string(TV_BINARY_DIR) + "/vk_scene_" + kScenes[i].name;
        write_ppm(base + "_gl.ppm", gl[i]);
        write_ppm(base + "_vulkan.ppm", vk[i]);
        ASSERT_EQ(gl[i].size(), vk[i].size());
        std::vector<uint8_t> diff(gl[i].size());
        for (size_t k = 0; k < diff.size(); k++) diff[k] = (uint8_t)std::min(255, 8 * std::abs(gl[i][k] - vk[i][k]));
        write_ppm(base + "_diff.ppm", diff);
        EXPECT_GE(distinct(gl[i]), 2u);
        const double db = psnr(gl[i], vk[i]);
        printf("%s: PSNR %.1f dB\n", kScenes[i].name, db);
        EXPECT_GE(db, 40.0);
    }
    EXPECT_EQ(vklava::messages(), "");
}
