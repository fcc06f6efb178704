/*
 * Runs a ring menu over the pack's contents, from opening to choice. radial_update takes the input
 * each frame, moves between pages and categories, turns the pointer offset into a slot and hands
 * the result to radial_choose; radial_draw shows the same state. Everything meets in radial_state,
 * whose entries and n belong to whichever category was built last. Code that builds another
 * category must therefore build the current one again before anyone indexes the list, and
 * current_refresh does so at the start of each update and draw of an open wheel.
 */
#include "game/items/radial.h"

#include <cmath>
#include <cstring>
#include <string>

#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/items/hand_tools.h"
#include "game/life/valley.h"
#include "game/trip/dev_scenarios.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// The values are positional and follow the field order of RadialState, so a field added there
// shifts them. The -1 is the slot: nothing is highlighted.
RadialState radial_state = {0, 0, 0, 0, -1, 0.0f, 0.0f, 0.0f, 0.0f, -100, {}, 0};

static const float PI = 3.14159265358979f;
// These two join the Tools category although the hand tool test does not have to accept them;
// radial_choose then sends a kind that is no hand tool to item_use instead of hold_item.
static const int KIND_BATTERY = 16, KIND_DOWN_JACKET = 19;

// A ride leaves just categories 0 and 1. A category of 2 or 3 kept from walking is then out of
// range, and current_refresh and radial_open put it back to 0.
int radial_category_count() { return ride_mode != 0 ? 2 : 4; }

const char* radial_category_name(int category) {
    switch (category) {
    case 1: return "Eat & drink";
    case 2: return "Lures & traps";
    case 3: return "Camp";
    default: return "Tools";
    }
}

int radial_category_icon(int category) {
    switch (category) {
    case 1: return ui_icon_index("food");
    case 2: return ui_icon_index("trap");
    case 3: return ui_icon_index("tent");
    default: return ui_icon_index("axe");
    }
}

void radial_add(int kind, int mode) {
    RadialState& w = radial_state;
    // A build adds a kind at most once, so ITEM_KINDS slots are enough for it; further entries
    // would be dropped silently.
    if (w.n >= RADIAL_MAX) return;
    w.entries[w.n++] = RadialEntry{kind, mode};
}

// Sorts by the wording of item_action_verb, so a verb reworded there must be changed in this list
// too, or its items vanish from category 1.
static bool eat_or_drink(int kind) {
    static const char* const verbs[5] = {"Eat", "Eat raw", "Drink", "Cook at fire", "Brew at fire"};
    const char* v = item_action_verb(kind);
    for (const char* t : verbs)
        if (v && std::strcmp(v, t) == 0) return true;
    return false;
}

void radial_build(int category) {
    // The list is filled in kind order from what the pack holds now. It has to be built again
    // after the pack changes, since entries keep no counts.
    radial_state.n = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) {
        if (pack_counts[k] <= 0) continue;
        switch (category) {
        case 1:
            if (eat_or_drink(k)) radial_add(k, 0);
            break;
        case 2:
            // Mode 1 makes the choice leave the item as feed, so a kind can be used from one
            // category and laid out from this one.
            if (k == 1 || k == 2 || k == 3) radial_add(k, 1);
            if (k == 8 || k == 9 || k == 10 || k == 20 || k == 64) radial_add(k, 0);
            break;
        case 3:
            if (k == 23 || k == 24 || (k >= 42 && k <= 46) || k == 59) radial_add(k, 0);
            break;
        default:
            if (is_hand_tool(k) || k == KIND_BATTERY || k == KIND_DOWN_JACKET) radial_add(k, 0);
            break;
        }
    }
}

int radial_category_size(int category) {
    // The count needs the shared list, so the wanted category overwrites it for a moment and the
    // second build restores the current one.
    radial_build(category);
    const int n = radial_state.n;
    radial_build(radial_state.category);
    return n;
}

const char* radial_action_label(int kind, int mode) {
    // Tested before the held check, because a feed entry is left on the ground whatever the hand
    // holds.
    if (mode == 1) return "Leave as feed";
    if (kind >= 0 && kind == held_item.kind) return "in your hand";
    const char* v = item_action_verb(kind);
    return v && *v ? v : "Use";
}

// An empty list still has one page: 0 to 12 entries give 1, 13 give 2, 25 give 3.
int radial_pages(int n) { return n <= 12 ? 1 : (n + 11) / 12; }

int radial_per_page(int n) {
    const int pages = radial_pages(n);
    if (pages <= 1) return n < 0 ? 0 : n;
    // Spreads the entries evenly instead of filling 12 at a time: 13 entries make pages of 7 and
    // 6, and 25 make 9, 9 and 7.
    return (n + pages - 1) / pages;
}

int radial_page_start(int n, int page) { return page * radial_per_page(n); }

int radial_page_count(int n, int page) {
    if (page < 0) return 0;
    // With 25 entries, page 2 starts at 18 and has 7 left; page 3 would have -2 left and counts as
    // 0.
    const int per = radial_per_page(n), left = n - page * per;
    return left < 0 ? 0 : left < per ? left : per;
}

// The current category built again, its page kept inside its pages.
static void current_refresh() {
    // The pack or the ride can change between frames, so category, list and page are corrected in
    // that order, each depending on the one before.
    RadialState& w = radial_state;
    if (w.category < 0 || w.category >= radial_category_count()) w.category = 0;
    radial_build(w.category);
    const int pages = radial_pages(w.n);
    if (w.page >= pages) w.page = pages - 1;
    if (w.page < 0) w.page = 0;
}

void radial_page_step(int delta) {
    RadialState& w = radial_state;
    current_refresh();
    const int count = radial_category_count();
    w.page += delta;
    // Stepping past the last page enters the next category at its first page; stepping back from
    // page 0 enters the previous one at its last page.
    if (w.page >= radial_pages(w.n)) {
        w.category = (w.category + 1) % count;
        w.page = 0;
        radial_build(w.category);
    } else if (w.page < 0) {
        // Adding count keeps the remainder from going negative: from category 0 of 4, (0 - 1 + 4)
        // % 4 is 3.
        w.category = (w.category - 1 + count) % count;
        // The new category must be built first, as its last page is worked out from w.n.
        radial_build(w.category);
        w.page = radial_pages(w.n) - 1;
    }
    w.slot = -1;
    sound_click();
}

void radial_category_set(int category) {
    RadialState& w = radial_state;
    // Choosing the current category again does nothing, so its page is kept and no click sounds.
    if (category == w.category || category < 0 || category >= radial_category_count()) return;
    w.category = category;
    w.page = 0;
    w.slot = -1;
    radial_build(category);
    sound_click();
}

void radial_open() {
    RadialState& w = radial_state;
    w.open = 1;
    w.fade = 0.0f;
    w.time_open = 0.0f;
    if (w.category < 0 || w.category >= radial_category_count()) w.category = 0;
    w.px = w.py = 0.0f;
    w.slot = -1;
    w.page = 0;
    w.last_frame = frame_count;
    radial_build(w.category);
    // Opens Tools on the page that shows the held tool: with 13 entries and 7 to a page, entry 8
    // is on page 1.
    if (w.category == 0 && held_item.kind >= 0) {
        const int per = radial_per_page(w.n);
        for (int i = 0; i < w.n && per > 0; ++i)
            if (w.entries[i].kind == held_item.kind) w.page = i / per;
    }
}

int radial_slot_at(float dx, float dy, int n) {
    if (n <= 0) return -1;
    // Within 38 units of the centre nothing is pointed at (38 squared is 1444).
    if (dx * dx + dy * dy < 1444.0f) return -1;
    // With y down, these arguments measure the angle clockwise from straight up, the way
    // radial_draw lays out the ring.
    float a = std::atan2(dx, -dy);
    if (a < 0.0f) a += 2.0f * PI;
    const float w = 2.0f * PI / (float)n;
    // Half a slot is added so that slot 0 is centred on the top. With 4 slots, pointing right
    // gives 1.5 and so slot 1; just left of the top gives a little under 4.5, which the next line
    // wraps to 0.
    int slot = (int)std::floor((a + w / 2.0f) / w);
    if (slot >= n) slot = 0;
    return slot < 0 ? 0 : slot;
}

void radial_choose(int n) {
    RadialState& w = radial_state;
    if (n > w.n) n = w.n;
    if (w.slot < 0) {
        // Releasing at the centre puts the held tool away, but only from Tools and after more than
        // 0.3 of open time, so a short tap on the wheel key changes nothing.
        if (w.category != 0 || held_item.kind < 0 || !(w.time_open > 0.3f)) return;
        hold_item(held_item.kind);
        sound_click();
        return;
    }
    if (w.slot >= radial_page_count(n, w.page)) return;
    // Slots count from the start of the page: slot 2 on page 1 of 13 entries is entry 2 + 7 = 9.
    const int i = w.slot + w.page * radial_per_page(n);
    if (i < 0 || i >= n) return;
    // A copy, so the entry stays the same even if the calls below lead to the list being rebuilt.
    const RadialEntry e = w.entries[i];
    if (e.mode == 1) {
        item_leave_as_feed(e.kind);
    } else if (w.category != 0 || !is_hand_tool(e.kind)) {
        item_use(e.kind);
    } else {
        // The held tool's own slot is left alone, because hold_item with the kind already in hand
        // is the call used above to put it away.
        if (e.kind == held_item.kind) return;
        hold_item(e.kind);
    }
    sound_click();
}

// The developer's forced wheel: the slot and the category come unchecked from the environment.
static void radial_forced() {
    RadialState& w = radial_state;
    w.open = 1;
    w.last_frame = frame_count;
    if (dev_switch_set("R3D_RADIAL_CAT")) w.category = dev_switch_int_value(dev_switch_value("R3D_RADIAL_CAT"));
    w.fade = 1.0f;
    w.time_open = 1.0f;
    // Brings the category from the environment into range and builds its list, which the slot
    // check below relies on.
    current_refresh();
    const int slot = dev_switch_int_value(dev_switch_value("R3D_RADIAL"));
    w.slot = slot >= 0 && slot < radial_page_count(w.n, w.page) ? slot : -1;
}

void radial_update(float dt) {
    RadialState& w = radial_state;
    if (dev_switch_set("R3D_RADIAL")) {
        radial_forced();
        return;
    }
    // A gap of more than two frames means updates stopped while the wheel was open, so it closes
    // without choosing. The test must come before last_frame is overwritten: last seen at 100, it
    // survives at 102 and closes at 103.
    if (w.open && frame_count - w.last_frame > 2) w.open = 0;
    w.last_frame = frame_count;
    const bool held = action_down(ACT_TOOL_WHEEL) || pad_button(0, PAD_LSHOULDER);
    if (!w.open) {
        if (!held)
            w.latched = 0;
        else if (!w.latched && (ride_mode == 0 || ride_mode == 3))
            radial_open();
        return;
    }
    current_refresh();
    // At most one page step is taken each frame, and later tests override earlier ones: left beats
    // right on the keyboard, and the pad beats both.
    int step = 0;
    const int wheel = mouse_wheel();
    if (wheel > 0) step = -1;
    if (wheel < 0) step = 1;
    const bool left = key_code_pressed(KEY_LEFT), right = key_code_pressed(KEY_RIGHT);
    if (right) step = 1;
    if (left) step = -1;
    // Keys 1 to 4 match the digits on the tabs; 3 and 4 do nothing while only two categories
    // exist.
    for (int d = 0; d < 4; ++d)
        if (key_code_pressed('1' + d) && d < radial_category_count() && d != w.category) radial_category_set(d);
    if (pad_menu_pressed(PAD_LEFT)) step = -1;
    if (pad_menu_pressed(PAD_RSHOULDER) || pad_menu_pressed(PAD_RIGHT)) step = 1;
    const int count = radial_category_count();
    if (pad_menu_pressed(PAD_DOWN) || pad_menu_pressed(PAD_UP)) {
        // Adding count - 1 steps back by one without a negative remainder; down wins if both are
        // pressed.
        w.category = (w.category + (pad_menu_pressed(PAD_DOWN) ? 1 : count - 1)) % count;
        w.page = 0;
        w.slot = -1;
        radial_build(w.category);
        sound_click();
    }
    if (step != 0) radial_page_step(step);

    // Mouse movement adds up, while a stick pushed beyond about 0.35 of full replaces the offset.
    // A released stick leaves the last offset in place, so the highlight holds until the choice is
    // made.
    w.px += (float)mouse_dx();
    w.py += (float)mouse_dy();
    const PadState& pad = input_state.pads[0];
    if (pad.connected) {
        const float sx = (float)pad.axes[0] / 65536.0f, sy = (float)pad.axes[1] / 65536.0f;
        if (sx * sx + sy * sy > 0.12f) {
            w.px = sx * RADIAL_REACH;
            w.py = sy * RADIAL_REACH;
        }
    }
    const float len = std::sqrt(w.px * w.px + w.py * w.py);
    // Pulls the pointer back to the rim in the same direction. Without it, a long mouse sweep
    // would have to be undone before the highlight could move across.
    if (len > RADIAL_REACH) {
        w.px *= RADIAL_REACH / len;
        w.py *= RADIAL_REACH / len;
    }
    // Worked out after every page and category change, so the slot belongs to the page now shown.
    w.slot = radial_slot_at(w.px, w.py, radial_page_count(w.n, w.page));
    w.fade = w.fade + 9.0f * dt < 1.0f ? w.fade + 9.0f * dt : 1.0f;
    w.time_open += dt;
    if (ui_input.click) {
        radial_choose(w.n);
        w.open = 0;
        // The wheel key is usually still down after a click, and without the latch the next update
        // would open the wheel again.
        w.latched = 1;
    } else if (!held) {
        radial_choose(w.n);
        w.open = 0;
    }
}

static void pal_rgb(int pal, float* c) {
    c[0] = ui_palette_r(pal);
    c[1] = ui_palette_g(pal);
    c[2] = ui_palette_b(pal);
}

static void disc_pal(float x, float y, float r, int segments, int pal, float a) {
    float c[3];
    pal_rgb(pal, c);
    overlay_disc(x, y, r, segments, c[0], c[1], c[2], a);
}

static void centre_text(int cx, int cy, float s, float inner, float a) {
    const RadialState& w = radial_state;
    // The slot is checked against the page again, since the pack may have shrunk after the last
    // update.
    const int m = radial_page_count(w.n, w.page);
    const int title_y = cy - (int)(14.0f * s), line_y = cy + (int)(16.0f * s);
    const int title_w = (int)(2.0f * inner - 36.0f * s), title_size = (int)(24.0f * s), line_size = (int)(16.0f * s);
    if (m == 0) {
        ui_text_fit_centred(cx, title_y, title_size, title_w, w.category == 0 ? "Nothing to hold yet" : "Nothing here yet",
                            4, a, false);
        return;
    }
    const int slot = w.slot >= 0 && w.slot < m ? w.slot : -1;
    if (slot < 0) {
        // The same test as in radial_choose, apart from its delay, so the words match what a
        // release here will do.
        if (w.category == 0 && held_item.kind >= 0) {
            const int icon = (int)(32.0f * s);
            ui_icon_pal(ui_icon_index("cross"), cx - icon / 2, cy - (int)(36.0f * s) - icon / 2, icon, 5, a);
            ui_text_fit_centred(cx, title_y, title_size, title_w, "Put it away", 4, a, false);
        } else {
            ui_text_fit_centred(cx, title_y, title_size, title_w, "Point at one", 4, a, false);
        }
        return;
    }
    const RadialEntry& e = w.entries[radial_page_start(w.n, w.page) + slot];
    ui_text_fit_centred(cx, title_y, title_size, title_w, item_name(e.kind), 4, a, false);
    ui_text_centred(cx, line_y, line_size, radial_action_label(e.kind, e.mode), 12, a);
    const float charge = tool_charge_fraction(e.kind);
    // A negative charge draws no bar, and neither does a feed entry.
    if (e.mode == 0 && charge >= 0.0f)
        ui_progress_bar(cx - (int)(60.0f * s), cy + (int)(40.0f * s), (int)(120.0f * s), (int)(10.0f * s),
                        charge > 1.0f ? 1.0f : charge, 6, a);
}

static void tabs_draw(int cx, int top, float s, float a) {
    const RadialState& w = radial_state;
    const int count = radial_category_count();
    const int tw = (int)(190.0f * s), th = (int)(44.0f * s), gap = (int)(10.0f * s);
    // Four tabs at scale 1 take 4 * 190 + 3 * 10 = 790, so the row starts 395 left of the centre.
    const int total = count * tw + (count - 1) * gap;
    const int size = (int)(16.0f * s);
    for (int c = 0; c < count; ++c) {
        const int x = cx - total / 2 + c * (tw + gap);
        const bool cur = c == w.category;
        ui_theme_button(x, top, tw, th, cur ? 3 : 13, (cur ? 0.9f : 0.55f) * a);
        const int text_pal = cur ? 13 : 5;
        const std::string digit = std::to_string(c + 1);
        ui_text(x + (int)(10.0f * s), top + (int)(12.0f * s), size, digit.c_str(), text_pal, 0.8f * a);
        ui_icon_pal(radial_category_icon(c), x + (int)(30.0f * s), top + (int)(10.0f * s), (int)(24.0f * s), text_pal,
                    a);
        ui_text_fit(x + (int)(60.0f * s), top + (int)(12.0f * s), size, tw - (int)(96.0f * s),
                    radial_category_name(c), text_pal, a, false);
        // This rebuilds the shared list for each tab and then restores it, so w.n is right again
        // when pages_draw reads it.
        const std::string n = std::to_string(radial_category_size(c));
        ui_text_right(x + tw - (int)(10.0f * s), top + (int)(12.0f * s), size, n.c_str(), text_pal, 0.8f * a);
    }
}

static void pages_draw(int cx, int y, float s, float a) {
    const RadialState& w = radial_state;
    const int pages = radial_pages(w.n);
    if (pages < 2) return;
    const float spacing = 22.0f * s;
    const float x0 = (float)cx - spacing * (float)(pages - 1) / 2.0f;
    for (int p = 0; p < pages; ++p) disc_pal(x0 + spacing * (float)p, (float)y, 6.0f * s, 14, p == w.page ? 3 : 2, a);
    const int size = (int)(16.0f * s);
    const char* key = pad_in_use ? "RB" : "Wheel";
    const std::string words = std::string(translate("page")) + " " + std::to_string(w.page + 1) + " " +
                              translate("of") + " " + std::to_string(pages);
    // The key cap and the words are measured together so that the pair is centred as one.
    const int kw = ui_key_cap_width(size, key), ww = text_width(size, words.c_str());
    const int gap = (int)(10.0f * s), left = cx - (kw + gap + ww) / 2, ky = y + (int)(20.0f * s);
    ui_key_cap(left, ky, size, key);
    ui_text(left + kw + gap, ky + size / 8, size, words.c_str(), 5, a);
}

void radial_draw() {
    const RadialState& w = radial_state;
    if (!w.open || screen_id != 1) return;
    current_refresh();
    const float s = ui_scale;
    // Eases out: a fade of 0.5 already gives 0.75. The ring grows with it, from 0.85 of its radius
    // to full size.
    const float a = 1.0f - (1.0f - w.fade) * (1.0f - w.fade);
    const int W = ui_screen_w(), H = ui_screen_h();
    const int cx = W / 2, cy = H / 2;
    overlay_rect(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.28f * a);
    const float t = 196.0f * s * (0.85f + 0.15f * a), v = 124.0f * s;
    // The ring is a large disc with a smaller one laid over it, so this order matters. At full
    // fade and scale 1 the radii are 264 and 134.
    disc_pal((float)cx, (float)cy, t + v / 2.0f + 6.0f * s, 72, 13, 0.62f * a);
    disc_pal((float)cx, (float)cy, t - v / 2.0f, 56, 0, 0.9f * a);

    const int m = radial_page_count(w.n, w.page), first = radial_page_start(w.n, w.page);
    const int slot = w.slot >= 0 && w.slot < m ? w.slot : -1;
    float c[3];
    for (int k = 0; k < m; ++k) {
        const RadialEntry& e = w.entries[first + k];
        const float ang = (float)k * 2.0f * PI / (float)m;
        const float sx = (float)cx + t * std::sin(ang), sy = (float)cy - t * std::cos(ang);
        if (k == slot) {
            // The overlay's arcs run from +x toward +y: clockwise from the top is angle - pi/2.
            pal_rgb(3, c);
            const float sweep = 2.0f * PI / (float)m;
            overlay_arc((float)cx, (float)cy, t, v - 8.0f * s, ang - sweep / 2.0f - PI / 2.0f, sweep, 64, c[0], c[1],
                        c[2], 0.42f * a);
        }
        if (m > 1) {
            // Dividers lie half a slot before each centre: with 4 slots, the one for k = 1 is at
            // 45 degrees.
            const float b = ((float)k - 0.5f) * 2.0f * PI / (float)m;
            const float r0 = t - v / 2.0f + 8.0f * s, r1 = t + v / 2.0f - 8.0f * s;
            pal_rgb(2, c);
            overlay_line((float)cx + r0 * std::sin(b), (float)cy - r0 * std::cos(b), (float)cx + r1 * std::sin(b),
                         (float)cy - r1 * std::cos(b), 1.5f, c[0], c[1], c[2], 0.35f * a);
        }
        const bool held = e.kind == held_item.kind;
        const int icon = (int)((k == slot ? 66.0f : 54.0f) * s);
        ui_icon_pal(item_icon_cell(e.kind), (int)sx - icon / 2, (int)sy - icon / 2, icon, held ? 12 : 4, a);
        if (pack_counts[e.kind] > 1) {
            const std::string n = std::to_string(pack_counts[e.kind]);
            ui_text((int)(sx + (float)icon / 2.0f - 6.0f * s), (int)(sy + (float)icon / 4.0f), (int)(16.0f * s),
                    n.c_str(), 5, a);
        }
        if (held) disc_pal(sx, sy + (float)icon / 2.0f + 8.0f * s, 4.0f * s, 12, 12, a);
    }
    centre_text(cx, cy, s, t - v / 2.0f, a);
    tabs_draw(cx, cy - (int)(t + v / 2.0f) - (int)(66.0f * s), s, a);
    pages_draw(cx, cy + (int)(t + v / 2.0f + 26.0f * s), s, a);
}
