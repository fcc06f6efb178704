// The OpenGL entry-point table and the OpenGL window over SDL.
#include "render3d/gpu/gl.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "runtime/pack.h"

// Fetches the GL functions by name, creates the GL context, and keeps the recorded window size and
// scale in step with the real window. gl_window_open leads the way: it makes sure of a context,
// which loads the function table, then sizes the window, then copies the resulting scale and pixel
// size into gl_window. Before a context exists the table is null and GL calls do nothing.
// Afterwards gl_resize_check follows size changes and gl_swap_buffers shows the frame. The small
// helpers at the end share one scratch block or move 16.16 values in and out of float storage.
void* gl_fn[GLF_COUNT] = {};
// Built from the same list as the GLF_ enum, so entry i here and entry i of gl_fn are the same
// command.
const char* const gl_fn_names[GLF_COUNT] = {
#define TV_GL_NAME(name) #name,
    TV_GL_COMMANDS(TV_GL_NAME)
#undef TV_GL_NAME
};
int gl_fn_missing = 0;

GlWindow gl_window = {false, 0, 0, 0, 1, nullptr};

static int32_t* gl_scratch_words = nullptr;
// Changed only by window_client_size_set; it stays 1 until then.
static int dpi_scale = 1;
static bool fullscreen_on = false;
// Windowed position and size, written on the way into fullscreen and meaningful only while
// fullscreen_on is true.
static int saved_x, saved_y, saved_w, saved_h;

// ---- The game window (window layer) ----

SDL_Window* gl_game_window_sdl = nullptr;

static SDL_Window* game_window() { return gl_game_window_sdl ? gl_game_window_sdl : window_handle(); }

// The DPI of the display the window is on, 96 when unknown.
static int window_dpi(SDL_Window* win) {
    float ddpi = 0.0f, hdpi = 0.0f, vdpi = 0.0f;
    int display = SDL_GetWindowDisplayIndex(win);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || hdpi <= 0.0f) return 96;
    // Rounds to the nearest whole number: 143.6 becomes 144.
    return (int)(hdpi + 0.5f);
}

// ---- Entry points ----

int gl_entry_points_load() {
    int missing = 0;
    for (int i = 0; i < GLF_COUNT; i++) {
        gl_fn[i] = SDL_GL_GetProcAddress(gl_fn_names[i]);
        if (!gl_fn[i]) missing++;
    }
    gl_fn_missing = missing;
    return missing;
}

// ---- Context ----

void* wgl_context_create(void* win, int alpha_bits) {
    SDL_Window* w = static_cast<SDL_Window*>(win);
    if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) return nullptr;
    // The pixel format (colour, alpha, depth 24, stencil 8, double buffer) was fixed when the
    // window was made; the context asks for 4.1 core, no flags, nothing shared.
    (void)alpha_bits;
    // SDL applies attributes to the next context created, so they must be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return nullptr;
    // A context that cannot be made current is deleted at once, so a null return leaves the caller
    // nothing to release.
    if (SDL_GL_MakeCurrent(w, ctx) != 0) {
        SDL_GL_DeleteContext(ctx);
        return nullptr;
    }
    // Must follow SDL_GL_MakeCurrent, because on some platforms the addresses belong to the
    // current context.
    gl_entry_points_load();
    // A new context may take the address of a deleted one.
    gpu_bind_forget();
    return ctx;
}

// SDL's offscreen and dummy video drivers make windows that nobody sees; the game's context
// belongs on a window of a real display.
static bool on_a_display() {
    // The driver name is null before SDL's video starts, and that counts as no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

bool gl_context_ensure() {
    if (gl_window.context) return true;
    SDL_Window* win = game_window();
    if (!win || !on_a_display()) return false;
    void* ctx = wgl_context_create(win, 8);
    if (!ctx) return false;
    gl_window.context = ctx;
    SDL_GL_SetSwapInterval(1);
    return true;
}

bool gl_window_open(int w, int h, const char* title) {
    if (gl_window.open) return true;
    // Tries a window that may already exist; only if that fails is one opened and the context
    // tried again.
    if (gl_context_ensure()) {
        window_title_set(title);
    } else {
        window_open(w, h, 1, title);
        if (!gl_context_ensure()) return false;
    }
    // Comes before the lines below because it chooses the scale that window_scale returns. At
    // scale 2 a request for 800 by 600 gives a drawable of 1600 by 1200.
    window_client_size_set(w, h);
    gl_window.scale = window_scale();
    gl_window.width = w * gl_window.scale;
    gl_window.height = h * gl_window.scale;
    gl_window.back_fb = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, gl_window.width, gl_window.height);
    gl_window.open = true;
    return true;
}

bool gl_resize_check() {
    if (!gl_window.open) return false;
    int size[2];
    window_client_size(size);
    // A window without area, as when minimised, keeps the old size, so the viewport is not set to
    // zero.
    if (size[0] <= 0 || size[1] <= 0) return false;
    if (size[0] == gl_window.width && size[1] == gl_window.height) return false;
    window_resize_hook();
    gl_window.width = size[0];
    gl_window.height = size[1];
    gl_window.scale = window_scale();
    glViewport(0, 0, gl_window.width, gl_window.height);
    return true;
}

void gl_drawable_set(int w, int h) {
    gl_window.width = w;
    gl_window.height = h;
}

void gl_swap_interval(int n) {
    if (!gl_window.context) return;
    SDL_GL_SetSwapInterval(n);
}

void gl_swap_buffers() {
    if (!gl_window.context) return;
    SDL_GL_SwapWindow(game_window());
}

bool gl_screenshot_ppm(const char* path) {
    int w = gl_window.width, h = gl_window.height;
    FILE* f = pack_fopen(path, "wb");
    if (!f) return false;
    std::vector<unsigned char> px((size_t)(w > 0 ? w : 0) * 3 * (size_t)(h > 0 ? h : 0));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_window.back_fb);
    // Packs rows without padding: 5 pixels take 15 bytes, where the default alignment of 4 would
    // space rows 16 bytes apart and not fit the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!px.empty()) glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    size_t row = (size_t)w * 3;
    // GL returns the bottom row first and PPM wants the top row first, so rows are written from
    // last to first.
    for (int y = h - 1; y >= 0; y--) fwrite(px.data() + row * (size_t)y, 1, row, f);
    fclose(f);
    return true;
}

int gl_check_error(const char* tag) {
    GLenum code = glGetError();
    if (code == 0) return 0;
    printf("gl error %u at %s\n", code, tag);
    return (int)code;
}

uint32_t gl_offscreen_fb_new(int w, int h) {
    GLuint fb = gl_framebuffer_gen();
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    GLuint tex = gl_texture_gen();
    glBindTexture(GL_TEXTURE_2D, tex);
    // The bind above went straight to GL, so the bind cache must drop what it remembers.
    gpu_bind_forget();
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    GLuint* s = reinterpret_cast<GLuint*>(gl_scratch());
    // Zeroed so that a null glGenRenderbuffers entry yields 0 and not a leftover from an earlier
    // use of the block.
    s[0] = 0;
    glGenRenderbuffers(1, s);
    GLuint rb = s[0];
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    return fb;
}

// ---- Window operations ----

void window_client_size_set(int w, int h) {
    SDL_Window* win = game_window();
    if (!win) return;
    int scale = window_scale_for_dpi(window_dpi(win), w, h);
    dpi_scale = scale;
    window_state.scale = scale;
    window_state.width = w;
    window_state.height = h;
    // In fullscreen only the recorded size and scale change; the window itself is left alone.
    if (fullscreen_on) return;
    int cw = w * scale, ch = h * scale;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    SDL_SetWindowSize(win, cw, ch);
    SDL_Rect screen = {0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &screen);
    // Centres the window with its borders. On a 1920 by 1080 screen, a 1280 by 720 client with a
    // 30 pixel title bar gives x = 320 and y = 165. SDL positions the client area, so the top
    // border is added back and the client lands at y = 195.
    int x = (screen.w - (cw + left + right)) / 2;
    int y = (screen.h - (ch + top + bottom)) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SDL_SetWindowPosition(win, screen.x + x + left, screen.y + y + top);
}

void window_client_size(int out[2]) {
    out[0] = out[1] = 0;
    SDL_Window* win = game_window();
    if (!win) return;
    SDL_GetWindowSizeInPixels(win, &out[0], &out[1]);
    // window_state stays in unscaled units: 1600 pixels at scale 2 is 800. An empty size leaves it
    // unchanged.
    if (out[0] > 0 && out[1] > 0) {
        window_state.width = out[0] / dpi_scale;
        window_state.height = out[1] / dpi_scale;
        window_state.scale = dpi_scale;
    }
}

int window_scale() { return dpi_scale; }

void window_fullscreen_toggle() {
    SDL_Window* win = game_window();
    if (!win) return;
    if (!fullscreen_on) {
        SDL_GetWindowPosition(win, &saved_x, &saved_y);
        SDL_GetWindowSize(win, &saved_w, &saved_h);
        SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Fullscreen ends first, so that the size and position go to the normal window.
        SDL_SetWindowFullscreen(win, 0);
        SDL_SetWindowSize(win, saved_w, saved_h);
        SDL_SetWindowPosition(win, saved_x, saved_y);
    }
    fullscreen_on = !fullscreen_on;
}

bool window_fullscreen_on() { return fullscreen_on; }
void window_retina_set(int) {}
void window_resize_hook() {}

// ---- Small GL operations ----

int32_t* gl_scratch() {
    // Made on first use and kept. Callers share these four words, so a result must be copied out
    // before the next helper runs.
    if (!gl_scratch_words) gl_scratch_words = new int32_t[4]();
    return gl_scratch_words;
}

void gl_size_set(int w, int h) { window_client_size_set(w, h); }
void gl_fullscreen_toggle() { window_fullscreen_toggle(); }
int gl_retina_set(int on) {
    window_retina_set(on);
    return on != 0;
}
void gl_vsync(int n) { gl_swap_interval(n); }
int gl_width() { return gl_window.width; }
int gl_height() { return gl_window.height; }
uint32_t gl_back_fb() { return gl_window.back_fb; }
int gl_scale() { return gl_window.scale; }
void gl_swap() { gl_swap_buffers(); }
uint32_t gl_program_build_vf(const char* vs, const char* fs) {
    return gl_program_build(vs, nullptr, nullptr, nullptr, fs);
}
int gl_uniform_location_of(uint32_t program, const char* name) { return glGetUniformLocation(program, name); }
int32_t* gl_ints_new(int n) { return new int32_t[n > 0 ? n : 1](); }
int gl_ints_bytes(int n) { return 4 * n; }

void gl_float_put(int32_t* array, int i, int32_t v) {
    // 98304 becomes 1.5. The bytes are copied because writing an int array through a float pointer
    // would break the aliasing rules.
    float f = (float)v / 65536.0f;
    memcpy(&array[i], &f, 4);
}

int32_t gl_float_get(const int32_t* array, int i) {
    float f;
    memcpy(&f, &array[i], 4);
    // Truncates toward zero. The float must lie from -32768 to just under 32768, as the cast is
    // undefined beyond that.
    return (int32_t)(f * 65536.0f);
}

void gl_int_put(int32_t* array, int i, int32_t v) { array[i] = v; }
int32_t gl_int_get(const int32_t* array, int i) { return array[i]; }
void* gl_ptr_add(void* p, intptr_t n) { return static_cast<char*>(p) + n; }

int32_t gl_fixed_to_float(int32_t v) {
    float f = (float)v / 65536.0f;
    int32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

int32_t gl_float_to_fixed(int32_t v) {
    float f;
    memcpy(&f, &v, 4);
    return (int32_t)(f * 65536.0f);
}

uint32_t gl_vao_new() {
    GLuint* s = reinterpret_cast<GLuint*>(gl_scratch());
    s[0] = 0;
    glGenVertexArrays(1, s);
    glBindVertexArray(s[0]);
    // The bind above bypassed the cache, so the cache is set to match.
    gpu_bind_cache.vao = s[0];
    return s[0];
}

void* gl_context_current() { return SDL_GL_GetCurrentContext(); }

uint32_t gl_buffer_gen() {
    GLuint* s = reinterpret_cast<GLuint*>(gl_scratch());
    s[0] = 0;
    glGenBuffers(1, s);
    return s[0];
}

uint32_t gl_texture_gen() {
    GLuint* s = reinterpret_cast<GLuint*>(gl_scratch());
    s[0] = 0;
    glGenTextures(1, s);
    return s[0];
}

uint32_t gl_framebuffer_gen() {
    GLuint* s = reinterpret_cast<GLuint*>(gl_scratch());
    s[0] = 0;
    glGenFramebuffers(1, s);
    return s[0];
}
