/*
 * Limits the frame rate, adjusts the scene's resolution to reach a target rate, and draws the
 * measured rate. dynres_tick runs one controller step, compares the resulting scene size with the
 * current targets, and recreates them only on a difference. After that the controller skips a few
 * frames and starts its average afresh, so the cost of the resize does not feed the next decision.
 * Cap, controller and overlay each keep their own state between frames.
 */
#include "ui/frame_pacing.h"

#include <cstdio>

#include "platform/clock.h"
#include "render3d/scene/font.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

DynRes dynres = {};
uint64_t frame_cap_deadline = 0;
uint64_t pacing_fake_us = 0;

// The frame-rate overlay's measuring window.
static struct {
    int running;
    uint64_t start;
    int frames;
    int fps;
    int tenths;
} fps_meter = {};

static uint64_t pacing_now() { return pacing_fake_us ? pacing_fake_us : clock_us(); }

static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Choices 1 to 6 select a rate; any other number gives 0, which frame_cap_wait takes as no cap.
int fps_cap_value(int n) {
    static const int caps[6] = {30, 60, 120, 144, 165, 240};
    return n >= 1 && n <= 6 ? caps[n - 1] : 0;
}

int dynres_target_fps(int n) { return n == 1 ? 30 : (n == 2 ? 60 : 120); }

float scene_scale() { return dynres.factor == 0.0f ? settings_rscale : settings_rscale * dynres.factor; }

int scene_width() {
    int w = r3d_window_w();
    int s = (int)((float)w * scene_scale());
    if (s < 320) s = 320;
    // The window limit is applied after the 320 floor, so a window 300 wide gives 300.
    return s > w ? w : s;
}

int scene_height() {
    int h = r3d_window_h();
    int s = (int)((float)h * scene_scale());
    if (s < 180) s = 180;
    return s > h ? h : s;
}

float dynres_min_scale() {
    // At a render scale of 1.0 the lower limit is 0.66; at 0.7 the product is 0.462 and the limit
    // becomes 0.5.
    float m = settings_rscale * 0.66f;
    return m > 0.5f ? m : 0.5f;
}

float frame_cap_wait() {
    int cap = fps_cap_value(settings_fps_cap);
    if (cap == 0) {
        frame_cap_deadline = 0;
        return 0.0f;
    }
    uint64_t p = 1000000 / (uint64_t)cap;
    uint64_t now = pacing_now();
    if (frame_cap_deadline == 0 || now > frame_cap_deadline + 2 * p) {
        // The first capped frame, or more than two frames late: start again from now.
        frame_cap_deadline = now;
        return 0.0f;
    }
    // Steps from the previous deadline, not from now, so small delays do not add up. A cap of 60
    // gives periods of 16666 microseconds.
    frame_cap_deadline += p;
    if (pacing_fake_us) return (float)(frame_cap_deadline - now) / 1e6f;
    // Sleeps until 1.5 ms before the deadline and spins through the rest, since a sleep can wake
    // late.
    if (frame_cap_deadline > now + 1500) sleep_precise((int64_t)(frame_cap_deadline - now - 1500));
    while (clock_us() < frame_cap_deadline) {
    }
    return (float)(frame_cap_deadline - now) / 1e6f;
}

void dynres_step() {
    DynRes& d = dynres;
    if (d.factor == 0.0f) d.factor = 1.0f;
    uint64_t now = pacing_now();
    if (settings_fps_target == 0) {
        d.factor = 1.0f;
        // The time is still recorded while the controller is off, so the first interval after
        // turning it on is one frame long.
        d.prev_us = now;
        d.watch = 0;
        d.useless = 0.0f;
        d.slow = d.fast = 0;
        return;
    }
    if (d.prev_us == 0) {
        d.prev_us = now;
        return;
    }
    uint64_t dt = now - d.prev_us;
    d.prev_us = now;
    // Frames just after a resize are left out of the average; prev_us has already moved on, so
    // they do not lengthen a later interval.
    if (d.settle > 0) {
        d.settle--;
        return;
    }
    // A hitch of over 0.2 s (loading, a window drag) says nothing about the load.
    if (dt > 200000) return;
    float s = (float)dt / 1e6f;
    // A running average that moves 12 % of the way to each frame: from 16 ms, a 20 ms frame gives
    // 16.48 ms.
    d.avg = d.avg == 0.0f ? s : d.avg + (s - d.avg) * (7864.0f / 65536.0f);
    if (d.cooldown > 0) {
        d.cooldown--;
        return;
    }
    float T = 1.0f / (float)dynres_target_fps(settings_fps_target);
    // A dead band of +6 % and -14 % around the target keeps the factor from swinging. For 60 fps,
    // that is about 17.7 and 14.3 ms.
    float hi = T * (69468.0f / 65536.0f), lo = T * (56361.0f / 65536.0f);
    if (d.watch) {
        d.watch = 0;
        // With 20 ms before the step the average must reach 19.2 ms; 19.5 ms counts as no gain.
        if (d.avg_at_down * (62915.0f / 65536.0f) < d.avg) {
            // The step down bought less than 4 %: take it back and remember the factor.
            d.useless = d.factor;
            d.useless_avg = d.avg;
            d.factor = clampf(d.factor + 3277.0f / 65536.0f, 0.5f, 1.0f);
            d.cooldown = 24;
            return;
        }
    }
    // An average 25 % above the remembered one means the load has changed, so the old verdict is
    // dropped.
    if (d.useless != 0.0f && d.useless_avg * 1.25f < d.avg) d.useless = 0.0f;
    d.slow = d.avg > hi ? d.slow + 1 : 0;
    d.fast = d.avg < lo && d.factor < 1.0f ? d.fast + 1 : 0;
    int step;
    // Lowering takes 45 slow frames in a row, raising 180 fast ones; a single frame's average
    // outside the condition restarts that count.
    if (d.slow >= 45) {
        d.slow = d.fast = 0;
        if (d.useless != 0.0f && d.useless >= d.factor) return;
        step = -1;
    } else if (d.fast >= 180) {
        d.slow = d.fast = 0;
        step = 1;
    } else {
        return;
    }
    float old = d.factor;
    // Turns the lowest scale into a factor: 0.66 at a render scale of 1.0, about 0.83 at 0.6.
    float floor = settings_rscale > 0.0f ? dynres_min_scale() / settings_rscale : 1.0f;
    d.factor = clampf(old + (float)step * (3277.0f / 65536.0f), floor, 1.0f);
    if (d.factor == old) return;
    if (step < 0) {
        d.avg_at_down = d.avg;
        d.watch = 1;
    }
    d.cooldown = 24;
}

void dynres_tick() {
    if (!r3d_ready) return;
    dynres_step();
    // No upscaler on this platform: the scene size follows the factor.
    int w = scene_width(), h = scene_height();
    if (w == post_w && h == post_h) return;
    // The targets come back with the player's post values; the reflection follows the new size itself.
    post_targets_recreate(w, h);
    dynres.settle = 5;
    dynres.avg = 0.0f;
}

std::string fps_overlay_text(int fps, int tenths_ms, int w, int h) {
    char buf[96];
    snprintf(buf, sizeof buf, "%d fps  %d.%d ms  %dx%d", fps, tenths_ms / 10, tenths_ms % 10, w, h);
    return buf;
}

void fps_overlay(int top, int* rect) {
    if (rect) rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!settings_fps) {
        fps_meter.running = 0;
        return;
    }
    uint64_t now = pacing_now();
    if (!fps_meter.running) {
        fps_meter.running = 1;
        fps_meter.start = now;
        fps_meter.frames = 1;
    } else {
        fps_meter.frames++;
    }
    uint64_t el = now - fps_meter.start;
    if (el >= 500000 && fps_meter.frames > 0) {
        // Both figures are rounded: 30 frames in 500000 microseconds give 60 fps and 167 tenths,
        // shown as 16.7 ms.
        fps_meter.fps = (int)(((uint64_t)fps_meter.frames * 1000000 + el / 2) / el);
        fps_meter.tenths = (int)((el / (uint64_t)fps_meter.frames + 50) / 100);
        fps_meter.start = now;
        fps_meter.frames = 0;
    }
    // Nothing is drawn until the first half-second window has closed.
    if (fps_meter.fps == 0) return;
    std::string text = fps_overlay_text(fps_meter.fps, fps_meter.tenths, post_w, post_h);
    const char* t = translate(text.c_str());
    int size = ui_px(20);
    int x = r3d_window_w() - ui_px(16) - text_width(size, t);
    int c = fps_meter.fps < 30 ? 7 : (fps_meter.fps < 50 ? 3 : 6);
    const int y = top >= 0 ? top : ui_px(12);
    text_draw(x, y, size, t, ui_palette[c][0], ui_palette[c][1], ui_palette[c][2], 1.0f);
    if (rect) {
        rect[0] = x;
        rect[1] = y;
        rect[2] = text_width(size, t);
        rect[3] = text_size_floored(size);
    }
}
