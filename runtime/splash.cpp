#include "runtime/splash.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/window.h"
#include "render3d/gpu/png.h"

// Splash state: the window, the blended pixels and their size.
static SDL_Window* splash_window = nullptr;
static uint8_t* splash_pixels = nullptr;
static int splash_src_w = 0, splash_src_h = 0;
static int splash_shown_w = 0, splash_shown_h = 0;

// Horizontal resolution from a PNG's pHYs chunk (pixels per metre), 0 when it declares none.
static int png_dpi(const uint8_t* b, int64_t len) {
    int64_t at = 8;
    while (at + 12 <= len) {
        uint32_t n = (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
        const uint8_t* type = b + at + 4;
        if ((int64_t)n > len - at - 12) return 0;
        if (memcmp(type, "IDAT", 4) == 0 || memcmp(type, "IEND", 4) == 0) return 0;
        if (memcmp(type, "pHYs", 4) == 0 && n >= 9) {
            const uint8_t* d = b + at + 8;
            uint32_t ppm = (uint32_t)d[0] << 24 | (uint32_t)d[1] << 16 | (uint32_t)d[2] << 8 | d[3];
            // To the nearest integer: 144 DPI is stored as 5669 pixels per metre.
            return d[8] == 1 ? (int)(ppm * 0.0254 + 0.5) : 0;
        }
        at += 12 + (int64_t)n;
    }
    return 0;
}

// Decoded by the game's own PNG reader (PNG is the only image format the game ships).
uint8_t* image_decode_wic(const uint8_t* bytes, int64_t len, int* w, int* h, int* dpi) {
    if (!bytes || (int32_t)len <= 0) return nullptr;
    uint8_t* src = png_decode(bytes, (int)len, "image");
    if (!src) return nullptr;
    const int iw = img_w, ih = img_h, ch = img_channels, bytes_per = img_bits / 8;
    if ((img_bits != 8 && img_bits != 16) || ch < 1 || ch > 4 || iw <= 0 || ih <= 0) {
        free(src);
        return nullptr;
    }
    uint8_t* out = (uint8_t*)malloc((size_t)iw * ih * 4);
    if (!out) {
        free(src);
        return nullptr;
    }
    for (int64_t i = 0; i < (int64_t)iw * ih; ++i) {
        // The most significant byte of a 16-bit sample comes first.
        const uint8_t* p = src + i * ch * bytes_per;
        uint8_t r = p[0], g = p[0], b = p[0], a = 255;
        if (ch == 2) a = p[bytes_per];
        if (ch >= 3) {
            g = p[bytes_per];
            b = p[2 * bytes_per];
        }
        if (ch == 4) a = p[3 * bytes_per];
        uint8_t* o = out + i * 4;
        o[0] = b;
        o[1] = g;
        o[2] = r;
        o[3] = a;
    }
    free(src);
    int d = png_dpi(bytes, len);
    if (w) *w = iw;
    if (h) *h = ih;
    if (dpi) *dpi = d < 1 ? 72 : d;
    return out;
}

void splash_blend(uint8_t* px, int64_t n, uint32_t bg) {
    const uint32_t bgc[3] = {bg & 255, (bg >> 8) & 255, (bg >> 16) & 255};
    for (int64_t i = 0; i < n; ++i) {
        uint8_t* p = px + i * 4;
        uint32_t a = p[3];
        for (int c = 0; c < 3; ++c) p[c] = (uint8_t)((p[c] * a + (255 - a) * bgc[c]) / 255);
        p[3] = 255;
    }
}

void splash_shown_size(int w, int h, int image_dpi, int display_dpi, int screen_w, int screen_h,
                       int* out_w, int* out_h) {
    if (image_dpi < 1) image_dpi = 72;
    int lw = w * 72 / image_dpi, lh = h * 72 / image_dpi;
    int s = window_scale_fit(display_dpi, lw, lh, screen_w, screen_h);
    *out_w = lw * s;
    *out_h = lh * s;
}

static void splash_paint() {
    SDL_Surface* dst = SDL_GetWindowSurface(splash_window);
    if (!dst) return;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(splash_pixels, splash_src_w, splash_src_h, 32,
                                                          splash_src_w * 4, SDL_PIXELFORMAT_BGRA32);
    if (src) {
        SDL_BlitScaled(src, nullptr, dst, nullptr);
        SDL_FreeSurface(src);
    }
    SDL_UpdateWindowSurface(splash_window);
}

void splash_open(const uint8_t* bytes, int64_t len, uint32_t bg) {
    if (splash_window) return;
    int w = 0, h = 0, dpi = 72;
    uint8_t* px = image_decode_wic(bytes, len, &w, &h, &dpi);
    if (!px) return;
    splash_blend(px, (int64_t)w * h, bg);
    // Window surfaces stay plain X11 framebuffers: SDL's accelerated stand-in would put a GL
    // context of its own on the game window, which the GPU layer's context shares later.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        free(px);
        return;
    }
    SDL_Rect screen = {0, 0, 1920, 1080};
    SDL_GetDisplayBounds(0, &screen);
    int sw = 0, sh = 0;
    splash_shown_size(w, h, dpi, window_system_dpi(), screen.w, screen.h, &sw, &sh);
    int x = screen.x + (screen.w - sw) / 2, y = screen.y + (screen.h - sh) / 2;
    SDL_Window* win = SDL_CreateWindow("", x, y, sw, sh,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                           SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY | SDL_WINDOW_SHOWN);
    if (!win) {
        free(px);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    splash_window = win;
    splash_pixels = px;
    splash_src_w = w;
    splash_src_h = h;
    splash_shown_w = sw;
    splash_shown_h = sh;
    // Paint once the window is on screen (at most 200 ms), before any frame runs; later events
    // of the splash go to the game's pump.
    uint32_t id = SDL_GetWindowID(win);
    for (int i = 0; i < 40; ++i) {
        SDL_PumpEvents();
        SDL_Event ev[16];
        int n = SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        bool shown = false;
        for (int k = 0; k < n; ++k)
            if (ev[k].window.windowID == id && ev[k].window.event == SDL_WINDOWEVENT_EXPOSED) shown = true;
        if (shown) break;
        SDL_Delay(5);
    }
    splash_paint();
}

void splash_close() {
    if (!splash_window) return;
    SDL_DestroyWindow(splash_window);
    splash_window = nullptr;
    free(splash_pixels);
    splash_pixels = nullptr;
    splash_src_w = splash_src_h = splash_shown_w = splash_shown_h = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int splash_is_open() { return splash_window != nullptr; }

void window_icon_from_image(const uint8_t* bytes, int64_t len) {
    int w = 0, h = 0, dpi = 72;
    uint8_t* px = image_decode_wic(bytes, len, &w, &h, &dpi);
    if (!px) return;
    window_icon_set(px, w, h);
    free(px);
}
