// The frame's input snapshot: key sets and edges, mouse, four pads, touches, typed text, key
// names, movement axes, named actions with keys and pad buttons, injection for tests, and the
// recording and replay of up to 8192 frames. Main thread only.
#pragma once
#include <cstdint>
#include <string>

// Pad button bits.
enum : int32_t {
    PAD_A = 0,
    PAD_B = 1,
    PAD_X = 2,
    PAD_Y = 3,
    PAD_BACK = 4,
    PAD_START = 6,
    PAD_LSTICK = 7,
    PAD_RSTICK = 8,
    PAD_LSHOULDER = 9,
    PAD_RSHOULDER = 10,
    PAD_UP = 11,
    PAD_DOWN = 12,
    PAD_LEFT = 13,
    PAD_RIGHT = 14,
    PAD_LTRIGGER = 15,
    PAD_RTRIGGER = 16,
};

constexpr int32_t INPUT_REC_FRAMES = 8192;
constexpr int32_t INPUT_ACTIONS = 32;

struct PadState {
    int32_t connected;
    int32_t buttons, buttons_before;
    int32_t axes[4];  // left x, left y, right x, right y: 16.16 in -1..1, y positive downward
};

struct TouchState {
    int32_t active, x, y;
};

struct InputAction {
    const char* name;  // the caller's text, kept by reference
    int32_t keys[4];  // key codes, 0 empty
    int32_t pads[4];  // pad button number + 1, 0 empty
};

struct InputState {
    uint32_t keys_now[8], keys_before[8], keys_injected[8], keys_window[8];
    // The window's fresh presses since the last snapshot and their counts: a key that is down in both
    // snapshots was still pressed anew when it is struck here (let go and pressed between two slow
    // frames).
    uint32_t keys_struck[8];
    uint8_t key_strikes[256];
    int32_t mouse_struck;
    int32_t frame_key_now, frame_key_before;
    int32_t mouse_x, mouse_y, mouse_x_before, mouse_y_before;
    int32_t mouse_dx, mouse_dy;
    int32_t raw_dx, raw_dy;
    int32_t mouse_buttons, wheel;
    int32_t cursor_mode;
    int32_t motion_reset;  // while set, the next snapshot reports no mouse motion
    PadState pads[4];
    TouchState touches[8];
    // Recording: 0 off, 1 recording, 2 replaying. Frame records are twelve words: the key set,
    // mouse x, mouse y, mouse buttons, wheel.
    int32_t rec_mode;
    int32_t* rec_keys;
    int32_t rec_count, rec_index;
    int32_t* rec_frames;
    InputAction acts[INPUT_ACTIONS];
    int32_t act_count;
};
extern InputState input_state;
// 1 while the main loop owns the polling.
extern int32_t input_polled;

struct AxisPair {
    int32_t x, y;
};

void input_init();
// One frame of input; returns the frame key.
int32_t input_poll();
int32_t input_poll_main();
int32_t input_frame_key();
void input_snapshot(int32_t replay);
void input_record_start();
void input_replay_start();
void input_record_frame();

int32_t key_down(int32_t code);
int32_t key_pressed(int32_t code);
int32_t key_released(int32_t code);
// The presses of the code since the last snapshot: each fresh key-down counts (two quick taps inside
// one slow frame are two), and at least 1 when key_pressed holds.
int32_t key_presses(int32_t code);
void key_inject_down(int32_t code);
void key_inject_up(int32_t code);
int32_t key_axis(int32_t neg, int32_t pos);
int32_t key_axis_int(int32_t neg, int32_t pos);
AxisPair key_axis2(int32_t left, int32_t right, int32_t up, int32_t down);
AxisPair move_dir();
std::string text_input_take();
std::string utf8_encode(uint32_t cp);
std::string key_code_name(int32_t code);

int32_t mouse_x();
int32_t mouse_y();
int32_t mouse_dx();
int32_t mouse_dy();
int32_t mouse_button(int32_t bit);
// The button went down since the last snapshot, even when it was already down in the one before.
int32_t mouse_button_struck(int32_t bit);
int32_t mouse_wheel();
void mouse_inject(int32_t x, int32_t y, int32_t buttons, int32_t wheel);
void input_cursor_mode_set(int32_t mode);

int32_t pad_connected(int32_t pad);
int32_t pad_button(int32_t pad, int32_t bit);
int32_t pad_axis(int32_t pad, int32_t axis);
void pad_inject(int32_t pad, int32_t connected, int32_t buttons, int32_t lx, int32_t ly, int32_t rx, int32_t ry);
// Reads the four pads from the system: connected, buttons and axes of each record.
void pad_poll(PadState out[4]);
// A stick axis from a raw signed 16-bit value: 0 inside the dead zone (7849 left, 8689 right),
// then scaled so that full deflection gives +-65536, keeping the raw sign.
int32_t pad_stick_axis(int32_t raw, int32_t right_stick);
// A trigger on SDL's 0..32767 scale to the 0..255 scale of the pull threshold.
int32_t pad_trigger_255(int32_t raw);

void touch_poll(TouchState out[8]);
int32_t touch_count();
int32_t touch_x(int32_t touch);
int32_t touch_y(int32_t touch);
void touch_inject(int32_t touch, int32_t x, int32_t y, int32_t active);

int32_t act_find(const char* name);
int32_t act_add(const char* name);
void act_bind_key(const char* name, int32_t code);
void act_default_key(const char* name, int32_t code);
void act_bind_pad(const char* name, int32_t button);
void act_rebind_key(const char* name, int32_t old_code, int32_t new_code);
int32_t act_has_key(int32_t index, int32_t code);
int32_t act_active(const char* name, const uint32_t keys[8], int32_t pad_buttons);
int32_t act_down(const char* name);
int32_t act_pressed(const char* name);
int32_t act_released(const char* name);
int32_t act_typed(const char* name);
int32_t act_typed_new(const char* name);
int32_t act_value(const char* name);
