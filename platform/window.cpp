#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/clock.h"

WindowState window_state;

// ---- Close requests read off the main thread ----
// A frame that holds the main thread leaves the window manager's close message unread in the X
// queue. Xlib made thread-safe before the display opens lets a watch thread take that one message
// out (window_close_take_queued); the pump's stamp tells the watch whether the main thread reads
// the queue itself.
struct WinX11 {
    int threads = 0;  // XInitThreads ran before any display opened
    Bool (*check_if_event)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
    Atom (*intern_atom)(Display*, const char*, Bool) = nullptr;
    Atom protocols = 0, delete_window = 0;
    std::atomic<Display*> dpy{nullptr};
    std::atomic<unsigned long> window{0};
};
static WinX11 win_x11;
static std::atomic<int> win_close_taken{0};  // a close message the watch took from the queue
static std::atomic<uint64_t> win_pumped_us{0};

void window_threads_prepare() {
    if (win_x11.threads || SDL_WasInit(SDL_INIT_VIDEO)) return;
    void* x = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x) return;
    auto init = (Status(*)())dlsym(x, "XInitThreads");
    win_x11.check_if_event = (decltype(win_x11.check_if_event))dlsym(x, "XCheckIfEvent");
    win_x11.intern_atom = (decltype(win_x11.intern_atom))dlsym(x, "XInternAtom");
    if (init && win_x11.check_if_event && win_x11.intern_atom && init()) win_x11.threads = 1;
}

static bool win_video_ok = false;

// Video is started once and kept for the process (the splash may start and stop its own reference).
static bool win_video() {
    if (win_video_ok) return true;
    // The 2D frame goes to the window through SDL's plain X11 framebuffer, never through a hidden
    // SDL renderer that would make a GL context of its own on the game window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    win_video_ok = true;
    return true;
}

// ---- Key codes ----

struct WinKeyPos {
    SDL_Scancode sc;
    char ch;
};

// Printable keys by physical position, as a US keyboard prints them.
static const WinKeyPos win_key_pos[] = {
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_MINUS, '-'}, {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_Q, 'q'}, {SDL_SCANCODE_W, 'w'}, {SDL_SCANCODE_E, 'e'}, {SDL_SCANCODE_R, 'r'},
    {SDL_SCANCODE_T, 't'}, {SDL_SCANCODE_Y, 'y'}, {SDL_SCANCODE_U, 'u'}, {SDL_SCANCODE_I, 'i'},
    {SDL_SCANCODE_O, 'o'}, {SDL_SCANCODE_P, 'p'}, {SDL_SCANCODE_LEFTBRACKET, '['},
    {SDL_SCANCODE_RIGHTBRACKET, ']'}, {SDL_SCANCODE_A, 'a'}, {SDL_SCANCODE_S, 's'}, {SDL_SCANCODE_D, 'd'},
    {SDL_SCANCODE_F, 'f'}, {SDL_SCANCODE_G, 'g'}, {SDL_SCANCODE_H, 'h'}, {SDL_SCANCODE_J, 'j'},
    {SDL_SCANCODE_K, 'k'}, {SDL_SCANCODE_L, 'l'}, {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'}, {SDL_SCANCODE_BACKSLASH, '\\'},
    {SDL_SCANCODE_Z, 'z'}, {SDL_SCANCODE_X, 'x'}, {SDL_SCANCODE_C, 'c'}, {SDL_SCANCODE_V, 'v'},
    {SDL_SCANCODE_B, 'b'}, {SDL_SCANCODE_N, 'n'}, {SDL_SCANCODE_M, 'm'}, {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'}, {SDL_SCANCODE_SLASH, '/'},
    // The ISO key beside Enter sits where the US backslash is and shares its make code.
    {SDL_SCANCODE_NONUSHASH, '\\'},
};

static int32_t key_named(int32_t sc, int32_t num_lock) {
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return KEY_F1 + (sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_BACKSPACE: return KEY_BACKSPACE;
    case SDL_SCANCODE_TAB: return KEY_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return KEY_ENTER;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return KEY_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return KEY_CTRL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return KEY_ALT;
    case SDL_SCANCODE_ESCAPE: return KEY_ESC;
    case SDL_SCANCODE_SPACE: return KEY_SPACE;
    case SDL_SCANCODE_UP: return KEY_UP;
    case SDL_SCANCODE_DOWN: return KEY_DOWN;
    case SDL_SCANCODE_LEFT: return KEY_LEFT;
    case SDL_SCANCODE_RIGHT: return KEY_RIGHT;
    case SDL_SCANCODE_HOME: return KEY_HOME;
    case SDL_SCANCODE_END: return KEY_END;
    case SDL_SCANCODE_PAGEUP: return KEY_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN: return KEY_PAGEDOWN;
    case SDL_SCANCODE_INSERT: return KEY_INSERT;
    case SDL_SCANCODE_DELETE: return KEY_DELETE;
    case SDL_SCANCODE_CAPSLOCK: return KEY_CAPSLOCK;
    case SDL_SCANCODE_KP_MULTIPLY: return KEY_NUM_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return KEY_NUM_ADD;
    case SDL_SCANCODE_KP_MINUS: return KEY_NUM_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return KEY_NUM_DIVIDE;
    default: break;
    }
    // The keypad's digits and point; without Num Lock they are the navigation keys (5 is nothing).
    static const int32_t nav[10] = {KEY_INSERT, KEY_END, KEY_DOWN, KEY_PAGEDOWN, KEY_LEFT,
                                    0,          KEY_RIGHT, KEY_HOME, KEY_UP, KEY_PAGEUP};
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
        int digit = sc == SDL_SCANCODE_KP_0 ? 0 : sc - SDL_SCANCODE_KP_1 + 1;
        return num_lock ? KEY_NUM0 + digit : nav[digit];
    }
    if (sc == SDL_SCANCODE_KP_PERIOD) return num_lock ? KEY_NUM_DECIMAL : KEY_DELETE;
    return 0;
}

// The unshifted character SDL's current keymap gives a key: 1..255, 0 for none.
static int32_t key_sym_char(SDL_Keycode sym) {
    if (sym <= 0 || (sym & SDLK_SCANCODE_MASK) || sym == SDLK_DELETE || sym > 255) return 0;
    return (int32_t)sym;
}

int32_t key_code_from_scancode(int32_t scancode, int32_t num_lock) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    for (const WinKeyPos& p : win_key_pos)
        if (p.sc == scancode) return (unsigned char)p.ch;
    int32_t named = key_named(scancode, num_lock);
    if (named) return named;
    int32_t ch = key_sym_char(SDL_GetKeyFromScancode((SDL_Scancode)scancode));
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    return ch;
}

int32_t key_scancode_of(int32_t code) {
    if (code <= 0 || code > 127) return 0;
    for (const WinKeyPos& p : win_key_pos)
        if ((unsigned char)p.ch == code) return p.sc;
    return 0;
}

// Upper case of the letters a layout can put on a key: Latin, Latin-1, Greek and Cyrillic.
static int32_t win_upper(int32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

int32_t key_layout_char(int32_t code) {
    int32_t sc = key_scancode_of(code);
    if (!sc || !win_video()) return 0;
    SDL_Keycode sym = SDL_GetKeyFromScancode((SDL_Scancode)sc);
    if (sym <= 0 || (sym & SDLK_SCANCODE_MASK)) return 0;
    return win_upper((int32_t)sym & 0xFFFF);
}

// ---- Window ----

int32_t window_scale_fit(int32_t dpi, int32_t base_w, int32_t base_h, int32_t screen_w, int32_t screen_h) {
    if (dpi < 97) dpi = 96;
    int32_t f = (dpi + 48) / 96;
    if (f < 2) return 1;
    for (int32_t s = f; s >= 2; s--)
        if ((int64_t)base_w * s <= screen_w && (int64_t)base_h * s <= screen_h) return s;
    return 1;
}

static void win_screen_size(int32_t* w, int32_t* h) {
    SDL_Rect r = {0, 0, 0, 0};
    if (!win_video() || SDL_GetDisplayBounds(0, &r) != 0) r.w = r.h = 0;
    *w = r.w;
    *h = r.h;
}

int32_t window_scale_for_dpi(int32_t dpi, int32_t base_w, int32_t base_h) {
    int32_t sw, sh;
    win_screen_size(&sw, &sh);
    return window_scale_fit(dpi, base_w, base_h, sw, sh);
}

int32_t window_system_dpi() {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (!win_video() || SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || hdpi <= 0.0f) return 96;
    return (int32_t)(hdpi + 0.5f);
}

// The title cut to at most 255 UTF-16 code units, at a character boundary.
static std::string win_title(const char* title) {
    std::string t = title ? title : "";
    int32_t units = 0;
    for (size_t i = 0; i < t.size(); i++) {
        unsigned char b = (unsigned char)t[i];
        if ((b & 0xC0) == 0x80) continue;
        int32_t n = b >= 0xF0 ? 2 : 1;
        if (units + n > 255) {
            t.resize(i);
            break;
        }
        units += n;
    }
    return t;
}

void window_open(int32_t w, int32_t h, int32_t base_scale, const char* title) {
    if (window_state.handle) {
        window_state.width = w;
        window_state.height = h;
        window_state.scale = base_scale;
        window_title_set(title);
        return;
    }
    window_state.width = w;
    window_state.height = h;
    if (!win_video()) return;
    int32_t f = window_scale_for_dpi(window_system_dpi(), w * base_scale, h * base_scale);
    window_state.scale = base_scale * f;
    int32_t cw = w * window_state.scale, ch = h * window_state.scale;

    SDL_Rect screen = {0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &screen);
    int32_t x = (screen.w - cw) / 2, y = (screen.h - ch) / 2;
    if (x < 1) x = 0;
    if (y < 1) y = 0;
    std::string t = win_title(title);

    // Made for OpenGL: the GPU layer's 4.1 core context goes on this window later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    SDL_Window* win = SDL_CreateWindow(t.c_str(), screen.x + x, screen.y + y, cw, ch, flags | SDL_WINDOW_OPENGL);
    window_state.gl = win != nullptr;
    // Without a GL driver the window still serves the 2D frame and a Vulkan surface.
    if (!win) win = SDL_CreateWindow(t.c_str(), screen.x + x, screen.y + y, cw, ch, flags);
    if (!win) return;

    window_state.handle = win;
    if (window_state.icon) SDL_SetWindowIcon(win, window_state.icon);
    SDL_ShowWindow(win);
    SDL_RaiseWindow(win);
    SDL_StartTextInput();
    window_state.focused = (SDL_GetWindowFlags(win) & SDL_WINDOW_INPUT_FOCUS) != 0;
    window_state.close = 0;
    win_close_taken.store(0);
    void* dpy = nullptr;
    unsigned long xw = 0;
    if (win_x11.threads && window_native_x11(&dpy, &xw)) {
        win_x11.protocols = win_x11.intern_atom((Display*)dpy, "WM_PROTOCOLS", False);
        win_x11.delete_window = win_x11.intern_atom((Display*)dpy, "WM_DELETE_WINDOW", False);
        win_x11.window.store(xw);
        win_x11.dpy.store((Display*)dpy);
    }
}

void window_title_set(const char* title) {
    if (!window_state.handle || !title) return;
    SDL_SetWindowTitle(window_state.handle, win_title(title).c_str());
}

int32_t display_count() {
    if (!win_video()) return 0;
    int32_t n = 0, total = SDL_GetNumVideoDisplays();
    SDL_DisplayMode mode;
    while (n < total && n < 64 && SDL_GetCurrentDisplayMode(n, &mode) == 0) n++;
    return n;
}

int32_t display_rect(int32_t n, int32_t out[4]) {
    if (n < 0 || !win_video() || n >= SDL_GetNumVideoDisplays()) return 0;
    SDL_DisplayMode mode;
    SDL_Rect r;
    if (SDL_GetCurrentDisplayMode(n, &mode) != 0 || SDL_GetDisplayBounds(n, &r) != 0) return 0;
    out[0] = r.x;
    out[1] = r.y;
    out[2] = mode.w;
    out[3] = mode.h;
    return 1;
}

void window_center_on_display(int32_t n) {
    SDL_Window* win = window_state.handle;
    int32_t d[4];
    if (!win || !display_rect(n, d)) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    int cw = 0, ch = 0;
    SDL_GetWindowSize(win, &cw, &ch);
    int ow = cw + left + right, oh = ch + top + bottom;
    // SDL places the client area; the outer rectangle is what gets centred.
    SDL_SetWindowPosition(win, d[0] + (d[2] - ow) / 2 + left, d[1] + (d[3] - oh) / 2 + top);
}

void window_fixed_size_set(int32_t flag) {
    if (!window_state.handle) return;
    SDL_SetWindowResizable(window_state.handle, flag ? SDL_FALSE : SDL_TRUE);
}

static void win_strikes_clear() {
    memset(window_state.keys_struck, 0, sizeof window_state.keys_struck);
    memset(window_state.key_strikes, 0, sizeof window_state.key_strikes);
}

static void win_release_all() {
    memset(window_state.keys, 0, sizeof window_state.keys);
    memset(window_state.keys_tapped, 0, sizeof window_state.keys_tapped);
    win_strikes_clear();
    if (window_state.buttons && window_state.handle) SDL_CaptureMouse(SDL_FALSE);
    window_state.buttons = 0;
    window_state.buttons_tapped = 0;
}

void window_hide() {
    if (window_state.handle) SDL_HideWindow(window_state.handle);
    win_release_all();
}

void window_show() {
    if (!window_state.handle) return;
    SDL_ShowWindow(window_state.handle);
    SDL_RaiseWindow(window_state.handle);
}

SDL_Window* window_handle() { return window_state.handle; }

void* module_handle() {
    static void* self = dlopen(nullptr, RTLD_LAZY);
    return self;
}

int32_t window_native_x11(void** display, unsigned long* xwindow) {
    if (!window_state.handle) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_state.handle, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return 1;
}

// ---- Pump ----

// The frame key of one key-down: named keys and arrows by their meaning, any other key its
// character on the current layout, letters upper-cased while Shift is held.
static void win_frame_key(const SDL_Keysym& ks, int32_t code) {
    switch (code) {
    case KEY_ENTER: window_state.frame_key = 10; return;
    case KEY_SHIFT:
    case KEY_CTRL:
    case KEY_ALT: return;
    case KEY_ESC: window_state.frame_key = 27; return;
    case KEY_SPACE: window_state.frame_key = 32; return;
    case KEY_LEFT: window_state.frame_key = 'a'; return;
    case KEY_UP: window_state.frame_key = 'w'; return;
    case KEY_RIGHT: window_state.frame_key = 'd'; return;
    case KEY_DOWN: window_state.frame_key = 's'; return;
    default: break;
    }
    int32_t ch = key_sym_char(ks.sym);
    if (!ch) return;
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    if (ch >= 'a' && ch <= 'z' && (ks.mod & KMOD_SHIFT)) ch -= 'a' - 'A';
    window_state.frame_key = ch;
}

static void win_typed_unit(uint32_t u) {
    if (u < 32 || u == 127) return;
    if (window_state.typed_n < 64) window_state.typed[window_state.typed_n++] = (uint16_t)u;
}

// SDL hands typed text over as UTF-8; the queue holds UTF-16 code units. A damaged sequence
// becomes U+FFFD.
static void win_typed_utf8(const char* s) {
    const unsigned char* p = (const unsigned char*)s;
    while (*p) {
        uint32_t cp;
        int n;
        if (*p < 0x80) {
            cp = *p;
            n = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            n = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            n = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            n = 3;
        } else {
            win_typed_unit(0xFFFD);
            p++;
            continue;
        }
        p++;
        int i = 0;
        for (; i < n && (*p & 0xC0) == 0x80; i++, p++) cp = (cp << 6) | (*p & 0x3F);
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (i < n || cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            win_typed_unit(0xD800 + (cp >> 10));
            win_typed_unit(0xDC00 + (cp & 0x3FF));
        } else {
            win_typed_unit(cp);
        }
    }
}

// Characters typed with the left Alt held are shortcuts, not text (AltGr, the right Alt, types).
static bool win_lalt_down = false;

static bool win_is_ours(Uint32 window_id) {
    return window_state.handle && window_id == SDL_GetWindowID(window_state.handle);
}

static void win_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: window_state.close = 1; break;
    case SDL_WINDOWEVENT:
        if (!win_is_ours(e.window.windowID)) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: window_state.close = 1; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: window_state.focused = 1; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window_state.focused = 0;
            win_lalt_down = false;
            win_release_all();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& ks = e.key.keysym;
        int32_t code = key_code_from_scancode(ks.scancode, (ks.mod & KMOD_NUM) != 0);
        window_key_set(code, 1);
        if (code > 0 && code < 256) {
            window_state.keys_tapped[code / 32] |= 1u << (code % 32);
            if (!e.key.repeat) {
                window_state.keys_struck[code / 32] |= 1u << (code % 32);
                if (window_state.key_strikes[code] < 255) window_state.key_strikes[code]++;
            }
        }
        if (ks.scancode == SDL_SCANCODE_LALT) win_lalt_down = true;
        if (ks.scancode == SDL_SCANCODE_F4 && (ks.mod & KMOD_ALT))
            window_state.close = 1;
        else
            win_frame_key(ks, code);
        break;
    }
    case SDL_KEYUP: {
        const SDL_Keysym& ks = e.key.keysym;
        window_key_set(key_code_from_scancode(ks.scancode, (ks.mod & KMOD_NUM) != 0), 0);
        if (ks.scancode == SDL_SCANCODE_LALT) win_lalt_down = false;
        break;
    }
    case SDL_TEXTINPUT:
        if (!win_lalt_down) win_typed_utf8(e.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (!bit) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            window_state.buttons |= bit;
            window_state.buttons_tapped |= bit;
            SDL_CaptureMouse(SDL_TRUE);
        } else {
            window_state.buttons &= ~bit;
            if (!window_state.buttons) SDL_CaptureMouse(SDL_FALSE);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        int32_t y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        window_state.wheel += y;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: pad_event(e); break;
    case SDL_MOUSEMOTION:
        // The position follows the system's reports; the relative motion sums are the raw counts
        // (in relative mouse mode SDL reports the device's own motion). A window in the background
        // sees the pointer cross it (moved by the user or warped by another program) and must not
        // turn its camera by that.
        if (win_is_ours(e.motion.windowID)) {
            window_state.mouse_px = e.motion.x;
            window_state.mouse_py = e.motion.y;
        }
        if (window_state.focused) {
            window_state.raw_dx += e.motion.xrel;
            window_state.raw_dy += e.motion.yrel;
        }
        break;
    default: break;
    }
}

static Uint32 win_push_id() { return window_state.handle ? SDL_GetWindowID(window_state.handle) : 0; }

// With the input held to the pushes, the display's own keys, text, pointer, buttons, wheel, pads and
// focus changes never reach the queue: other programs on the same display move the shared pointer and
// take the focus at moments of their own. SDL passes every event through the filter as it is queued,
// the pushed ones inside win_push.
static bool win_pushing = false;

static int SDLCALL win_pushes_only_filter(void*, SDL_Event* e) {
    if (win_pushing) return 1;
    switch (e->type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
    case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP: case SDL_CONTROLLERAXISMOTION:
    case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
        return 0;
    case SDL_WINDOWEVENT:
        return e->window.event != SDL_WINDOWEVENT_FOCUS_GAINED && e->window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
               e->window.event != SDL_WINDOWEVENT_ENTER && e->window.event != SDL_WINDOWEVENT_LEAVE;
    default:
        return 1;
    }
}

void window_input_pushes_only() {
    // SDL empties the queue as the filter is set: nothing the display sent before gets through either.
    SDL_SetEventFilter(win_pushes_only_filter, nullptr);
    win_release_all();
    window_state.wheel = window_state.raw_dx = window_state.raw_dy = 0;
    window_state.typed_n = 0;
    window_state.focused = 0;
    window_state.mouse_px = window_state.width * window_state.scale / 2;
    window_state.mouse_py = window_state.height * window_state.scale / 2;
}

static void win_push(SDL_Event* e) {
    win_pushing = true;
    SDL_PushEvent(e);
    win_pushing = false;
}

// The scan code whose key code is code (without num lock), 0 when none: looked up once per code.
static int32_t win_scancode_for(int32_t code) {
    static int16_t found[256];
    static bool filled = false;
    if (!filled) {
        filled = true;
        for (int32_t sc = SDL_NUM_SCANCODES - 1; sc > 0; --sc) {
            const int32_t c = key_code_from_scancode(sc, 0);
            if (c > 0 && c < 256) found[c] = (int16_t)sc;
        }
    }
    return code > 0 && code < 256 ? found[code] : 0;
}

void window_push_key(int32_t code, int32_t down) {
    const int32_t sc = win_scancode_for(code);
    if (!sc) return;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = win_push_id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = (SDL_Scancode)sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode((SDL_Scancode)sc);
    win_push(&e);
}

void window_push_button(int32_t button, int32_t down) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = win_push_id();
    e.button.button = (Uint8)button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    win_push(&e);
}

void window_push_motion(int32_t x, int32_t y, int32_t xrel, int32_t yrel) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = win_push_id();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    win_push(&e);
}

void window_push_wheel(int32_t y) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = win_push_id();
    e.wheel.y = y;
    e.wheel.preciseY = (float)y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    win_push(&e);
}

void window_push_text(const char* utf8) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = win_push_id();
    strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    win_push(&e);
}

void window_push_focus() {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = win_push_id();
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    win_push(&e);
}

static Bool win_x11_is_close(Display*, XEvent* e, XPointer) {
    const XClientMessageEvent& m = e->xclient;
    return e->type == ClientMessage && m.window == win_x11.window.load() && m.message_type == win_x11.protocols &&
           m.format == 32 && (Atom)m.data.l[0] == win_x11.delete_window;
}

int32_t window_close_take_queued() {
    Display* dpy = win_x11.dpy.load();
    if (!dpy) return 0;
    XEvent e;
    if (!win_x11.check_if_event(dpy, &e, win_x11_is_close, nullptr)) return 0;
    win_close_taken.store(1);
    return 1;
}

uint64_t window_pumped_us() { return win_pumped_us.load(); }

int32_t win_pump() {
    win_pumped_us.store(clock_us());
    window_state.frame_key = 0;
    memset(window_state.keys_tapped, 0, sizeof window_state.keys_tapped);
    win_strikes_clear();
    window_state.buttons_tapped = 0;
    if (!window_state.handle) return 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) win_event(e);
    cursor_apply();
    if (!SDL_GetWindowFromID(SDL_GetWindowID(window_state.handle))) window_state.close = 1;
    return window_state.frame_key;
}

int32_t window_is_open() { return window_state.close || win_close_taken.load() ? 0 : 1; }

void window_close() {
    window_state.cursor_mode = 0;
    cursor_apply();
    window_state.close = 1;
}

void window_close_cancel() {
    if (!window_state.handle || !SDL_GetWindowFromID(SDL_GetWindowID(window_state.handle))) return;
    window_state.close = 0;
    win_close_taken.store(0);
}

void window_key_set(int32_t code, int32_t down) {
    if (code < 0 || code >= 256) return;
    uint32_t bit = 1u << (code % 32);
    if (down)
        window_state.keys[code / 32] |= bit;
    else
        window_state.keys[code / 32] &= ~bit;
}

void keyboard_state_copy(uint32_t out[8]) {
    for (int i = 0; i < 8; i++) out[i] = window_state.keys[i] | window_state.keys_tapped[i];
}

void keyboard_strikes_copy(uint32_t set[8], uint8_t counts[256]) {
    memcpy(set, window_state.keys_struck, sizeof window_state.keys_struck);
    memcpy(counts, window_state.key_strikes, sizeof window_state.key_strikes);
}

int32_t window_text_take(uint16_t* out, int32_t n) {
    int32_t m = window_state.typed_n < n ? window_state.typed_n : n;
    if (m < 0) m = 0;
    if (m) memcpy(out, window_state.typed, (size_t)m * sizeof(uint16_t));
    window_state.typed_n = 0;
    return m;
}

int32_t mouse_state_read(MouseState* out) {
    int32_t rdx = window_state.raw_dx, rdy = window_state.raw_dy;
    window_state.raw_dx = window_state.raw_dy = 0;
    int32_t x = window_state.mouse_x, y = window_state.mouse_y;
    if (window_state.cursor_mode == 2) {
        out->dx = rdx;
        out->dy = rdy;
        x += rdx;
        y += rdy;
    } else {
        out->dx = out->dy = 0;
        if (!window_state.handle) {
            out->x = x;
            out->y = y;
            out->buttons = window_state.buttons | window_state.buttons_tapped;
            out->struck = window_state.buttons_tapped;
            out->wheel = window_state.wheel;
            window_state.wheel = 0;
            return out->wheel;
        }
        int32_t s = window_state.scale < 2 ? 1 : window_state.scale;
        x = window_state.mouse_px / s;
        y = window_state.mouse_py / s;
    }
    if (x > window_state.width - 1) x = window_state.width - 1;
    if (x < 0) x = 0;
    if (y > window_state.height - 1) y = window_state.height - 1;
    if (y < 0) y = 0;
    window_state.mouse_x = out->x = x;
    window_state.mouse_y = out->y = y;
    out->buttons = window_state.buttons | window_state.buttons_tapped;
    out->struck = window_state.buttons_tapped;
    out->wheel = window_state.wheel;
    window_state.wheel = 0;
    return out->wheel;
}

// ---- Cursor ----

static void win_cursor_release() {
    if (!window_state.cursor_clipped) return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (window_state.handle) SDL_SetWindowGrab(window_state.handle, SDL_FALSE);
    window_state.cursor_clipped = 0;
}

void cursor_mode_set(int32_t mode) {
    window_state.cursor_mode = mode;
    cursor_apply();
}

// Mode 2 is SDL's relative mouse mode (hidden, held, raw motion); mode 3 grabs the pointer inside
// the window. Both follow a moved window by themselves; the calls are cheap when nothing changes.
void cursor_apply() {
    if (window_state.handle && window_state.focused) {
        uint8_t hidden = window_state.cursor_mode != 0;
        if (hidden != window_state.cursor_hidden) {
            window_state.cursor_hidden = hidden;
            SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
        }
        if (window_state.cursor_mode == 2) {
            SDL_SetWindowGrab(window_state.handle, SDL_FALSE);
            SDL_SetRelativeMouseMode(SDL_TRUE);
            window_state.cursor_clipped = 1;
        } else if (window_state.cursor_mode == 3) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_SetWindowGrab(window_state.handle, SDL_TRUE);
            window_state.cursor_clipped = 1;
        } else {
            win_cursor_release();
        }
        return;
    }
    if (window_state.cursor_hidden) {
        window_state.cursor_hidden = 0;
        SDL_ShowCursor(SDL_ENABLE);
    }
    win_cursor_release();
}

// ---- Presenting and the icon ----

// The 2D kit's frame goes through the window surface (SDL's plain X11 framebuffer; see the hint in
// win_video). Once the GPU layer's GL context is current on the window, its back buffer owns the
// window and the frame is not copied. win_present_ctx is the context current after the last copy:
// none, or SDL's own when it stands the surface in with a texture, which is not the GPU layer's.
static SDL_GLContext win_present_ctx = nullptr;

void window_present_pixels(const uint32_t* pixels, int32_t w, int32_t h) {
    SDL_Window* win = window_state.handle;
    if (!win) return;
    SDL_GLContext cur = SDL_GL_GetCurrentContext();
    bool gl_owns = cur && cur != win_present_ctx && SDL_GL_GetCurrentWindow() == win;
    if (pixels && w > 0 && h > 0 && !gl_owns) {
        SDL_Surface* dst = SDL_GetWindowSurface(win);
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom((void*)pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
        if (dst && src) {
            int32_t s = window_state.scale < 1 ? 1 : window_state.scale;
            SDL_Rect to = {0, 0, w * s, h * s};
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(src, nullptr, dst, &to);
            SDL_UpdateWindowSurface(win);
            win_present_ctx = SDL_GL_GetCurrentContext();
        }
        if (src) SDL_FreeSurface(src);
    }
    SDL_Delay(16);
}

void window_icon_set(const uint8_t* bgra, int32_t w, int32_t h) {
    if (window_state.icon) SDL_FreeSurface(window_state.icon);
    window_state.icon = nullptr;
    if (!bgra || w <= 0 || h <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_BGRA32);
    if (!s) return;
    for (int32_t y = 0; y < h; y++)
        memcpy((uint8_t*)s->pixels + (size_t)y * s->pitch, bgra + (size_t)y * w * 4, (size_t)w * 4);
    window_state.icon = s;
    if (window_state.handle) SDL_SetWindowIcon(window_state.handle, s);
}
