// The 2D kit's widget tree: properties, measuring, placing, drawing and keyboard focus.
#include "runtime/kit/widget.h"

#include <cstdio>
#include <cstring>

#include "runtime/kit/events.h"
#include "runtime/kit/gfx2d.h"
#include "runtime/kit/image.h"
#include "runtime/kit/ttf.h"

// Keeps a tree of up to 256 widgets in parallel arrays indexed by widget number, with parents
// linked through a property rather than pointers. Callers reset to a count, fill in properties and
// text, then choose a root, which builds the focus list from what is set at that moment. Drawing
// and key handling each redo the layout first: sizes are measured from the highest number down,
// then positions are placed from the root outwards. This relies on children having higher numbers
// than their parents. Key handling moves the focus or marks a widget activated, and drawing
// highlights the focused button.
static const int32_t UI_MAX = 256, UI_PROPS = 21;

static bool ui_ready = false;
static int32_t ui_count = 0;
static int32_t ui_prop[UI_MAX][UI_PROPS];
// Computed box in screen pixels: measuring writes the size, placing writes the position and may
// enlarge the size of growing children.
static int32_t ui_cx[UI_MAX], ui_cy[UI_MAX], ui_cw[UI_MAX], ui_ch[UI_MAX];
static int32_t ui_act[UI_MAX];
// Nonzero once text was copied into ui_buf; the copy then wins over ui_ref until the next reset.
static int32_t ui_own[UI_MAX];
static char ui_buf[UI_MAX][96];
// Borrowed pointer, not a copy, so the caller's string must outlive its use here.
static const char* ui_ref[UI_MAX];
static int32_t ui_root_w = -1, ui_focus = -1;
// Focusable widgets in ascending number order, which is also the order the focus moves in; valid
// up to ui_flist_n.
static int32_t ui_flist[UI_MAX];
static int32_t ui_flist_n = 0;

// Indexed by property number, so its order must match the UI_ constants. For colours, alignment
// and image slots -1 means unset.
static const int32_t prop_reset[UI_PROPS] = {0, -1, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, 0, -1, 8, 6, 0, 1, -1, -1};

static void widget_reset(int32_t w) {
    memcpy(ui_prop[w], prop_reset, sizeof prop_reset);
    ui_cx[w] = ui_cy[w] = ui_cw[w] = ui_ch[w] = 0;
    ui_act[w] = 0;
    ui_own[w] = 0;
    ui_buf[w][0] = 0;
    ui_ref[w] = nullptr;
}

static void ui_ensure() {
    if (ui_ready) return;
    for (int32_t w = 0; w < UI_MAX; ++w) widget_reset(w);
    ui_ready = true;
}

void gfx2d_ui_init() { ui_ensure(); }

static bool live(int32_t w) { return w >= 0 && w < ui_count; }

void gfx2d_ui_reset(int32_t count) {
    ui_ensure();
    ui_count = count < 0 ? 0 : (count > UI_MAX ? UI_MAX : count);
    // Clears all slots, not just the first count, so nothing from a larger earlier tree shows up
    // when the count grows again.
    for (int32_t w = 0; w < UI_MAX; ++w) widget_reset(w);
}

void gfx2d_ui_set(int32_t w, int32_t prop, int32_t value) {
    ui_ensure();
    // Checks against the table size rather than ui_count, so properties can be written for slots
    // beyond the current count.
    if (w < 0 || w >= UI_MAX || prop < 0 || prop >= UI_PROPS) return;
    ui_prop[w][prop] = value;
}

int32_t gfx2d_ui_get(int32_t w, int32_t prop) {
    ui_ensure();
    if (w < 0 || w >= UI_MAX || prop < 0 || prop >= UI_PROPS) return 0;
    return ui_prop[w][prop];
}

void gfx2d_ui_text(int32_t w, const char* text) {
    ui_ensure();
    if (!live(w)) return;
    // Text over 95 bytes is cut to leave room for the terminator; null becomes an empty string
    // that still counts as owned.
    size_t n = text ? strnlen(text, 95) : 0;
    memcpy(ui_buf[w], text ? text : "", n);
    ui_buf[w][n] = 0;
    ui_own[w] = 1;
}

void gfx2d_ui_number(int32_t w, int32_t n) {
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    snprintf(text, sizeof text, "%d", n);
    gfx2d_ui_text(w, text);
}

void gfx2d_ui_text_ref(int32_t w, const char* text) {
    ui_ensure();
    if (w < 0 || w >= UI_MAX) return;
    ui_ref[w] = text;
}

const char* gfx2d_ui_text_of(int32_t w) {
    ui_ensure();
    if (w < 0 || w >= UI_MAX) return "";
    if (!ui_own[w] && ui_ref[w]) return ui_ref[w];
    return ui_buf[w];
}

void gfx2d_ui_show(int32_t w, int32_t value) {
    ui_ensure();
    // Only the value 1 counts as visible in measuring, placing, drawing and focus; any other value
    // hides the widget.
    if (live(w)) ui_prop[w][UI_VISIBLE] = value;
}

int32_t gfx2d_ui_is_within(int32_t w, int32_t ancestor) {
    ui_ensure();
    // A parent chain is at most UI_MAX long; a caller's cycle ends the walk.
    for (int32_t steps = 0; w >= 0 && w < UI_MAX && steps <= UI_MAX; ++steps) {
        // Tested before stepping up, so a widget counts as within itself and a focusable root can
        // enter the focus list.
        if (w == ancestor) return 1;
        w = ui_prop[w][UI_PARENT];
    }
    return 0;
}

int32_t gfx2d_ui_focus_list() {
    ui_ensure();
    ui_flist_n = 0;
    if (ui_root_w < 0) return 0;
    for (int32_t w = 0; w < ui_count; ++w)
        if (ui_prop[w][UI_FOCUSABLE] == 1 && ui_prop[w][UI_VISIBLE] == 1 && gfx2d_ui_is_within(w, ui_root_w))
            ui_flist[ui_flist_n++] = w;
    return ui_flist_n;
}

int32_t gfx2d_ui_focus_entry(int32_t i) { return i >= 0 && i < ui_flist_n ? ui_flist[i] : -1; }

void gfx2d_ui_root(int32_t w) {
    ui_ensure();
    ui_root_w = w;
    // Focus starts on the lowest-numbered eligible widget, or -1 when there is none.
    ui_focus = gfx2d_ui_focus_list() > 0 ? ui_flist[0] : -1;
}

void gfx2d_ui_root_clear() {
    ui_root_w = -1;
    ui_focus = -1;
}

void gfx2d_ui_focus_set(int32_t w) {
    // Accepts a widget that cannot take focus; the next key press replaces it with the first list
    // entry if it is not in the list.
    if (live(w)) ui_focus = w;
}

int32_t gfx2d_ui_focused() { return ui_focus; }

int32_t gfx2d_ui_activated(int32_t w) { return live(w) && ui_act[w]; }

// The child's own alignment wins; -1 takes the parent's. Only one level is consulted, so a parent
// that is itself unset gives 0, the start edge.
int32_t gfx2d_ui_align_of(int32_t child, int32_t parent) {
    ui_ensure();
    int32_t a = child >= 0 && child < UI_MAX ? ui_prop[child][UI_ALIGN] : -1;
    if (a >= 0) return a;
    int32_t pa = parent >= 0 && parent < UI_MAX ? ui_prop[parent][UI_ALIGN] : -1;
    return pa > 0 ? pa : 0;
}

int32_t gfx2d_ui_is_box(int32_t kind) { return kind < 3; }
int32_t gfx2d_ui_is_vertical(int32_t kind) { return kind != 2; }

uint32_t gfx2d_lighten(uint32_t colour) {
    uint32_t out = 0;
    for (int32_t sh = 0; sh <= 16; sh += 8) {
        // Moves each channel 40% of the way to 255, so it cannot overflow into its neighbour: 0x2A
        // (42) gains 213 * 4 / 10 = 85 and becomes 127. Bits above the low 24 are dropped.
        uint32_t c = (colour >> sh) & 255;
        out |= (c + ((255 - c) * 4) / 10) << sh;
    }
    return out;
}

static int32_t bitmap_scale(int32_t size) { return size / 8 > 1 ? size / 8 : 1; }

static bool font_valid(int32_t slot) { return slot >= 0 && slot < gfx2d_font_count(); }

static void text_size(int32_t w, int32_t* tw, int32_t* th) {
    const char* text = gfx2d_ui_text_of(w);
    int32_t font = ui_prop[w][UI_FONT], size = ui_prop[w][UI_TEXT_SIZE];
    if (font_valid(font)) {
        *tw = gfx2d_font_width(font, text, size);
        *th = gfx2d_font_line_height(font, size);
    } else {
        // Bitmap glyphs take 6 by 7 pixels per scale step: "OK" at size 20 has scale 2 and
        // measures 24 by 14.
        int32_t s = bitmap_scale(size);
        *tw = (int32_t)strlen(text) * s * 6;
        *th = s * 7;
    }
}

void gfx2d_ui_measure() {
    ui_ensure();
    // Runs backwards so that children's sizes are final before their parent adds them up.
    for (int32_t w = ui_count - 1; w >= 0; --w) {
        const int32_t* p = ui_prop[w];
        int32_t mw = 0, mh = 0;
        if (p[UI_VISIBLE] != 1) {
            // A zero size replaces whatever an earlier layout left behind while the widget was
            // visible.
            ui_cw[w] = 0;
            ui_ch[w] = 0;
            continue;
        }
        switch (p[UI_KIND]) {
        case UI_LABEL:
        case UI_BUTTON: {
            int32_t tw, th;
            text_size(w, &tw, &th);
            mw = tw + 2 * p[UI_PADDING];
            mh = th + 2 * p[UI_PADDING];
            if (p[UI_KIND] == UI_BUTTON) {
                // Extra room for the button frame: 12 by 7 text with padding 4 gives a 20 by 15
                // label but a 30 by 21 button.
                mw += 10;
                mh += 6;
            }
            break;
        }
        case UI_SPACER:
            mw = p[UI_FIXED_W];
            mh = p[UI_FIXED_H];
            break;
        case UI_IMAGE:
            mw = gfx2d_image_width(p[UI_IMAGE_SLOT]);
            mh = gfx2d_image_height(p[UI_IMAGE_SLOT]);
            break;
        default: {
            bool vertical = gfx2d_ui_is_vertical(p[UI_KIND]);
            int32_t n = 0, sum = 0, cross = 0;
            for (int32_t c = w + 1; c < ui_count; ++c) {
                if (ui_prop[c][UI_PARENT] != w || ui_prop[c][UI_VISIBLE] != 1) continue;
                n += 1;
                sum += vertical ? ui_ch[c] : ui_cw[c];
                int32_t cr = vertical ? ui_cw[c] : ui_ch[c];
                if (cr > cross) cross = cr;
            }
            // Spacing goes only between children: two of height 21 with spacing 6 and padding 8
            // make a vertical box 42 + 6 + 16 = 64 high.
            if (n >= 2) sum += (n - 1) * p[UI_SPACING];
            mw = (vertical ? cross : sum) + 2 * p[UI_PADDING];
            mh = (vertical ? sum : cross) + 2 * p[UI_PADDING];
            break;
        }
        }
        // A fixed size replaces the whole measured size, padding included; 0 keeps the measured
        // one.
        if (p[UI_FIXED_W]) mw = p[UI_FIXED_W];
        if (p[UI_FIXED_H]) mh = p[UI_FIXED_H];
        ui_cw[w] = mw;
        ui_ch[w] = mh;
    }
}

// Needs the sizes from gfx2d_ui_measure. A first pass over the visible children finds the space
// left over, a second hands it out and places each child recursively.
void gfx2d_ui_place(int32_t w, int32_t x, int32_t y) {
    ui_ensure();
    if (w < 0 || w >= ui_count) return;
    ui_cx[w] = x;
    ui_cy[w] = y;
    const int32_t* p = ui_prop[w];
    if (p[UI_KIND] > 2) return;
    bool vertical = gfx2d_ui_is_vertical(p[UI_KIND]);
    int32_t pad = p[UI_PADDING], gap = p[UI_SPACING];
    int32_t ix = x + pad, iy = y + pad, iw = ui_cw[w] - 2 * pad, ih = ui_ch[w] - 2 * pad;
    int32_t inner_main = vertical ? ih : iw, inner_cross = vertical ? iw : ih;
    int32_t n = 0, sum = 0, grow = 0;
    // Children always have higher numbers than their parent, which also keeps a bad tree finite.
    for (int32_t c = w + 1; c < ui_count; ++c) {
        if (ui_prop[c][UI_PARENT] != w || ui_prop[c][UI_VISIBLE] != 1) continue;
        n += 1;
        sum += vertical ? ui_ch[c] : ui_cw[c];
        grow += ui_prop[c][UI_GROW];
    }
    int32_t free_px = inner_main - (n >= 2 ? (n - 1) * gap : 0) - sum;
    // Children that do not fit are not shrunk; they keep their size and run past the box.
    if (free_px < 0) free_px = 0;
    int32_t run = vertical ? iy : ix;
    for (int32_t c = w + 1; c < ui_count; ++c) {
        if (ui_prop[c][UI_PARENT] != w || ui_prop[c][UI_VISIBLE] != 1) continue;
        if (ui_prop[c][UI_GROW] && grow > 0) {
            // Integer division leaves any remainder unused at the end: 10 free pixels among three
            // children with grow 1 give 3 each. Growth is applied before the recursive call so a
            // nested box lays out its own children in the enlarged size.
            int32_t extra = free_px / grow;
            if (vertical)
                ui_ch[c] += extra;
            else
                ui_cw[c] += extra;
        }
        int32_t a = gfx2d_ui_align_of(c, w);
        int32_t cross_size = vertical ? ui_cw[c] : ui_ch[c];
        int32_t cross_start = vertical ? ix : iy;
        // With 100 pixels across and a 40 pixel child, alignment 1 offsets it by 30, 2 by 60 and
        // anything else by 0.
        int32_t cross = a == 1 ? cross_start + (inner_cross - cross_size) / 2
                        : a == 2 ? cross_start + inner_cross - cross_size
                                 : cross_start;
        if (vertical)
            gfx2d_ui_place(c, cross, run);
        else
            gfx2d_ui_place(c, run, cross);
        run += (vertical ? ui_ch[c] : ui_cw[c]) + gap;
    }
}

void gfx2d_ui_layout() {
    ui_ensure();
    if (ui_root_w < 0 || ui_root_w >= ui_count) return;
    gfx2d_ui_measure();
    const int32_t* p = ui_prop[ui_root_w];
    // The stored position is used only when this flag is 1; otherwise the root is centred on the
    // screen, so a 100 wide root on a 320 wide screen starts at x 110.
    if (p[UI_POSITIONED] == 1)
        gfx2d_ui_place(ui_root_w, p[UI_X], p[UI_Y]);
    else
        gfx2d_ui_place(ui_root_w, (gfx2d_width() - ui_cw[ui_root_w]) / 2, (gfx2d_height() - ui_ch[ui_root_w]) / 2);
}

static void draw_text(int32_t w, int32_t tx, int32_t ty, uint32_t colour) {
    int32_t font = ui_prop[w][UI_FONT], size = ui_prop[w][UI_TEXT_SIZE];
    if (font_valid(font))
        gfx2d_font_draw(font, tx, ty, gfx2d_ui_text_of(w), colour, size);
    else
        gfx2d_print(tx, ty, gfx2d_ui_text_of(w), colour, bitmap_scale(size));
}

void gfx2d_ui_draw_node(int32_t w) {
    ui_ensure();
    if (w < 0 || w >= ui_count) return;
    const int32_t* p = ui_prop[w];
    // Returns before the children are visited, so hiding a widget hides its whole subtree.
    if (p[UI_VISIBLE] != 1) return;
    int32_t x = ui_cx[w], y = ui_cy[w], bw = ui_cw[w], bh = ui_ch[w];
    switch (p[UI_KIND]) {
    case UI_PANEL:
        if (p[UI_NINE_IMAGE] >= 0 && p[UI_NINE_IMAGE] < gfx2d_image_count()) {
            gfx2d_image_draw_nine(p[UI_NINE_IMAGE], x, y, bw, bh, p[UI_NINE_BORDER]);
        } else {
            if (p[UI_BG] != -1) gfx2d_rectfill(x, y, bw, bh, (uint32_t)p[UI_BG]);
            if (p[UI_BORDER] != -1) gfx2d_rect(x, y, bw, bh, (uint32_t)p[UI_BORDER]);
        }
        break;
    case UI_LABEL: {
        int32_t tw, th;
        text_size(w, &tw, &th);
        uint32_t colour = p[UI_FG] == -1 ? 0xFFFFFFu : (uint32_t)p[UI_FG];
        // Uses the label's own alignment, not the inherited one: the parent's setting moves the
        // box, this one moves the text inside it.
        int32_t a = p[UI_ALIGN];
        int32_t tx = a == 2 ? x + bw - tw - p[UI_PADDING] : a == 1 ? x + (bw - tw) / 2 : x + p[UI_PADDING];
        draw_text(w, tx, y + p[UI_PADDING], colour);
        break;
    }
    case UI_BUTTON: {
        bool focused = w == ui_focus;
        if (p[UI_NINE_IMAGE] >= 0 && p[UI_NINE_IMAGE] < gfx2d_image_count()) {
            gfx2d_image_draw_nine(p[UI_NINE_IMAGE], x, y, bw, bh, p[UI_NINE_BORDER]);
        } else {
            uint32_t bg = p[UI_BG] == -1 ? 0x2A2A3Au : (uint32_t)p[UI_BG];
            gfx2d_rectfill(x, y, bw, bh, focused ? gfx2d_lighten(bg) : bg);
        }
        // The focus colour overrides the widget's own border and is drawn over a nine-slice image
        // too, so focus shows on either kind of button.
        gfx2d_rect(x, y, bw, bh, focused ? 0xFFFF00u : p[UI_BORDER] == -1 ? 0x555577u : (uint32_t)p[UI_BORDER]);
        int32_t tw, th;
        text_size(w, &tw, &th);
        draw_text(w, x + (bw - tw) / 2, y + (bh - th) / 2, p[UI_FG] == -1 ? 0xFFFFFFu : (uint32_t)p[UI_FG]);
        break;
    }
    case UI_IMAGE:
        if (p[UI_IMAGE_SLOT] >= 0) gfx2d_image_draw_scaled(p[UI_IMAGE_SLOT], x, y, bw, bh);
        break;
    default:
        break;
    }
    // Children are drawn after their parent and in number order, so later siblings cover earlier
    // ones.
    for (int32_t c = w + 1; c < ui_count; ++c)
        if (ui_prop[c][UI_PARENT] == w) gfx2d_ui_draw_node(c);
}

void gfx2d_ui_draw() {
    ui_ensure();
    gfx2d_ui_layout();
    if (ui_root_w >= 0) gfx2d_ui_draw_node(ui_root_w);
}

void gfx2d_ui_key(int32_t k) {
    ui_ensure();
    // Activation lasts until the next call, whatever the key, so callers must query
    // gfx2d_ui_activated before passing another key.
    for (int32_t w = 0; w < UI_MAX; ++w) ui_act[w] = 0;
    if (ui_root_w < 0) return;
    gfx2d_ui_layout();
    if (gfx2d_ui_focus_list() == 0) {
        ui_focus = -1;
        return;
    }
    int32_t at = -1;
    for (int32_t i = 0; i < ui_flist_n; ++i)
        if (ui_flist[i] == ui_focus) at = i;
    // Focus may have been hidden or removed since the last key. It falls back to the first entry
    // and the same key still acts from there.
    if (at < 0) {
        at = 0;
        ui_focus = ui_flist[0];
    }
    // Line feed, carriage return or space activates; 's' (115) moves to the next widget and 'w'
    // (119) to the previous.
    if (k == 10 || k == 13 || k == 32) {
        ui_act[ui_focus] = 1;
        event_notify(ui_focus);
    } else if (k == 115) {
        ui_focus = ui_flist[(at + 1) % ui_flist_n];
    } else if (k == 119) {
        // Adding the count before subtracting 1 keeps the index from going negative: from entry 0
        // of 3, (0 + 3 - 1) % 3 wraps to 2.
        ui_focus = ui_flist[(at + ui_flist_n - 1) % ui_flist_n];
    }
}

UiBox gfx2d_ui_box(int32_t w) {
    ui_ensure();
    if (w < 0 || w >= UI_MAX) return UiBox{0, 0, 0, 0};
    // Reflects the last layout, so property changes made since then do not show in it.
    return UiBox{ui_cx[w], ui_cy[w], ui_cw[w], ui_ch[w]};
}
