/*
 * Draws the widgets and turns this frame's input into their results. A widget keeps no state: the
 * caller passes the value in and stores what comes back, a new value or 1 for a press. Ids come
 * from ui_hit in the order of the calls, so a row outside the scrolled band returns early only
 * after taking its id; otherwise the ids of later widgets would shift as the list scrolls. A key
 * capture lasts longer than a frame and so lives in ui_input: a binding row starts it and
 * ui_key_capture ends it.
 */
#include "ui/widgets.h"

#include "game/hud/sound_cues.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

static const char* kPressKey = "press a key...";

static void rect_pal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a) {
    overlay_rect(x, y, w, h, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

// A widget already given its id draws nothing when the clip band is on and it lies outside.
static bool band_out(int32_t y, int32_t h) { return !ui_row_visible(y, h); }

static float clamp_f(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Text top of a row's label: y + (h - size) / 2 - h / 20.
static int32_t row_text_top(int32_t y, int32_t h, int32_t size) { return y + (h - size) / 2 - h / 20; }

// A click counts only over the widget, while the keys count only with the focus, so the two can
// act on different widgets in one frame.
bool ui_activated(bool focused, bool hovered) {
    const UiInput& in = ui_input;
    return (hovered && in.click) || (focused && (in.confirm || in.space));
}

int32_t ui_columns_width(int32_t total, int32_t n) { return n > 0 ? (total - (n - 1) * ui_px(12)) / n : total; }

// The smaller of 280 design pixels and 58% of the row, so a narrow row keeps space for its label:
// at scale 1, 400 gives 232 and 600 gives 280.
int32_t ui_option_box_width(int32_t w) {
    int32_t cap = ui_px(280), part = w * 58 / 100;
    return cap < part ? cap : part;
}

// ---- Buttons and rows ----

int32_t ui_button(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t icon, bool enabled,
                  bool selected) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return 0;
    float fade = ui_fade;
    if (focused && enabled) ui_highlight(x, y, w, h, fade);
    // box and text are palette indices. Selected wins over focused for the fill; a disabled button
    // still takes an id and can be focused, but is drawn faint and without the highlight.
    int32_t box = 1, text = 4;
    float alpha = 0.92f;
    if (enabled) {
        if (selected) {
            box = 3;
            text = 13;
        } else if (focused) {
            box = 2;
            alpha = 0.8f;
        }
    } else {
        box = focused && !selected ? 2 : 1;
        alpha = 0.35f;
        text = 5;
    }
    ui_theme_button(x, y, w, h, box, alpha * fade);
    if (enabled && selected && focused) ui_theme_button(x, y, w, h, 4, 0.18f * fade);

    const char* t = translate(label);
    int32_t size = h * 44 / 100;
    int32_t room = w - ui_px(20);
    if (icon >= 0) room -= size + h * 44 / 300;
    int32_t b = text_width(size, t);
    if (b > room && b > 0) {
        // Shrinks in proportion to the room but not below 30% of the height. At h 56 the text
        // starts at 24: 300 wide with room for 200 gives 24 * 200 / 300 = 16, which is also the
        // floor. The width is measured again because the centring below uses it.
        int32_t shrunk = size * room / b, least = h * 30 / 100;
        size = shrunk > least ? shrunk : least;
        b = text_width(size, t);
    }
    int32_t top = y + (h - size) / 2 - h / 22;
    if (icon >= 0) {
        int32_t x0 = x + (w - b - size - size / 3) / 2;
        int32_t is = 5 * size / 4;
        ui_icon_pal(icon, x0, y + (h - is) / 2, is, text, fade);
        ui_text(x0 + size + size / 3, top, size, label, text, fade);
    } else {
        ui_text(x + (w - b) / 2, top, size, label, text, fade);
    }
    if (!enabled) return 0;
    return ui_activated(focused, ui_mouse_over(x, y, w, h)) ? 1 : 0;
}

int32_t ui_button_plain(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, bool enabled) {
    return ui_button(x, y, w, h, label, -1, enabled, false);
}

int32_t ui_button_primary(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t icon, bool enabled) {
    return ui_button(x, y, w, h, label, icon, enabled, true);
}

int32_t ui_icon_button(int32_t x, int32_t y, int32_t s, int32_t icon, const char* tooltip, bool enabled) {
    bool focused = ui_hit(x, y, s, s);
    if (band_out(y, s)) return 0;
    float fade = ui_fade;
    if (!enabled) {
        ui_theme_button(x, y, s, s, 1, 0.35f * fade);
        ui_icon_pal(icon, x + s / 6, y + s / 6, 2 * s / 3, 5, fade);
        return 0;
    }
    if (focused) {
        ui_highlight(x, y, s, s, fade);
        ui_input.tip_title = tooltip ? tooltip : "";
    }
    ui_theme_button(x, y, s, s, 1, 0.9f * fade);
    ui_icon_pal(icon, x + s / 6, y + s / 6, 2 * s / 3, 4, fade);
    return ui_activated(focused, ui_mouse_over(x, y, s, s)) ? 1 : 0;
}

int32_t ui_list_row(int32_t x, int32_t y, int32_t w, int32_t h, int32_t icon, const char* title, const char* subtitle,
                    const char* tag, bool selected) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return 0;
    float fade = ui_fade;
    // Selected rows use palette entry 3 at a lower strength, and focus adds 0.25 to either kind.
    // Focus shows as a bar at the left edge instead of the eased highlight.
    float alpha = selected ? 0.22f : 0.55f;
    if (focused) alpha += 0.25f;
    ui_theme_button(x, y, w, h, selected ? 3 : 1, alpha * fade);
    if (focused) rect_pal(x, y + ui_px(6), ui_px(4), h - ui_px(12), 3, fade);
    int32_t tx = x + ui_px(16);
    if (icon >= 0) {
        int32_t is = h * 62 / 100;
        ui_icon_pal(icon, tx, y + (h - is) / 2, is, 4, fade);
        tx += is + ui_px(14);
    }
    if (subtitle && *subtitle) {
        ui_text(tx, y + h / 2 - ui_px(27), ui_px(24), title, 4, fade);
        ui_text(tx, y + h / 2 + ui_px(1), ui_px(18), subtitle, 5, fade);
    } else {
        ui_text(tx, y + (h - ui_px(24)) / 2 - ui_px(2), ui_px(24), title, 4, fade);
    }
    if (tag && *tag) ui_text_right(x + w - ui_px(18), y + (h - ui_px(22)) / 2 - ui_px(2), ui_px(22), tag, 12, fade);
    return ui_activated(focused, ui_mouse_over(x, y, w, h)) ? 1 : 0;
}

int32_t ui_tabs(int32_t x, int32_t y, int32_t w, int32_t h, const char* const* labels, int32_t count,
                const int32_t* icons, int32_t selected) {
    // Also keeps the division by count below from meeting zero; no ids are used in this case.
    if (count <= 0) return selected;
    float fade = ui_fade;
    int32_t gap = ui_px(8);
    int32_t cw = (w - (count - 1) * gap) / count;
    int32_t result = selected;
    for (int32_t i = 0; i < count; i++) {
        int32_t cx = x + i * (cw + gap);
        bool focused = ui_hit(cx, y, cw, h);
        bool sel = i == selected;
        if (focused) ui_highlight(cx, y, cw, h, fade);
        int32_t text = 5;
        if (sel) {
            ui_theme_button(cx, y, cw, h, 1, 0.9f * fade);
            rect_pal(cx + ui_px(10), y + h - ui_px(4), cw - ui_px(20), ui_px(3), 3, fade);
            text = 4;
        } else if (focused) {
            ui_theme_button(cx, y, cw, h, 1, 0.6f * fade);
        }
        const char* label = labels[i] ? labels[i] : "";
        int32_t k = h * 42 / 100;
        int32_t b = text_width(k, translate(label));
        int32_t top = y + (h - k) / 2 - h / 22;
        int32_t icon = icons ? icons[i] : -1;
        if (icon >= 0) {
            int32_t lead = k + h * 42 / 300;
            int32_t x0 = cx + (cw - lead - b) / 2;
            int32_t is = 5 * k / 4;
            ui_icon_pal(icon, x0, y + (h - is) / 2, is, text, fade);
            ui_text(x0 + lead, top, k, label, text, fade);
        } else {
            ui_text(cx + (cw - b) / 2, top, k, label, text, fade);
        }
        // Drawing goes by selected and only result changes, so the new tab looks chosen from the
        // next frame. If a click and a key hit two tabs at once, the later one wins.
        if (ui_activated(focused, ui_mouse_over(cx, y, cw, h))) result = i;
    }
    return result;
}

// The row and its label, which the fit rule keeps left of right_edge (where the row's control starts).
static int32_t row_label_upto(int32_t x, int32_t y, int32_t w, int32_t h, bool focused, const char* label,
                              int32_t right_edge) {
    float fade = ui_fade;
    if (focused) ui_highlight(x, y, w, h, fade);
    ui_theme_button(x, y, w, h, 1, (focused ? 0.8f : 0.5f) * fade);
    int32_t size = h * 42 / 100, lx = x + ui_px(18);
    int32_t room = right_edge - ui_px(12) - lx;
    return ui_text_fit(lx, row_text_top(y, h, size), size, room > 0 ? room : 0, label, 4, fade, false);
}

int32_t ui_row_label(int32_t x, int32_t y, int32_t w, int32_t h, bool focused, const char* label) {
    return row_label_upto(x, y, w, h, focused, label, x + w - ui_px(6));
}

void ui_row_label2(int32_t x, int32_t y, int32_t w, int32_t h, bool focused, const char* title,
                   const char* description, bool enabled) {
    float fade = ui_fade;
    if (focused) ui_highlight(x, y, w, h, fade);
    float alpha = focused ? 0.8f : 0.5f;
    if (!enabled) alpha *= 0.6f;
    ui_theme_button(x, y, w, h, 1, alpha * fade);
    // Text starts 18 in and may use w - 340, so it ends 322 from the right edge; a 280 box with
    // its margin of 18 begins at 298, which leaves 24 between them.
    int32_t ts = h * 36 / 100, ds = h * 27 / 100, width = w - ui_px(340);
    ui_text_fit(x + ui_px(18), y + h / 2 - h * 36 / 100 - ui_px(2), ts, width, title, enabled ? 4 : 5, fade, false);
    if (description && *description)
        ui_text_fit(x + ui_px(18), y + h / 2 + ui_px(2), ds, width, description, 5, 0.9f * fade, false);
}

// ---- Toggles ----

static void toggle_switch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, float a) {
    int32_t tw = ui_px(64), th = ui_px(30), right = ui_px(18), inset = ui_px(3);
    int32_t tx = x + w - tw - right, ty = y + (h - th) / 2;
    int32_t knob = th - ui_px(6);
    if (value) {
        ui_theme_button(tx, ty, tw, th, 3, a);
        ui_theme_button(x + w - th - right + inset, ty + inset, knob, knob, 4, a);
    } else {
        ui_theme_button(tx, ty, tw, th, 2, 0.7f * a);
        ui_theme_button(tx + inset, ty + inset, knob, knob, 5, a);
    }
}

// As ui_activated, plus a left or right step: either direction flips, whatever the current state,
// so left does not mean off.
static bool toggle_flips(bool focused, bool hovered) {
    const UiInput& in = ui_input;
    return (hovered && in.click) || (focused && (in.confirm || in.space || in.step_x != 0));
}

int32_t ui_toggle(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t value) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return value;
    row_label_upto(x, y, w, h, focused, label, x + w - ui_px(64) - ui_px(18));
    // Flipped before the switch is drawn, so the new state shows in this frame. Any nonzero value
    // counts as on and flips to 0.
    if (toggle_flips(focused, ui_mouse_over(x, y, w, h))) {
        value = value ? 0 : 1;
        sound_click();
    }
    toggle_switch(x, y, w, h, value, ui_fade);
    return value;
}

int32_t ui_toggle_described(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t value,
                            bool enabled, const char* description) {
    // Handed over before ui_hit: ui_toggle takes its own id, and taking one here as well would use
    // two for one row.
    if (enabled && !(description && *description)) return ui_toggle(x, y, w, h, label, value);
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return value;
    ui_row_label2(x, y, w, h, focused, label, description, enabled);
    if (enabled && toggle_flips(focused, ui_mouse_over(x, y, w, h))) {
        value = value ? 0 : 1;
        sound_click();
    }
    toggle_switch(x, y, w, h, value, ui_fade * (enabled ? 1.0f : 0.4f));
    return value;
}

// ---- Slider ----

float ui_slider(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, float value, float min, float max) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return value;
    const UiInput& in = ui_input;
    float fade = ui_fade;
    int32_t tl = ui_px(260), th = ui_px(10);
    int32_t tx = x + w - tl - ui_px(18), ty = y + (h - th) / 2;
    // The label must end before the number, whose place is reserved as the width of 100% so that
    // the label does not move as digits change.
    row_label_upto(x, y, w, h, focused, label, tx - ui_px(18) - text_width(h * 42 / 100, "100%"));
    // Tests down, not click, so the value follows a drag while the mouse stays over the row. The
    // 10 pixels of slack at each end, with the clamp, make the exact ends easy to reach. At scale
    // 1, 130 into the 260 track on 0.5..1.0 gives 0.75.
    if (ui_mouse_over(x, y, w, h) && in.down && in.mouse_x >= tx - ui_px(10) && in.mouse_x <= tx + tl + ui_px(10) &&
        tl > 0)
        value = min + (max - min) * clamp_f((float)(in.mouse_x - tx) / (float)tl, 0.0f, 1.0f);
    if (focused && in.step_x != 0) value = clamp_f(value + (max - min) * 0.05f * (float)in.step_x, min, max);
    float f = max != min ? clamp_f((value - min) / (max - min), 0.0f, 1.0f) : 0.0f;
    int32_t fill = (int32_t)((float)tl * f);
    ui_theme_button(tx, ty, tl, th, 2, 0.7f * fade);
    if (fill > ui_px(6)) ui_theme_button(tx, ty, fill, th, 3, fade);
    ui_theme_button(tx + fill - ui_px(8), ty - ui_px(8), ui_px(16), th + ui_px(16), 4, fade);
    // The value is rounded, since a product such as 0.78 times 100 may fall just under 78 in
    // floats; the position is simply cut to a whole number.
    int32_t number = in.percent ? (int32_t)(value * 100.0f + 0.5f) : (int32_t)(f * 100.0f);
    std::string text = std::to_string(number) + "%";
    int32_t size = h * 42 / 100;
    ui_text_right(tx - ui_px(18), row_text_top(y, h, size), size, text.c_str(), 5, fade);
    return value;
}

// ---- Option rows ----

static int32_t index_wrap(int32_t index, int32_t count) {
    // Meant for an index one step outside the range: -1 goes to the last entry and count to 0. It
    // is no modulo, so with 5 entries 7 also gives 0.
    if (count <= 0) return 0;
    if (index < 0) return count - 1;
    if (index >= count) return 0;
    return index;
}

// The mouse and key rules of an option row with its value box starting at lx.
static int32_t option_step(int32_t x, int32_t y, int32_t w, int32_t h, int32_t lx, bool focused, int32_t index) {
    const UiInput& in = ui_input;
    // The first 58 design pixels of the value box step back; a click elsewhere on the row, label
    // included, steps forward. Each case returns at once, so a frame moves one step at most. The
    // result may be -1 or count, which the caller passes through index_wrap.
    if (ui_mouse_over(x, y, w, h) && in.click) {
        sound_click();
        return in.mouse_x >= lx && in.mouse_x < lx + ui_px(58) ? index - 1 : index + 1;
    }
    if (focused && (in.confirm || in.space || in.step_x == 1)) {
        sound_click();
        return index + 1;
    }
    if (focused && in.step_x == -1) {
        sound_click();
        return index - 1;
    }
    return index;
}

int32_t ui_option_row(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t index, int32_t count,
                      const char* value_text) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return index;
    const UiInput& in = ui_input;
    float fade = ui_fade;
    int32_t bw = ui_option_box_width(w);
    int32_t rx = x + w - ui_px(18), lx = rx - bw;
    row_label_upto(x, y, w, h, focused, label, lx);
    ui_theme_button(lx, y + ui_px(6), bw, h - ui_px(12), 13, 0.7f * fade);
    index = option_step(x, y, w, h, lx, focused, index);

    int32_t size = h * 42 / 100, top = row_text_top(y, h, size), zone = ui_px(58);
    bool over = ui_mouse_over(x, y, w, h);
    bool left_hot = over && in.mouse_x >= lx && in.mouse_x < lx + zone;
    bool right_hot = over && in.mouse_x >= rx - zone && in.mouse_x < rx;
    ui_text(lx + ui_px(14), top, size, "<", left_hot ? 4 : 5, fade);
    ui_text_right(rx - ui_px(14), top, size, ">", right_hot ? 4 : 5, fade);
    const char* t = value_text ? value_text : "";
    // The value has the box between the two arrows (each 14 px in, about a glyph wide), so longer
    // translations keep their size.
    int32_t vw = text_width(size, translate(t)), room = bw - 2 * ui_px(40);
    ui_text_fit_centred(lx + bw / 2, top, size, vw < room ? vw : room, t, 12, fade, false);
    return index_wrap(index, count);
}

int32_t ui_option_row_described(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t index,
                                int32_t count, const char* value_text, bool enabled, const char* description) {
    // The plain row takes its own id, so this comes before ui_hit, as in ui_toggle_described.
    if (enabled && !(description && *description))
        return ui_option_row(x, y, w, h, label, index, count, value_text);
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return index;
    float fade = ui_fade;
    ui_row_label2(x, y, w, h, focused, label, description, enabled);
    int32_t bw = ui_px(280);
    int32_t lx = x + w - bw - ui_px(18), rx = lx + bw;
    int32_t size = h * 42 / 100, top = row_text_top(y, h, size);
    const char* t = value_text ? value_text : "";
    // No arrows, no input, and the index goes back without wrapping, so a stored value is not
    // altered by showing it.
    if (!enabled) {
        ui_theme_button(lx, y + ui_px(6), bw, h - ui_px(12), 13, 0.45f * 0.7f * fade);
        ui_text_centred(lx + bw / 2, top, size, t, 5, 0.45f * fade);
        return index;
    }
    ui_theme_button(lx, y + ui_px(6), bw, h - ui_px(12), 13, 0.7f * fade);
    index = option_step(x, y, w, h, lx, focused, index);
    ui_text(lx + ui_px(14), top, size, "<", 5, fade);
    ui_text_right(rx - ui_px(14), top, size, ">", 5, fade);
    ui_text_centred(lx + bw / 2, top, size, t, 12, fade);
    return index_wrap(index, count);
}

// ---- Number stepper and text field ----

static bool cursor_on() { return ((int64_t)(ui_clock * 2.0f)) % 2 == 0; }

int32_t ui_number_stepper(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t min, int32_t max) {
    float fade = ui_fade;
    int32_t size = h * 42 / 100;
    // An empty range gives 0 and takes no ids, unlike the normal path, which takes three.
    if (max < min) {
        ui_theme_button(x, y, w, h, 13, 0.4f * fade);
        ui_text_centred(x + w / 2, y + h / 2 - h * 21 / 100, size, "0", 5, fade);
        return 0;
    }
    int32_t minus = ui_button(x, y, h, h, "-", -1, min < value, false);
    // Minus is subtracted first, so plus is judged by what is left after it. Both buttons return 0
    // or 1, which lets them be used as amounts.
    int32_t plus = ui_button(x + w - h, y, h, h, "+", -1, value - minus < max, false);
    int32_t fx = x + h + ui_px(6), fw = w - ui_px(12) - 2 * h;
    bool focused = ui_hit(fx, y, fw, h);
    // Not earlier: the buttons and the field must all have their ids first. The buttons return 0
    // by themselves outside the band.
    if (band_out(y, h)) return value;
    const UiInput& in = ui_input;
    int32_t v = value - minus + plus;
    if (focused) {
        for (char c : in.typed) {
            if (c < '0' || c > '9') continue;
            // 64 bits, so that the tenfold step cannot overflow before it is held to max. With max
            // 50, typing 5 after 12 makes 125 and so 50; an erase afterwards divides by 10 and
            // leaves 5.
            int64_t next = (int64_t)v * 10 + (c - '0');
            v = next > max ? max : (int32_t)next;
        }
        for (int32_t i = 0; i < in.erase; i++) v /= 10;
        if (in.step_x > 0) v += 1;
        if (in.step_x < 0) v -= 1;
    }
    ui_theme_button(fx, y, fw, h, 13, 0.7f * fade);
    if (focused) {
        int32_t t = ui_px(2);
        overlay_rect_outline(fx, y, fw, h, t, ui_palette_r(3), ui_palette_g(3), ui_palette_b(3), fade);
    }
    std::string text = std::to_string(v);
    // The clock times 2 changes parity each half second, so the cursor is on for one half and off
    // for the next.
    if (focused && cursor_on()) text += "_";
    ui_text_centred(fx + fw / 2, y + h / 2 - h * 21 / 100, size, text.c_str(), 12, fade);
    // Below min is allowed while the field has the focus, so a number can be built digit by digit:
    // with min 10, the 2 of 25 has to survive. Min applies once the focus has gone, max in either
    // case.
    int32_t result = focused || v > min ? v : min;
    return result > max ? max : result;
}

std::string ui_text_field(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, const std::string& text,
                          int32_t maximum) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return text;
    UiInput& in = ui_input;
    float fade = ui_fade;
    ui_row_label(x, y, w, h, focused, label);
    std::string out = text;
    if (focused) {
        // Each press removes one whole UTF-8 character from the end: bytes of the form 10xxxxxx
        // are stepped over until the lead byte, so a two-byte letter goes in one press instead of
        // leaving half of it.
        for (int32_t i = 0; i < in.erase && !out.empty(); i++) {
            size_t n = out.size() - 1;
            while (n > 0 && ((unsigned char)out[n] & 0xC0) == 0x80) n--;
            out.resize(n);
        }
        if (!in.typed.empty() && (int32_t)text.size() < maximum) out += in.typed;
        if (in.confirm) in.step_y = 1;
    }
    int32_t g = ui_px(380), part = w * 62 / 100;
    if (part < g) g = part;
    int32_t bx = x + w - g - ui_px(18);
    ui_theme_button(bx, y + ui_px(6), g, h - ui_px(12), 13, 0.7f * fade);
    std::string shown = out;
    if (focused && cursor_on()) shown += "_";
    int32_t size = h * 42 / 100;
    ui_text_fit(bx + ui_px(14), row_text_top(y, h, size), size, g - ui_px(28), shown.c_str(), 12, fade, false);
    return out;
}

// ---- Key bindings ----

void ui_key_binding(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t action) {
    bool focused = ui_hit(x, y, w, h);
    if (band_out(y, h)) return;
    // The id is already taken, so other rows keep theirs; going on would index the binding tables
    // out of range.
    if (action < 0 || action >= ACTION_COUNT) return;
    if (!key_bindings.made) keys_default();
    UiInput& in = ui_input;
    float fade = ui_fade;
    ui_row_label(x, y, w, h, focused, label);
    int32_t bw = ui_px(190), bh = h - ui_px(16), by = y + ui_px(8);
    int32_t sx = x + w - ui_px(18) - bw, px = sx - ui_px(10) - bw;

    if (in.capture == -1) {
        // The secondary box needs a click on it. A click elsewhere on the row, or a key with the
        // focus, asks for the primary. The offset ACTION_COUNT tells them apart in one number, and
        // ui_key_capture undoes it.
        if (in.click && ui_mouse_over(sx, by, bw, bh)) in.capture = action + ACTION_COUNT;
        else if (ui_activated(focused, ui_mouse_over(x, y, w, h))) in.capture = action;
        // Clears the keys that opened the capture, so that a widget drawn later in the frame does
        // not act on the same press.
        if (in.capture != -1) in.confirm = in.space = false;
    }

    ui_theme_button(px, by, bw, bh, 13, 0.7f * fade);
    ui_theme_button(sx, by, bw, bh, 13, 0.5f * fade);
    int32_t size = h * 42 / 100, top = row_text_top(y, h, size);
    if (in.capture == action) {
        ui_text_centred(px + bw / 2, top, size, kPressKey, 5, fade);
    } else {
        std::string name = key_name(key_bindings.primary[action]);
        ui_text_centred(px + bw / 2, top, size, name.c_str(), 12, fade);
    }
    int32_t code = key_bindings.secondary[action];
    if (in.capture == action + ACTION_COUNT) {
        ui_text_centred(sx + bw / 2, top, size, kPressKey, 5, fade);
    } else {
        std::string name = key_name(code);
        ui_text_centred(sx + bw / 2, top, size, name.c_str(), code > 0 ? 4 : 5, fade);
    }
}

// The lowest key code 9..166 other than Esc pressed this frame, 0 when none.
static int32_t key_pressed_any() {
    for (int32_t c = 9; c <= 166; c++)
        if (c != KEY_ESC && key_pressed(c)) return c;
    return 0;
}

// Waits across frames: without a usable press it returns with the slot still set and tries again
// on the next call. It has to run before the binding rows of a frame, or the press that started a
// capture could be bound itself.
void ui_key_capture() {
    UiInput& in = ui_input;
    int32_t slot = in.capture;
    if (slot < 0) return;
    if (slot >= 2 * ACTION_COUNT) {
        in.capture = -1;
        return;
    }
    // Esc is tested before any binding and ends the capture with the keys unchanged, so it cannot
    // be bound.
    if (key_pressed(KEY_ESC)) {
        in.capture = -1;
        return;
    }
    if (slot < ACTION_COUNT) {
        // Backspace can be a primary key; for a secondary it clears the slot instead, so it cannot
        // be bound there.
        int32_t code = key_pressed(KEY_BACKSPACE) ? KEY_BACKSPACE : key_pressed_any();
        if (!code) return;
        key_rebind_primary(slot, code);
        in.capture = -1;
        return;
    }
    int32_t action = slot - ACTION_COUNT;
    if (key_pressed(KEY_BACKSPACE)) {
        key_rebind_secondary(action, 0);
        in.capture = -1;
        return;
    }
    int32_t code = 0;
    // Only a secondary slot takes mouse buttons. They go before keys and use the codes 200 to 202,
    // above the 166 at which the key scan ends; bit 1 gives 201.
    for (int32_t bit = 0; bit < 3 && !code; bit++)
        if (action_mouse_pressed(bit)) code = 200 + bit;
    if (!code) code = key_pressed_any();
    if (!code) return;
    key_rebind_secondary(action, code);
    in.capture = -1;
}

// ---- Swatches ----

int32_t ui_swatch_row(int32_t x, int32_t y, const char* label, int32_t selected, int32_t count, const float* colours,
                      bool first_is_none) {
    float fade = ui_fade;
    ui_text(x, y + ui_px(8), ui_px(26), label, 4, fade);
    int32_t s = ui_px(50), step = ui_px(50) + ui_px(12);
    int32_t result = selected;
    for (int32_t i = 0; i < count; i++) {
        int32_t sx = x + ui_px(220) + i * step;
        bool focused = ui_hit(sx, y, s, s);
        if (focused) ui_highlight(sx, y, s, s, fade);
        if (i == 0 && first_is_none) {
            ui_theme_button(sx, y, s, s, 1, fade);
            ui_icon_pal(ui_icon_index("cross"), sx + s / 4, y + s / 4, s / 2, 5, fade);
        } else if (colours) {
            // Three floats for each swatch, counted from the first even when that one is the none
            // box: swatch 2 reads floats 6, 7 and 8. With null colours no boxes are filled, but
            // the swatches can still be chosen.
            const float* c = colours + 3 * i;
            ui_box_rgba(sx, y, s, s, c[0], c[1], c[2], fade);
        }
        if (i == selected) {
            int32_t m = ui_px(3);
            overlay_rect_outline(sx - m, y - m, s + ui_px(6), s + ui_px(6), m, ui_palette_r(3), ui_palette_g(3),
                                 ui_palette_b(3), fade);
        }
        if (ui_activated(focused, ui_mouse_over(sx, y, s, s))) {
            result = i;
            sound_click();
        }
    }
    return result;
}
