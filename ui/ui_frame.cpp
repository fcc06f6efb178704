/*
 * Gathers mouse, keyboard and pad into one ui_input per frame and keeps the focus, scale, clock
 * and moving highlight that screens share. ui_frame_begin resets the frame's state, then each
 * widget calls ui_hit while it is drawn and gets its id from the order of calls. ui_frame_end
 * moves the focus using the number of widgets counted, and draws the tooltip on top.
 * pad_menu_edges supplies the button edges that pad_menu_nav reads inside ui_frame_begin, so it
 * has to run before it.
 */
#include "ui/ui_frame.h"

#include <cmath>

#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/font.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/settings.h"
#include "ui/theme.h"

UiInput ui_input;
float ui_scale = 1.0f;
float ui_clock = 0.0f;
float ui_dt = 0.0f;
float ui_fade = 0.0f;
float ui_pulse = 0.5f;
UiGlow ui_glow_rect = {};
PadMenu pad_menu = {};
bool pad_in_use = false;

// Direction bits of the pad flags: d-pad up, down, left, right and the stick's four.
static const int32_t kDirBits = (1 << PAD_UP) | (1 << PAD_DOWN) | (1 << PAD_LEFT) | (1 << PAD_RIGHT) |
                                (1 << PAD_STICK_UP) | (1 << PAD_STICK_DOWN) | (1 << PAD_STICK_LEFT) |
                                (1 << PAD_STICK_RIGHT);
static const int32_t kVertBits = (1 << PAD_UP) | (1 << PAD_DOWN) | (1 << PAD_STICK_UP) | (1 << PAD_STICK_DOWN);
static const int32_t kHorzBits = (1 << PAD_LEFT) | (1 << PAD_RIGHT) | (1 << PAD_STICK_LEFT) | (1 << PAD_STICK_RIGHT);

// Truncates towards zero, so at scale 0.5 a 3 becomes 1 and a 1 vanishes.
int32_t ui_px(int32_t n) { return (int32_t)((float)n * ui_scale); }

int32_t ui_screen_w() { return gl_window.width; }
int32_t ui_screen_h() { return gl_window.height; }

// "typed "<text>" bytes 104 105 " and a line feed, appended to the file the switch names.
static void typed_log(const std::string& typed) {
    if (typed.empty() || !dev_switch_set("R3D_TEXT_LOG")) return;
    const char* path = dev_switch_value("R3D_TEXT_LOG");
    if (!path || !*path) return;
    std::string line = "typed \"" + typed + "\" bytes ";
    for (unsigned char c : typed) line += std::to_string((unsigned)c) + " ";
    line += "\n";
    file_append(path, line);
}

void ui_frame_begin(float dt) {
    UiInput& in = ui_input;
    float h = (float)ui_screen_h();
    // Layout units are pixels of a screen 1080 high: at 2160 the scale is 2 before the HUD
    // setting. A setting of 0 would shrink everything to nothing, so it is ignored.
    ui_scale = h / 1080.0f * settings_hud;
    if (ui_scale == 0.0f) ui_scale = h / 1080.0f;

    ui_clock += dt;
    ui_dt = dt;
    // Reaches 1 about 0.18 seconds after ui_screen_reset set it to 0.
    ui_fade = std::fmin(1.0f, ui_fade + dt * 5.5f);
    ui_pulse = 0.5f + 0.5f * std::sin(ui_clock * 2.2f);

    ui_scroll_table_make();

    int32_t scale = window_scale();
    int32_t mx = mouse_x() * scale, my = mouse_y() * scale;
    in.moved = mx != in.prev_x || my != in.prev_y;
    in.mouse_x = in.prev_x = mx;
    in.mouse_y = in.prev_y = my;
    // Has to be saved before down is overwritten, or the press edge below would be lost.
    in.prev_down = in.down;
    in.down = mouse_button(0) != 0;
    in.wheel = mouse_wheel();
    in.click = in.down && (!in.prev_down || mouse_button_struck(0));

    in.confirm = in.space = false;
    in.step_x = in.step_y = 0;
    in.erase = 0;
    in.typed.clear();
    if (key_pressed(KEY_ENTER)) in.confirm = true;
    if (key_pressed(KEY_SPACE)) in.space = true;
    // Later lines win: an arrow key overrides Tab, and the pad can override both further down.
    if (key_pressed(KEY_TAB)) in.step_y = key_down(KEY_SHIFT) ? -1 : 1;
    if (key_pressed(KEY_UP)) in.step_y = -1;
    if (key_pressed(KEY_DOWN)) in.step_y = 1;
    if (key_pressed(KEY_LEFT)) in.step_x = -1;
    if (key_pressed(KEY_RIGHT)) in.step_x = 1;

    in.typed = text_input_take();
    typed_log(in.typed);

    // Delete is 127 in the key table and KEY_DELETE where the window layer reports it.
    in.erase = key_presses(KEY_BACKSPACE) + key_presses(127) + key_presses(KEY_DELETE);

    // Runs after the fields were cleared and the keys read, because it writes into the same
    // confirm and step fields.
    pad_menu_nav(dt);

    in.count = 0;
    in.tip_title.clear();
    in.tip_line.clear();
    in.band = false;

    // The open flag is cleared here and must be set anew each frame, so popup_was_open is what
    // blocks the widgets beneath a popup.
    in.popup_was_open = in.popup_open;
    in.popup_open = in.popup_inside = in.popup_outside = false;
    if (in.popup_was_open && in.click && !ui_popup_contains(in.mouse_x, in.mouse_y)) in.popup_outside = true;
}

bool ui_mouse_may() {
    const UiInput& in = ui_input;
    if (in.popup_was_open && !in.popup_inside) return false;
    if (in.band && (in.mouse_y < in.band_top || in.mouse_y >= in.band_bottom)) return false;
    return true;
}

bool ui_hit(int32_t x, int32_t y, int32_t w, int32_t h) {
    UiInput& in = ui_input;
    // The id is taken even when the mouse may not hit, so that numbering stays the same. Widgets
    // must be called in a steady order, or the focus jumps to another one.
    int32_t id = in.count++;
    bool inside = ui_mouse_may() && in.mouse_x >= x && in.mouse_x < x + w && in.mouse_y >= y && in.mouse_y < y + h;
    // A resting pointer does not take the focus, which leaves it to the keys and the pad. The
    // result tells whether the widget has the focus, not whether the mouse is over it.
    if (inside && (in.click || in.moved)) in.focus = id;
    if (id != in.focus) return false;
    in.focus_top = y;
    in.focus_h = h;
    if (inside) {
        in.tip_x = in.mouse_x;
        in.tip_y = in.mouse_y;
    } else {
        in.tip_x = x + w / 2 - ui_px(60);
        in.tip_y = y;
    }
    return true;
}

static void tooltip_draw() {
    const UiInput& in = ui_input;
    if (in.tip_title.empty()) return;
    int32_t ts = ui_px(20), ls = ui_px(17), margin = ui_px(28);
    int32_t w = text_width(ts, translate(in.tip_title.c_str())) + margin;
    int32_t h = ui_px(36);
    bool line = !in.tip_line.empty();
    if (line) {
        int32_t lw = text_width(ls, translate(in.tip_line.c_str())) + margin;
        if (lw > w) w = lw;
        h = ui_px(60);
    }
    int32_t sw = ui_screen_w();
    if (w > sw - ui_px(20)) w = sw - ui_px(20);
    int32_t x = in.tip_x;
    if (x + w > sw - ui_px(10)) x = sw - ui_px(10) - w;
    if (x < ui_px(10)) x = ui_px(10);
    // The tip sits above its anchor and flips below when there is no room: at scale 1, a tip 36
    // high at 40 would start at -6, so it goes to 90.
    int32_t y = in.tip_y - h - ui_px(10);
    if (y < ui_px(10)) y = in.tip_y + ui_px(50);
    ui_theme_button(x, y, w, h, 13, 0.92f);
    ui_text_fit(x + ui_px(14), y + ui_px(6), ts, w - margin, in.tip_title.c_str(), 4, 1.0f, false);
    if (line) ui_text_fit(x + ui_px(14), y + ui_px(32), ls, w - margin, in.tip_line.c_str(), 5, 1.0f, false);
}

void ui_frame_end() {
    UiInput& in = ui_input;
    int32_t n = in.count;
    if (n > 0) {
        // Wraps at both ends: of five widgets, 4 steps on to 0 and 0 steps back to 4. A focus
        // beyond a list that got shorter also returns to 0. The widgets see the change in the next
        // frame.
        int32_t f = in.focus + in.step_y;
        if (f < 0) f = n - 1;
        in.focus = f < n ? f : 0;
    }
    tooltip_draw();
}

float ui_ease(float current, int32_t target) {
    // Covers a share of the remaining way, 0.3 at 60 frames a second, so 0 to 100 goes 30, then
    // 51. The cap at 1 prevents overshoot on long frames, and the snap within half a pixel ends
    // the motion.
    float k = std::fmin(1.0f, ui_dt * 18.0f);
    float t = (float)target;
    float e = current + (t - current) * k;
    return std::fabs(t - e) < 0.5f ? t : e;
}

void ui_highlight(int32_t x, int32_t y, int32_t w, int32_t h, float alpha) {
    UiGlow& g = ui_glow_rect;
    // The first call places the rectangle at once; later ones glide from wherever it was last.
    if (!g.made) {
        g = {(float)x, (float)y, (float)w, (float)h, true};
    } else {
        g.x = ui_ease(g.x, x);
        g.y = ui_ease(g.y, y);
        g.w = ui_ease(g.w, w);
        g.h = ui_ease(g.h, h);
    }
    int32_t ex = (int32_t)g.x, ey = (int32_t)g.y, ew = (int32_t)g.w, eh = (int32_t)g.h;
    int32_t m = ui_px(3);
    ui_theme_button(ex - m, ey - m, ew + ui_px(6), eh + ui_px(6), 3, alpha * (0.6f + 0.3f * ui_pulse));
    ui_theme_button(ex, ey, ew, eh, 0, alpha);
}

void ui_screen_reset(int32_t screen) {
    UiInput& in = ui_input;
    in.focus = 0;
    ui_fade = 0.0f;
    screen_id = screen;
    in.tip_title.clear();
    in.tip_line.clear();
    // Clearing popup_was_open too keeps an old popup from blocking the new screen's widgets.
    in.popup_was_open = in.popup_open = in.popup_inside = in.popup_outside = false;
}

void pad_menu_edges() {
    PadMenu& p = pad_menu;
    // Call once per frame: a second call would make before equal to now and lose the edges.
    p.before = p.now;
    p.now = 0;
    const PadState& pad = input_state.pads[0];
    if (!pad.connected) {
        if (p.baseline) pad_sneak_toggle = 0;
        p.baseline = false;
        return;
    }
    int32_t m = pad.buttons & 0x1FFFF;
    // The axes are 16.16, and a stick pushed beyond 0.6 counts as a held direction button.
    float sx = (float)pad.axes[0] / 65536.0f, sy = (float)pad.axes[1] / 65536.0f;
    if (sy < -0.6f) m |= 1 << PAD_STICK_UP;
    if (sy > 0.6f) m |= 1 << PAD_STICK_DOWN;
    if (sx < -0.6f) m |= 1 << PAD_STICK_LEFT;
    if (sx > 0.6f) m |= 1 << PAD_STICK_RIGHT;
    p.now = m;
    if (!p.baseline) {
        // No edges on the first frame, and a direction held since then waits as after a press.
        p.before = m;
        p.baseline = true;
        p.repeat = 0.42f;
    } else if (p.now != p.before) {
        pad_in_use = true;
    }
}

// The bound of 31 keeps the shift valid and off the sign bit.
bool pad_menu_down(int32_t bit) { return bit >= 0 && bit < 31 && ((pad_menu.now >> bit) & 1); }

bool pad_menu_pressed(int32_t bit) {
    return bit >= 0 && bit < 31 && ((pad_menu.now >> bit) & 1) && !((pad_menu.before >> bit) & 1);
}

void pad_menu_nav(float dt) {
    PadMenu& p = pad_menu;
    UiInput& in = ui_input;
    if (p.now == 0 && p.before == 0) return;
    if (pad_menu_pressed(PAD_A)) in.confirm = true;
    int32_t pressed = p.now & ~p.before;
    // A new direction steps at once and then waits 0.42 seconds; while held it repeats about every
    // 0.11.
    if (!(pressed & kDirBits)) {
        if (!(p.now & kDirBits)) return;
        p.repeat -= dt;
        if (!(p.repeat < 0.0f)) return;
        p.repeat = 0.11f;
    } else {
        p.repeat = 0.42f;
    }
    // Uses all held directions, so a new press sideways also repeats a held vertical one. Down
    // wins over up, and right over left.
    if (p.now & kVertBits) in.step_y = (p.now & ((1 << PAD_DOWN) | (1 << PAD_STICK_DOWN))) ? 1 : -1;
    if (p.now & kHorzBits) in.step_x = (p.now & ((1 << PAD_RIGHT) | (1 << PAD_STICK_RIGHT))) ? 1 : -1;
}
