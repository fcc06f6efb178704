// The bottom of the HUD: the camp status row and the held tool in the lower right, the quick slots,
// the key-hint strip and the toast lines.
#include <string>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/photo_roll.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/trip/toast.h"
#include "render3d/scene/font.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

int* hud_quick_slots = nullptr;
int hud_quick_slot_count = 0;

// The hand name of a kind: only these kinds are tools.
static const char* hand_name(int kind) {
    switch (kind) {
    case 11: return "rod";
    case 13: return "axe";
    case 14: return "torch";
    case 15: return "flashlight";
    case 17: return "radio";
    case 18: return "camera";
    default: return "";
    }
}

void hud_quick_slots_build() {
    if (!hud_quick_slots) {
        static int slots[66];
        hud_quick_slots = slots;
    }
    hud_quick_slot_count = 0;
    for (int k = 0; k < ITEM_KINDS; ++k)
        if (pack_counts[k] > 0 && hand_name(k)[0]) hud_quick_slots[hud_quick_slot_count++] = k;
}

void hud_quick_slot_select(int n) {
    hud_quick_slots_build();
    if (n < 0 || n >= hud_quick_slot_count) return;
    hold_item(hud_quick_slots[n]);
    sound_click();
}

float tool_charge_fraction(int kind) {
    switch (kind) {
    case 14: return tool_state.torch / 60.0f;
    case 15: return tool_state.flash / 100.0f;
    case 17: return tool_state.radio / 100.0f;
    case 18: return (float)(40 - photo_roll.count) / 40.0f;
    default: return -1.0f;
    }
}

bool hud_hints_shown(bool details) { return settings_hints && (details || hud_clock < 37.5f); }

static const char* tool_wheel_key() { return pad_in_use ? "LB" : "Q"; }

// A key cap of the HUD's tool key: width c, the key inset by px(16) x 3 div 8.
static void key_cap_at(int x, int y, int c, const char* key) {
    const int s = text_size_floored(ui_px(16));
    ui_theme_button(x, y, c, s * 13 / 10, 4, 0.95f);
    ui_text(x + s * 3 / 8, y + s * 13 / 20 - s * 55 / 100, s, key, 13, 1.0f);
}

void hud_held_strip(int m, bool details) {
    hud_quick_slots_build();
    const int W = ui_screen_w(), H = ui_screen_h();
    const int t = ui_px(30);
    int y = H - m - t;

    struct Chip {
        std::string label;
        const char* icon;
        int palette;
    } chips[4];
    int n = 0;
    if (fire_state.lit)
        chips[n++] = {"fire " + std::to_string((int)fire_state.fuel) + " min", "fire", 9};
    else
        chips[n++] = {"fire out", "fire", 5};
    chips[n++] = {std::to_string(pack_counts[0]), "wood", 4};
    if (tarp_up) chips[n++] = {"tarp", "tarp", 6};
    if (photo_roll.count > 0) chips[n++] = {std::to_string(photo_roll.count), "photo", 4};
    int row = 0;
    for (int i = 0; i < n; ++i) row += ui_chip_width(t, chips[i].label.c_str()) + (i ? ui_px(6) : 0);
    int x = W - m - row;
    hud_layout_add(HUD_PIECE_STATUS, x, y, row, t);
    for (int i = 0; i < n; ++i)
        x = ui_icon_chip(x, y, t, ui_icon_index(chips[i].icon), chips[i].label.c_str(), chips[i].palette, 1.0f) +
            ui_px(6);

    y = y - ui_px(10);
    const char* key = tool_wheel_key();
    const int s = ui_px(16);
    const int kw = text_width(s, translate(key));
    if (held_item.kind < 0) {
        if (!hud_hints_shown(details) || hud_quick_slot_count == 0) return;
        const int b = kw + ui_px(12) + text_width(s, translate("tools")) + s * 3 / 4 + ui_px(24);
        ui_theme_button(W - m - b, y - ui_px(34), b, ui_px(34), 13, 0.45f);
        hud_layout_add(HUD_PIECE_HELD, W - m - b, y - ui_px(34), b, ui_px(34));
        const int cx = W - m - b + ui_px(10);
        key_cap_at(cx, y - ui_px(28), kw + s * 3 / 4, key);
        ui_text(cx + kw + s * 3 / 4 + ui_px(6), y - ui_px(27), s, "tools", 4, 0.85f);
        return;
    }
    const int k = held_item.kind;
    const char* name = item_name(k);
    const int nw = text_width(ui_px(20), translate(name));
    const int c = kw + s * 3 / 4;
    const int b = nw + c + ui_px(58) + ui_px(26);
    const int top = y - ui_px(56);
    const int bx = W - m - b;
    ui_theme_button(bx, top, b, ui_px(56), 13, 0.5f);
    hud_layout_add(HUD_PIECE_HELD, bx, top, b, ui_px(56));
    ui_icon_pal(item_icon_cell(k), bx + ui_px(10), top + ui_px(8), ui_px(40), 12, 1.0f);
    ui_text(bx + ui_px(58), top + ui_px(8), ui_px(20), name, 4, 1.0f);
    const float f = tool_charge_fraction(k);
    if (f >= 0.0f) {
        ui_progress_bar(bx + ui_px(58), top + ui_px(36), nw, ui_px(10), f, f < 0.25f ? 7 : 6, 1.0f);
    } else if (k < ITEM_KINDS && pack_counts[k] > 1) {
        const std::string count = "x" + std::to_string(pack_counts[k]);
        ui_text(bx + ui_px(58), top + ui_px(32), ui_px(16), count.c_str(), 5, 1.0f);
    }
    key_cap_at(W - m - c - ui_px(12), top + ui_px(17), c, key);
}

int hud_key_chip(int x, int y, const char* key, const char* label) {
    const int s = text_size_floored(ui_px(15));
    const int e = text_width(s, translate(key)) + s * 3 / 4;
    ui_theme_button(x, y, e, s * 13 / 10, 4, 0.95f);
    ui_text(x + s * 3 / 8, y + s * 13 / 20 - s * 55 / 100, s, key, 13, 1.0f);
    ui_text(x + ui_px(5) + e, y + ui_px(2), s, label, 4, 1.0f);
    return x + ui_px(5) + e + text_width(s, translate(label)) + ui_px(18);
}

void hud_key_hints(int m, bool details) {
    if (!hud_hints_shown(details) || radial_state.open) return;
    struct Pair {
        std::string key;
        const char* label;
    } pairs[12];
    int n = 0;
    if (pad_in_use) {
        static const char* const pad[9][2] = {{"X", "use"},   {"A", "jump"},  {"B", "sit"},
                                              {"Y", "pack"},  {"LB", "tools"}, {"LT", "run"},
                                              {"RT", "photo"}, {"Back", "map"}, {"Start", "menu"}};
        for (const auto& p : pad) pairs[n++] = {p[0], p[1]};
    } else {
        if (hiker_state.swimming) pairs[n++] = {binding_text(ACT_JUMP), "dive"};
        static const struct {
            int action;
            const char* label;
        } keys[8] = {{ACT_TOOL_WHEEL, "tools"}, {ACT_PACK, "pack"},  {ACT_MAP, "map"},     {ACT_JOURNAL, "journal"},
                     {ACT_SIT, "sit"},          {ACT_SNEAK, "sneak"}, {ACT_LIGHT, "light"}, {ACT_PHOTO, "photo"}};
        for (const auto& k : keys) pairs[n++] = {binding_text(k.action), k.label};
        if (gear_tiers[15] >= 1) pairs[n++] = {binding_text(ACT_TRACKING), "track"};
        if (gear_tiers[16] >= 1) pairs[n++] = {binding_text(ACT_GLASS), "forage"};
        pairs[n++] = {binding_text(ACT_OBJECTIVES), "more"};
    }
    const int s = text_size_floored(ui_px(15));
    int widths[12];
    int S = 0;
    for (int i = 0; i < n; ++i) {
        widths[i] = text_width(s, translate(pairs[i].key.c_str())) + ui_px(5) + text_width(s, translate(pairs[i].label)) +
                    ui_px(18) + s * 3 / 4;
        S += widths[i];
    }
    const int W = ui_screen_w(), H = ui_screen_h();
    const int y = H - m - ui_px(64);
    // The plate holds the key caps at the text's own size and is dark enough for the labels to read
    // over a sunlit meadow.
    const int plate_h = std::max(ui_px(34), s * 13 / 10 + 2 * ui_px(7));
    // The strip stays clear of the needs stack on the left and the status chips on the right: centred
    // on the window while it fits between them, else moved into the gap; when even the gap is too
    // narrow (long words at the smallest readable size in a small window) it keeps the chips that fit
    // in their order, and the last one ("more"), whose key shows the rest.
    int left = 0, right = W;
    hud_layout_free_span(y - ui_px(7), plate_h, W / 2, W / 2, &left, &right);
    left += ui_px(10);
    right -= ui_px(10);
    const int room = right - left - ui_px(10);
    bool shown[12];
    int rw = 0;
    for (int i = 0; i < n; ++i) shown[i] = true;
    if (S > room && n > 1) {
        rw = widths[n - 1];
        bool full = false;
        for (int i = 0; i + 1 < n; ++i) {
            full = full || rw + widths[i] > room;
            shown[i] = !full;
            if (shown[i]) rw += widths[i];
        }
    } else {
        rw = S;
    }
    const int pw = rw + ui_px(10);
    int px = W / 2 - pw / 2;
    if (px + pw > right) px = right - pw;
    if (px < left) px = left;
    ui_theme_button(px, y - ui_px(7), pw, plate_h, 13, 0.8f);
    hud_layout_add(HUD_PIECE_KEYS, px, y - ui_px(7), pw, plate_h);
    int x = px + ui_px(14);
    for (int i = 0; i < n; ++i)
        if (shown[i]) x = hud_key_chip(x, y, pairs[i].key.c_str(), pairs[i].label);
}

void hud_toast_list(int m) {
    const int n = toast_lines.count;
    if (n <= 0) return;
    const int W = ui_screen_w(), H = ui_screen_h();
    int y = H + (1 - n) * ui_px(40) - m - ui_px(174);
    for (int i = 0; i < n && i < TOAST_MAX; ++i) {
        float a = 2.0f * toast_lines.timer[i];
        a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
        const char* text = toast_lines.text[i].c_str();
        int b = text_width(ui_px(20), translate(text)) + ui_px(32);
        const int cap = W - 2 * m - ui_px(40);
        if (b > cap) b = cap;
        // A line keeps clear of the pieces drawn beside its row (the advice rail at the right edge, a
        // tall needs stack at the left): centred on the window while it fits between them, else moved
        // into the gap and, when even the gap is narrower, fitted to it.
        int left = 0, right = W;
        hud_layout_free_span(y - ui_px(7), ui_px(34), W / 2, W / 2, &left, &right);
        left += ui_px(10);
        right -= ui_px(10);
        if (b > right - left) b = right - left;
        int x = W / 2 - b / 2;
        if (x + b > right) x = right - b;
        if (x < left) x = left;
        ui_theme_button(x, y - ui_px(7), b, ui_px(34), 13, 0.6f * a);
        hud_layout_add(HUD_PIECE_TOAST, x, y - ui_px(7), b, ui_px(34));
        ui_text_fit(x + ui_px(16), y, ui_px(20), b - ui_px(32), text, 4, a, false);
        y += ui_px(40);
    }
}
