/*
 * Draws and hit-tests the interface's containers in a single pass, passing mouse, focus, tooltip,
 * band and popup state between calls through ui_input. ui_scroll_list settles an offset, opens the
 * clip and sets the visible band, and rows drawn before ui_scroll_end test themselves against that
 * band. Scroll offsets and a running thumb drag persist in ui_scroll between calls. A popup has to
 * be placed before it is begun, because ui_popup_begin reads the stored position and direction.
 */
#include "ui/lists.h"

#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

UiScroll ui_scroll;

void ui_scroll_table_make() {
    if (ui_scroll.offsets.empty()) ui_scroll.offsets.assign(UI_SCROLL_LISTS, 0);
}

static int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

static void rect_pal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a) {
    overlay_rect(x, y, w, h, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

// A row that merely touches an edge counts as hidden: with a band of 100 to 300, a row at 60 of
// height 40 is skipped. Outside a scrolled list every row is visible.
bool ui_row_visible(int32_t y, int32_t h) {
    const UiInput& in = ui_input;
    return !in.band || (y + h > in.band_top && y < in.band_bottom);
}

bool ui_mouse_over(int32_t x, int32_t y, int32_t w, int32_t h) {
    const UiInput& in = ui_input;
    return ui_mouse_may() && in.mouse_x >= x && in.mouse_x < x + w && in.mouse_y >= y && in.mouse_y < y + h;
}

// ---- Item tiles ----

int32_t ui_item_tile(int32_t x, int32_t y, int32_t size, int32_t kind, const char* badge, const char* label,
                     const char* tip_title, const char* tip_line, bool selected, bool dimmed) {
    int32_t h = size + ui_px(32);
    // Runs before the visibility return, so tiles scrolled out of the band still take part in
    // focus, which ui_scroll_list needs to follow the keyboard.
    bool focused = ui_hit(x, y, size, h);
    if (!ui_row_visible(y, h)) return 0;
    float fade = ui_fade;
    float alpha = selected ? 0.26f : 0.55f;
    if (focused) alpha += 0.22f;
    ui_theme_button(x, y, size, h, selected ? 3 : 1, alpha * fade);
    if (kind >= 0 && kind <= 64)
        ui_item_icon(kind, x + size / 10, y + size / 20, size - 2 * (size / 10), fade * (dimmed ? 0.4f : 1.0f));
    if (badge && *badge) {
        // Measured on the translated text, so the box grows with the language. It keeps ui_px(8)
        // of padding on the left and ui_px(6) on the right.
        int32_t c = text_width(ui_px(18), translate(badge));
        ui_theme_button(x + size - c - ui_px(20), y + size - ui_px(28), c + ui_px(14), ui_px(24), 13, 0.8f * fade);
        ui_text(x + size - ui_px(12) - c, y + size - ui_px(26), ui_px(18), badge, 12, fade);
    }
    ui_text_fit_centred(x + size / 2, y + size + ui_px(4), ui_px(17), size - ui_px(12), label ? label : "",
                        dimmed ? 5 : 4, fade, true);
    bool hovered = ui_mouse_over(x, y, size, h);
    // Missing tips are stored as empty strings, so they replace whatever an earlier tile left.
    if (hovered) {
        ui_input.tip_title = tip_title ? tip_title : "";
        ui_input.tip_line = tip_line ? tip_line : "";
    }
    return ui_activated(focused, hovered) ? 1 : 0;
}

// ---- Scrolled lists ----

int32_t ui_scroll_list(int32_t list, int32_t x, int32_t y, int32_t w, int32_t h, int32_t content_h) {
    ui_scroll_table_make();
    UiInput& in = ui_input;
    UiScroll& sc = ui_scroll;
    // An out-of-range number still clips and draws, but starts from offset 0 on each call because
    // nothing is stored for it.
    bool valid = list >= 0 && list < UI_SCROLL_LISTS;
    int32_t max = content_h - h;
    int32_t off = 0;
    int32_t len = 0;
    bool in_zone = false;
    if (max > 0) {
        off = valid ? sc.offsets[(size_t)list] : 0;
        if (in.wheel != 0 && ui_mouse_over(x, y, w, h)) off -= in.wheel * ui_px(40);
        // Follows the focus only on a keyboard step, so the wheel can leave the focused row
        // behind. With y 100, focus_top 70 and a margin of 8, the offset changes by -38 and the
        // row lands at 108.
        if (in.step_y != 0 && in.focus_h > 0) {
            if (in.focus_top < y) off += in.focus_top - y - ui_px(8);
            else if (in.focus_top + in.focus_h > y + h) off += in.focus_top + in.focus_h + ui_px(8) - (y + h);
        }
        off = clamp_i(off, 0, max);

        // The thumb takes the visible share of the track: h 400 with content 1600 gives 100. The
        // product is 64-bit to avoid overflow, and the minimum length is capped by h for very
        // short lists.
        int32_t shortest = ui_px(28), share = (int32_t)((int64_t)h * h / content_h);
        len = share > shortest ? share : shortest;
        if (len > h) len = h;
        in_zone = ui_mouse_may() && in.mouse_x >= x + w - ui_px(18) && in.mouse_x < x + w + ui_px(6) &&
                  in.mouse_y >= y && in.mouse_y < y + h;
        // Taking the click here keeps later rows from seeing it. A press on the thumb keeps its
        // grab point, while a press on the bare track centres the thumb on the mouse.
        if (in.click && in_zone && sc.drag == -1) {
            int32_t top = y + off * (h - len) / max;
            sc.drag = list;
            sc.grab = in.mouse_y >= top && in.mouse_y < top + len ? in.mouse_y - top : len / 2;
            in.click = false;
        }
        // The drag goes on while the button is held, even outside the bar's zone. With h 400, len
        // 100 and max 1200, a thumb top 100 below y gives offset 400; len < h prevents a division
        // by zero.
        if (sc.drag == list) {
            if (!in.down) sc.drag = -1;
            else if (len < h) off = clamp_i((in.mouse_y - y - sc.grab) * max / (h - len), 0, max);
        }
    } else if (sc.drag == list) {
        // Content that now fits ends the drag, since a leftover one would stop other lists from
        // starting theirs.
        sc.drag = -1;
    }
    if (valid) sc.offsets[(size_t)list] = off;

    in.band = true;
    in.band_top = y;
    in.band_bottom = y + h;
    overlay_run_close();
    overlay_scissor(x - ui_px(8), y, w + ui_px(16), h);

    if (max > 0) {
        int32_t bar = ui_px(6);
        ui_theme_button(x + w - bar, y, bar, h, 13, 0.5f * ui_fade);
        bool hot = sc.drag == list || in_zone;
        ui_theme_button(x + w - bar, y + off * (h - len) / max, bar, len, hot ? 3 : 2, ui_fade);
    }
    return off;
}

// Without this call, later rows would still be tested against the finished list's band.
void ui_scroll_end() {
    ui_input.band = false;
    overlay_run_close();
    overlay_scissor_off();
}

// The offset is not clamped here; the next ui_scroll_list does that, so a very large value scrolls
// to the end.
void ui_scroll_set(int32_t list, int32_t offset) {
    if (list < 0 || list >= UI_SCROLL_LISTS || ui_scroll.offsets.empty()) return;
    ui_scroll.offsets[(size_t)list] = offset;
}

// ---- Popups ----

void ui_popup_place(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t pw, int32_t ph, int32_t bx, int32_t bw) {
    UiInput& in = ui_input;
    in.popup_up = false;
    int32_t y;
    // Below the anchor is preferred. On a 720 high screen at scale 1, an anchor at 600 of height
    // 40 with a popup of 200 would reach 848, past 704, so it goes above, at 392.
    if (ui_screen_h() - ui_px(16) < ay + ah + ph + ui_px(8)) {
        y = ay - ph - ui_px(8);
        in.popup_up = true;
    } else {
        y = ay + ah + ui_px(8);
    }
    if (y < ui_px(10)) {
        y = ui_px(10);
        in.popup_up = false;
    }
    int32_t x = ax + aw / 2 - pw / 2;
    if (x + pw > bx + bw) x = bx + bw - pw;
    // Tested last, so a popup wider than the bounds keeps its left edge inside and overflows on
    // the right.
    if (x < bx) x = bx;
    in.popup_x = x;
    in.popup_y = y;
}

void ui_popup_begin(int32_t pw, int32_t ph) {
    UiInput& in = ui_input;
    in.popup_open = in.popup_inside = true;
    in.popup_rect[0] = in.popup_x;
    in.popup_rect[1] = in.popup_y;
    in.popup_rect[2] = pw;
    in.popup_rect[3] = ph;
    ui_theme_button(in.popup_x, in.popup_y, pw, ph, 13, 0.96f * ui_fade);
    int32_t line = ui_px(2);
    // The accent line lies on the bottom edge when the popup is above its anchor, otherwise on the
    // top edge.
    rect_pal(in.popup_x, in.popup_up ? in.popup_y + ph - line : in.popup_y, pw, line, 3, ui_fade);
}

void ui_popup_end() { ui_input.popup_inside = false; }

// The rectangle is kept, so ui_popup_contains still answers for the last popup begun.
void ui_popup_reset() {
    UiInput& in = ui_input;
    in.popup_was_open = in.popup_open = in.popup_inside = in.popup_outside = false;
}

bool ui_popup_clicked_outside() { return ui_input.popup_outside; }

bool ui_popup_contains(int32_t x, int32_t y) {
    const int32_t* r = ui_input.popup_rect;
    return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
}

// ---- Panels and footers ----

int32_t ui_modal_panel(int32_t w, int32_t h, int32_t icon, const char* title, const char* subtitle) {
    int32_t sw = ui_screen_w(), sh = ui_screen_h();
    overlay_rect(0, 0, sw, sh, 0.0f, 0.0f, 0.0f, 0.55f * ui_fade);
    int32_t px = sw / 2 - w / 2, py = sh / 2 - h / 2;
    ui_panel(px, py, w, h, ui_fade);
    return ui_panel_title(px + ui_px(36), py + ui_px(30), w - ui_px(72), icon, title, subtitle);
}

// The divider and the hint of a footer; returns the footer's top.
static int32_t footer_base(int32_t x, int32_t y, int32_t w, int32_t h, const char* hint, int32_t hint_w) {
    int32_t t = ui_footer_top(y, h);
    rect_pal(x + ui_px(36), t, w - ui_px(72), ui_px(2), 2, 0.45f * ui_fade);
    if (hint && *hint) ui_text_fit(x + ui_px(36), t + ui_px(27), ui_px(16), hint_w, hint, 5, ui_fade, false);
    return t;
}

int32_t ui_panel_footer(int32_t x, int32_t y, int32_t w, int32_t h, const char* hint, const char* label) {
    int32_t t = footer_base(x, y, w, h, hint, w - ui_px(220) - ui_px(72) - ui_px(24));
    return ui_button_primary(x + w - ui_px(220) - ui_px(36), t + ui_px(16), ui_px(220), ui_px(48), label, -1, true);
}

int32_t ui_panel_footer2(int32_t x, int32_t y, int32_t w, int32_t h, const char* hint, const char* left,
                         const char* right, bool right_enabled) {
    // Leaves room for both buttons, the margins, 12 between the buttons and 24 before them: a
    // width of 800 at scale 1 gives the hint 292.
    int32_t t = footer_base(x, y, w, h, hint, w - ui_px(72) - ui_px(36) - ui_px(220) - ui_px(180));
    int32_t lx = x + w - ui_px(36) - ui_px(12) - ui_px(220) - ui_px(180);
    int32_t l = ui_button(lx, t + ui_px(16), ui_px(180), ui_px(48), left, -1, true, false);
    int32_t r = ui_button_primary(x + w - ui_px(220) - ui_px(36), t + ui_px(16), ui_px(220), ui_px(48), right, -1,
                                  right_enabled);
    // Both buttons have already been called, so both are drawn whatever the result; the right one
    // wins if both report a press.
    return r ? 1 : l ? 2 : 0;
}

void ui_panel_faded(int32_t x, int32_t y, int32_t w, int32_t h) { ui_panel(x, y, w, h, ui_fade); }

void ui_dim(float a) { overlay_rect(0, 0, ui_screen_w(), ui_screen_h(), 0.0f, 0.0f, 0.0f, a * ui_fade); }

void ui_caption_centred(int32_t y, const char* text, int32_t size) {
    int32_t cx = ui_screen_w() / 2;
    // Translated once, so the measured width belongs to the very text that is drawn.
    const char* t = translate(text);
    int32_t x = cx - text_width(size, t) / 2;
    text_draw(x + ui_px(3), y + ui_px(3), size, t, 0.0f, 0.0f, 0.0f, 0.6f * ui_fade);
    text_draw(x, y, size, t, ui_palette_r(12), ui_palette_g(12), ui_palette_b(12), ui_fade);
}

void ui_text_centred_dim(int32_t x, int32_t y, const char* text) { ui_text_centred(x, y, ui_px(19), text, 5, 1.0f); }

// ---- Layout ----

int32_t ui_tile_height(int32_t size) { return size + ui_px(32); }

// Rounds up: 7 items in 4 columns take 2 rows. An empty grid still takes one row, and each row
// includes the gap below it.
int32_t ui_grid_height(int32_t count, int32_t size, int32_t columns) {
    int32_t rows = columns > 0 ? (count + columns - 1) / columns : 1;
    if (rows < 1) rows = 1;
    return rows * (size + ui_px(32) + ui_px(12));
}

int32_t ui_grid_x(int32_t x, int32_t size, int32_t i, int32_t columns) {
    return columns > 0 ? x + (i % columns) * (size + ui_px(12)) : x;
}

// Uses the same row pitch as ui_grid_height: item 5 of 4 columns sits in row 1, and ui_grid_x puts
// it in column 1.
int32_t ui_grid_y(int32_t y, int32_t size, int32_t i, int32_t columns) {
    return columns > 0 ? y + (i / columns) * (size + ui_px(32) + ui_px(12)) : y;
}

int32_t ui_fit_width(int32_t w) {
    int32_t room = ui_screen_w() - ui_px(48);
    return w < room ? w : room;
}

int32_t ui_fit_height(int32_t h) {
    int32_t room = ui_screen_h() - ui_px(48);
    return h < room ? h : room;
}

int32_t ui_footer_top(int32_t y, int32_t h) { return y + h - ui_px(84); }
