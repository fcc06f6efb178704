// The immediate-mode interface frame: the scale, clock and fade of every screen, the input edges
// widgets read, the focus (one widget id), the tooltip, the eased focus highlight and the first
// pad's menu flags. Lengths are design pixels of a 1080-line window, drawn as ui_px(n).
#pragma once
#include <cstdint>
#include <string>

struct UiInput {
    int32_t mouse_x, mouse_y;  // client pixels
    bool moved;
    int32_t prev_x = -1, prev_y = -1;  // so that the first frame counts as a move
    bool down, prev_down, click;
    int32_t wheel;  // notches, positive away from the user
    bool confirm, space;
    int32_t step_y, step_x;  // -1, 0, +1: focus move and value change asked this frame
    int32_t erase;  // Backspace and Delete presses this frame
    std::string typed;
    int32_t count;  // ids handed out this frame
    int32_t focus;
    std::string tip_title, tip_line;
    int32_t tip_x, tip_y;
    int32_t focus_top, focus_h;  // the focused widget's y and h as ui_hit saw them
    bool band;  // a scrolled list's rows are being drawn
    int32_t band_top, band_bottom;
    bool popup_was_open, popup_open, popup_inside, popup_outside;
    int32_t popup_rect[4];
    int32_t popup_x, popup_y;
    bool popup_up;
    int32_t capture = -1;  // key capture: -1 none, action for its primary, action + 29 for its secondary
    bool percent;          // sliders show value x 100
};
extern UiInput ui_input;

extern float ui_scale;
extern float ui_clock;  // seconds of frames passed to ui_frame_begin, never reset
extern float ui_dt;     // this frame's dt
extern float ui_fade;   // screen fade-in 0..1, restarted by every screen switch
extern float ui_pulse;  // 0..1, drives the focus glow

struct UiGlow {
    float x, y, w, h;
    bool made;
};
extern UiGlow ui_glow_rect;

// Pad menu flags of the first pad: bits 0-16 its buttons, 17-20 the left stick past 0.6.
enum : int32_t { PAD_STICK_UP = 17, PAD_STICK_DOWN = 18, PAD_STICK_LEFT = 19, PAD_STICK_RIGHT = 20 };
struct PadMenu {
    int32_t now, before;
    float repeat;   // seconds until the held direction steps again
    bool baseline;  // a first sample was taken since the pad was found
};
extern PadMenu pad_menu;
// Set by the first change of the pad flags; never cleared.
extern bool pad_in_use;

// trunc(n x ui_scale).
int32_t ui_px(int32_t n);
// The window's client size in pixels.
int32_t ui_screen_w();
int32_t ui_screen_h();

void ui_frame_begin(float dt);
void ui_frame_end();
// Gives the calling widget the next id; true when it holds the focus.
bool ui_hit(int32_t x, int32_t y, int32_t w, int32_t h);
// Whether widgets drawn now may take the mouse (popup and clip band rules).
bool ui_mouse_may();
float ui_ease(float current, int32_t target);
void ui_highlight(int32_t x, int32_t y, int32_t w, int32_t h, float alpha);
void ui_screen_reset(int32_t screen);

void pad_menu_edges();
bool pad_menu_down(int32_t bit);
bool pad_menu_pressed(int32_t bit);
void pad_menu_nav(float dt);
