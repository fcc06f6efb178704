#include "ui/loading.h"

#include <cstdio>

#include "party/net_role.h"
#include "party/pump.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "runtime/devcam.h"
#include "runtime/splash.h"
#include "ui/lang.h"
#include "ui/settings.h"

LoadingState loading_state = {1, 0, 0, 0, 0, "", false, -1, 0, false, false};
std::vector<std::string> loading_titles;

static const char* const loading_font_dir = "assets/kit/font";

// The backdrop over the clear, and the band over it, as the second frame of a run drew them, copied:
// every later frame copies them back instead of filtering the full-size image again, which costs a
// software renderer more than the rest of the frame. The first frame's filtering of the freshly made
// image can differ from the later ones by a step, so it is never the one copied. Kept for one
// backdrop, window size and anisotropy.
struct LoadingBackdropCopy {
    int tex = 0, fb = 0, w = 0, h = 0, backdrop = 0;
    int32_t aniso = 0;
};
static LoadingBackdropCopy loading_copy;
static int loading_frames = 0;  // frames drawn since loading_begin

static void loading_copy_free() {
    LoadingBackdropCopy& c = loading_copy;
    if (c.fb) gpu_fb_free(c.fb);
    if (c.tex) gpu_tex_free(c.tex);
    c = LoadingBackdropCopy{};
}

static bool loading_copy_fits(int backdrop, int w, int h) {
    const LoadingBackdropCopy& c = loading_copy;
    return c.fb && c.backdrop == backdrop && c.w == w && c.h == h && c.aniso == tex_aniso_level;
}

// Copies the whole window (the clear under the backdrop, the backdrop and the band) into the copy.
static void loading_copy_take(int backdrop, int w, int h) {
    loading_copy_free();
    LoadingBackdropCopy& c = loading_copy;
    c.tex = tex_render_new(w, h, (int)GL_RGBA8, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, (int)GL_NEAREST);
    c.fb = gpu_fb_new();
    gpu_fb_bind(c.fb);
    gpu_fb_attach(0, c.tex);
    if (gpu_fb_status() != (int)GL_FRAMEBUFFER_COMPLETE) {
        gpu_fb_bind(gpu_default_fb());
        loading_copy_free();
        return;
    }
    c.w = w, c.h = h, c.backdrop = backdrop, c.aniso = tex_aniso_level;
    gpu_scissor_off();
    gpu_fb_bind_read(gpu_default_fb());
    gpu_fb_bind_draw(c.fb);
    gpu_blit(w, h, 0x4000);
    gpu_fb_bind(gpu_default_fb());
}

static void loading_copy_put() {
    const LoadingBackdropCopy& c = loading_copy;
    gpu_scissor_off();
    gpu_fb_bind_read(c.fb);
    gpu_fb_bind_draw(gpu_default_fb());
    gpu_blit(c.w, c.h, 0x4000);
    gpu_fb_bind(gpu_default_fb());
}

int loading_begin(int total) {
    LoadingState& s = loading_state;
    s.total = total;
    s.done = 0;
    s.active = 1;
    s.begin_us = s.step_us = clock_us();
    s.text.clear();
    s.has_text = false;
    loading_titles.clear();
    loading_frames = 0;
    if (dev_switch_set("R3D_LOADSHOT")) s.shot_step = dev_switch_int("R3D_LOADSHOT", -1);
    if (!overlay_ready) {
        overlay_init(loading_font_dir);
        font_default.loaded = loading_font_dir;
        lang_select(settings_lang_code().c_str());
    }
    if (!s.backdrop && overlay_ready) s.backdrop = tex_from_png("assets/app/backdrop.png", true);
    s.drawing = overlay_ready;
    return s.drawing ? 1 : 0;
}

void loading_step_log() {
    LoadingState& s = loading_state;
    if (!s.has_text) return;
    printf("load: %s %d ms\n", s.text.c_str(), (int)((clock_us() - s.step_us) / 1000));
}

void loading_step(const char* title) {
    LoadingState& s = loading_state;
    loading_step_log();
    net_keepalive_all();
    s.text = title ? title : "";
    s.has_text = true;
    loading_titles.push_back(s.text);
    s.step_us = clock_us();
    loading_draw(title, s.done, s.total);
    s.done += 1;
}

void loading_end() {
    LoadingState& s = loading_state;
    loading_step_log();
    s.has_text = false;
    s.text.clear();
    printf("load: %d steps in %d ms\n", s.done, (int)((clock_us() - s.begin_us) / 1000));
    if (s.drawing) loading_draw("Getting ready", s.total, s.total);
    loading_copy_free();
    // Play never shows the backdrop: the next run loads it again.
    if (s.backdrop) gpu_tex_free(s.backdrop);
    s.backdrop = 0;
    s.active = 0;
}

void loading_draw(const char* text, int step, int total) {
    LoadingState& s = loading_state;
    if (!s.drawing) return;
    win_pump();
    const int W = gl_window.width, H = gl_window.height;
    if (gpu_backend == 2)
        gvk_fb_bind(0);
    else
        gpu_fb_bind(gpu_default_fb());
    gpu_viewport(0, 0, W, H);
    gpu_clear_color(2818, 5636, 8716, 65536);
    // The copy covers the whole window, the clear under the backdrop included: under it only the depth
    // is cleared (Vulkan defers a clear to the next drawing, which would land over the copy).
    const bool put = s.backdrop && loading_copy_fits(s.backdrop, W, H);
    gpu_clear(put ? 0x100 : 0x4000 | 0x100);
    if (put) {
        loading_copy_put();
    } else {
        if (s.backdrop) {
            int bw = W, bh = W * 9 / 16;
            if (bh < H) {
                bh = H;
                bw = H * 16 / 9;
            }
            overlay_begin();
            overlay_image(s.backdrop, (W - bw) / 2, (H - bh) / 2, bw, bh, 1.0f);
            overlay_end();
        }
        // The band and its soft edge are the same every frame: the copy holds them too. Thin strips
        // across the window cost a software renderer more than the rest of the frame.
        overlay_begin();
        const int band = H - 21 * H / 100;
        overlay_rect(0, band, W, H - band, 0.03f, 0.05f, 0.08f, 0.98f);
        for (int i = 1; i <= 8; ++i) {
            const int y = band - H / 50 + ((i - 1) * (H / 50)) / 8;
            overlay_rect(0, y, W, H / 400 + 1, 0.03f, 0.05f, 0.08f, 0.98f * (float)i / 9.0f);
        }
        overlay_end();
        if (s.backdrop && loading_frames > 0) loading_copy_take(s.backdrop, W, H);
    }
    overlay_begin();
    const int m = H - 21 * H / 200;
    const int size = H / 42 < 13 ? 12 : H / 42;
    const char* t = translate(text);
    text_draw(W / 2 - text_width(size, t) / 2, m - 2 * size, size, t, 0.96f, 0.92f, 0.84f, 1.0f);
    const int bw = W * 46 / 100, bh = H / 150 < 5 ? 4 : H / 150, bx = (W - bw) / 2;
    overlay_rect(bx, m, bw, bh, 0.62f, 0.62f, 0.6f, 0.35f);
    const int t_steps = total < 2 ? 1 : total;
    const int fill = bw * (step < t_steps ? step : t_steps) / t_steps;
    if (fill > 0) overlay_rect(bx, m, fill, bh, 0.9f, 0.63f, 0.24f, 1.0f);
    overlay_end();
    if (step == s.shot_step) {
        if (gpu_backend == 2)
            gvk_screenshot("build/loading.ppm");
        else
            gl_screenshot_ppm("build/loading.ppm");
    }
    gpu_present();
    loading_frames += 1;
    if (!s.splash_closed) {
        splash_close();
        s.splash_closed = true;
    }
}
