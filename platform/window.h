// The game window over SDL: creation, the message pump, the close flag, held keys, typed text,
// mouse buttons, wheel and raw motion, cursor modes, displays, and presenting a 2D frame.
// One window per process; main thread only. Nothing here logs: failures are neutral results.
#pragma once
#include <cstdint>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

// Key codes (1..255, 0 no key): printable keys by physical position as the lower-case character
// of a US keyboard; the named keys below; any other key its unshifted character on the layout.
enum : int32_t {
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 10,
    KEY_SHIFT = 16,
    KEY_CTRL = 17,
    KEY_ALT = 18,
    KEY_ESC = 27,
    KEY_SPACE = 32,
    KEY_UP = 128,
    KEY_DOWN = 129,
    KEY_LEFT = 130,
    KEY_RIGHT = 131,
    KEY_F1 = 132,  // F1..F12 are 132..143
    KEY_HOME = 144,
    KEY_END = 145,
    KEY_PAGEUP = 146,
    KEY_PAGEDOWN = 147,
    KEY_INSERT = 148,
    KEY_DELETE = 149,
    KEY_CAPSLOCK = 150,
    KEY_NUM0 = 152,  // keypad 0..9 are 152..161
    KEY_NUM_MULTIPLY = 162,
    KEY_NUM_ADD = 163,
    KEY_NUM_SUBTRACT = 164,
    KEY_NUM_DECIMAL = 165,
    KEY_NUM_DIVIDE = 166,
};

struct WindowState {
    SDL_Window* handle = nullptr;  // null until the window is created
    int32_t width = 320, height = 240;  // logical size, 320 x 240 at start
    int32_t scale = 3;  // logical to window pixels, 3 at start; client = (width x scale) by (height x scale)
    int32_t frame_key = 0;  // summary of the last key-down of the current pump, 0 if none
    uint16_t typed[64] = {};  // typed UTF-16 code units
    int32_t typed_n = 0;
    uint8_t close = 0;  // 1 ends the main loop; cleared at creation, never afterwards
    uint32_t keys[8] = {};  // held-key set: code n is bit n % 32 of word n / 32
    // Keys and buttons that went down during the current pump: a tap that is already up again by the
    // frame's snapshot still reads as held in that frame, so slow frames lose no press.
    uint32_t keys_tapped[8] = {};
    // Fresh presses of the current pump (key repeats left out) and how many of each: a key let go and
    // pressed again between two snapshots, or struck twice in one, is a press each time.
    uint32_t keys_struck[8] = {};
    uint8_t key_strikes[256] = {};
    int32_t mouse_x = 0, mouse_y = 0;  // last position read, logical pixels
    int32_t mouse_px = 0, mouse_py = 0;  // last position reported by the system, window pixels
    int32_t buttons = 0;  // bit 0 left, bit 1 right
    int32_t buttons_tapped = 0;  // buttons that went down during the current pump
    int32_t wheel = 0;  // wheel steps since the last mouse read
    int32_t raw_dx = 0, raw_dy = 0;  // relative motion since the last mouse read
    int32_t cursor_mode = 0;  // 0 shown, 1 hidden, 2 held at the centre (mouse look), 3 clipped to the window
    uint8_t cursor_hidden = 0, cursor_clipped = 0;  // what has been applied
    uint8_t focused = 0;  // the window has the keyboard focus (the foreground window)
    uint8_t gl = 0;  // the window was made for OpenGL (4.1 core attributes set before creation)
    SDL_Surface* icon = nullptr;  // the window icon (kept; set on a window made later), or null
};
extern WindowState window_state;

struct MouseState {
    int32_t x, y;  // logical pixels
    int32_t buttons;
    int32_t struck;  // buttons that went down during the last pump (a press even while already held)
    int32_t wheel;  // steps since the last read
    int32_t dx, dy;  // raw motion since the last read; 0 unless the cursor mode is 2
};

// Creates the window centred on the primary display at client size (w x scale) by (h x scale),
// scale = base scale x the DPI factor. With a window already made: stores the logical size, takes
// the base scale as the window scale and sets the title, without resizing.
void window_open(int32_t w, int32_t h, int32_t base_scale, const char* title);
void window_title_set(const char* title);
// The integer factor for a DPI at which base_w x base_h fits the primary display, at least 1.
int32_t window_scale_for_dpi(int32_t dpi, int32_t base_w, int32_t base_h);
// The same against a given screen size.
int32_t window_scale_fit(int32_t dpi, int32_t base_w, int32_t base_h, int32_t screen_w, int32_t screen_h);
// The primary display's DPI as SDL reports it, 96 when unknown.
int32_t window_system_dpi();

int32_t display_count();
// 1 and x, y, w, h of display n's current mode; 0 when there is no such display.
int32_t display_rect(int32_t n, int32_t out[4]);
void window_center_on_display(int32_t n);
// 1 removes the sizing border and maximising, 0 gives them back.
void window_fixed_size_set(int32_t flag);
// Hides the window and releases every held key and button.
void window_hide();
void window_show();

SDL_Window* window_handle();
// The program's own module handle (dlopen of the program), null when it cannot be had.
void* module_handle();
// The X11 display and window of the game window: 1 when the window runs on X11, else 0.
int32_t window_native_x11(void** display, unsigned long* xwindow);

// Handles every queued event; returns the frame key.
int32_t win_pump();
// Makes the window system's client library safe to call from more than one thread: called once
// before any window opens, else close messages are never read off the main thread.
void window_threads_prepare();
// Any thread: takes the window manager's close message for the game window out of the system
// queue when it is there unread, and answers 1; window_is_open then answers 0, as after the pump
// read it. For a watch while the main thread is held and does not pump.
int32_t window_close_take_queued();
// Any thread: clock_us at the start of the last pump, 0 before the first.
uint64_t window_pumped_us();
// Events put on the system queue for the game window, as the system puts a player's there: a key
// by its key code, a mouse button (1 left, 3 right), pointer motion, a wheel notch, typed text and
// the window's focus. They are handled by the next win_pump.
void window_push_key(int32_t code, int32_t down);
void window_push_button(int32_t button, int32_t down);
void window_push_motion(int32_t x, int32_t y, int32_t xrel, int32_t yrel);
void window_push_wheel(int32_t y);
void window_push_text(const char* utf8);
void window_push_focus();
// From now on the window takes input only from the pushes above (the automatic player): the display's
// own key, pointer, button, wheel, pad and focus events are dropped, held keys let go, the focus off
// until a push gives it and the pointer at the window's centre.
void window_input_pushes_only();
// A game pad's button or trigger event of the pump (pads.cpp): the press is kept for the next poll.
void pad_event(const SDL_Event& e);
int32_t window_is_open();
// Cursor mode 0, applied, then the close flag. The window is not destroyed.
void window_close();
// Takes back a close request: the window stays open (a closed window stays closed).
void window_close_cancel();
void window_key_set(int32_t code, int32_t down);
void keyboard_state_copy(uint32_t out[8]);
// The fresh presses of the last pump: the set and the count of each code.
void keyboard_strikes_copy(uint32_t set[8], uint8_t counts[256]);
// Moves min(count, n) queued code units out and empties the queue; returns the number moved.
int32_t window_text_take(uint16_t* out, int32_t n);
// This frame's mouse; returns the wheel steps.
int32_t mouse_state_read(MouseState* out);
void cursor_mode_set(int32_t mode);
void cursor_apply();

// The key code of an SDL scan code (SDL_Scancode); num_lock selects the keypad's digit or
// navigation meaning. 0 for a key without a code.
int32_t key_code_from_scancode(int32_t scancode, int32_t num_lock);
// For codes 0..127 that have a position: the character the current layout puts on that key,
// upper-cased; else 0.
int32_t key_layout_char(int32_t code);
// The SDL scan code at a printable key code's position, 0 for a code without one.
int32_t key_scancode_of(int32_t code);

// Copies a top-down buffer of 0x00RRGGBB pixels onto the client area at the window scale, then
// sleeps 16 ms.
void window_present_pixels(const uint32_t* pixels, int32_t w, int32_t h);
// Sets (and keeps) the window icon from 32-bit BGRA pixels; null pixels clear it.
void window_icon_set(const uint8_t* bgra, int32_t w, int32_t h);
