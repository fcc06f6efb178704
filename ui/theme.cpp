/*
 * Draws the themed parts of the interface, from icons, boxes and glows to fitted text, bars, hints
 * and chips. ui_theme_load fills the palette and the ui_theme record first; the drawing functions
 * then read both on every call, so a changed palette colour shows in the next thing drawn. Colours
 * are mostly passed as palette indices and resolved through pal_of. A missing panel or button
 * texture turns boxes into plain rectangles, while missing icons, glow and gradient are left out.
 * Text goes through translate before it is measured, because layout depends on the width of the
 * words really shown.
 */
#include "ui/theme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/quests/quests.h"
#include "party/players.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "ui/lang.h"
#include "ui/ui_frame.h"

// Zero, which is black, until ui_theme_load copies kPalette in, so colours looked up by index
// before that come out black.
float ui_palette[UI_PALETTE_N][3] = {};
UiTheme ui_theme;

// 16.16 channels of the palette, index 0..13.
static const int32_t kPalette[UI_PALETTE_N][3] = {
    {3604, 4588, 4915},    {7209, 8847, 9175},    {23593, 26214, 24904}, {62915, 43254, 13107},
    {62915, 60948, 56361}, {43254, 43909, 40632}, {32768, 56361, 29491}, {62259, 20972, 17039},
    {32768, 49807, 65536}, {64225, 32768, 11796}, {29491, 53740, 26214}, {58982, 47186, 18350},
    {64225, 55050, 27525}, {1311, 1638, 1966},
};

static const char* kIconsJson = "assets/kit/ui/icons.json";
static const char* kItemsJson = "assets/kit/ui/items.json";

// Takes 16.16 channels, so 65536 becomes 1.0 and 32768 becomes 0.5. An index outside the palette
// is ignored.
void ui_palette_set(int32_t index, int32_t r, int32_t g, int32_t b) {
    if (index < 0 || index >= UI_PALETTE_N) return;
    ui_palette[index][0] = (float)r / 65536.0f;
    ui_palette[index][1] = (float)g / 65536.0f;
    ui_palette[index][2] = (float)b / 65536.0f;
}

// An index out of range gives black instead of a null pointer, so callers read the three channels
// without a check. Otherwise the pointer leads into the live palette, not to a copy.
static const float* pal_of(int32_t index) {
    static const float none[3] = {0.0f, 0.0f, 0.0f};
    return index >= 0 && index < UI_PALETTE_N ? ui_palette[index] : none;
}
float ui_palette_r(int32_t index) { return pal_of(index)[0]; }
float ui_palette_g(int32_t index) { return pal_of(index)[1]; }
float ui_palette_b(int32_t index) { return pal_of(index)[2]; }

// A PNG as a linear, mipmapped texture clamped at its edges; 0 when it cannot be read or there is
// no GPU to hold it.
static int32_t texture_load(const std::string& path) {
    if (!gpu_is_gl() && !gpu_is_vulkan()) return 0;
    if (!file_exists(path)) return 0;
    return tex_from_png_flat(path.c_str());
}

// The palette needs no file and is set first, so flat drawing has its colours even if nothing
// below can be read. Each atlas picture is loaded only after its JSON was read, because the JSON
// gives the grid that cuts it into cells.
void ui_theme_load() {
    UiTheme& t = ui_theme;
    for (int32_t i = 0; i < UI_PALETTE_N; i++) ui_palette_set(i, kPalette[i][0], kPalette[i][1], kPalette[i][2]);

    t.icon_names.clear();
    std::string text;
    if (file_read_all(kIconsJson, &text)) {
        Val root = json_parse(text);
        t.icon_cols = json_get_int(root, "cols", 9);
        // cell_uv divides by the column count, so a value below 1 must not get through.
        if (t.icon_cols < 1) t.icon_cols = 9;
        const Val& index = json_object_get(root, "index");
        // The list gets as many cells as the index has entries, so cell numbers have to lie in 0
        // to n - 1. With three entries numbered 0, 1 and 5, the last name is dropped and cell 2
        // stays unnamed. If two names share a cell, the later one wins.
        int32_t n = json_tag(index) == JSON_OBJ ? json_len(index) : 0;
        t.icon_names.assign((size_t)n, std::string());
        for (int32_t k = 0; k < n; k++) {
            const Val& v = json_at(index, k);
            if (json_tag(v) != JSON_INT) continue;
            int32_t cell = json_as_int(v);
            if (cell >= 0 && cell < n) t.icon_names[(size_t)cell] = json_key_at(index, k);
        }
        t.icons = texture_load("assets/kit/ui/icons.png");
    }
    if (file_read_all(kItemsJson, &text)) {
        Val root = json_parse(text);
        t.item_cols = json_get_int(root, "cols", 8);
        t.item_rows = json_get_int(root, "rows", 9);
        if (t.item_cols < 1) t.item_cols = 8;
        if (t.item_rows < 1) t.item_rows = 9;
        t.items = texture_load("assets/kit/ui/items.png");
    }
    t.panel = texture_load("assets/kit/ui/panel.png");
    t.button = texture_load("assets/kit/ui/button.png");
    t.glow = texture_load("assets/kit/ui/glow.png");
    t.grad = texture_load("assets/kit/ui/grad.png");
    // Set even when some textures came back as 0; the drawing functions test the texture ids
    // themselves.
    t.loaded = true;
    if (!t.icons || !t.panel) printf("theme: assets/kit/ui missing (run tools/blender/ui_build); flat fallback\n");
}

// A linear search in which the first match wins. The -1 for an unknown name can be handed straight
// to ui_icon, which then draws nothing.
int32_t ui_icon_index(const char* name) {
    if (!name) return -1;
    const std::vector<std::string>& names = ui_theme.icon_names;
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name) return (int32_t)i;
    return -1;
}

int32_t ui_icon_count() { return (int32_t)ui_theme.icon_names.size(); }

// Cell n of a cols x rows sheet as texture coordinates.
static void cell_uv(int32_t cell, int32_t cols, int32_t rows, float* uv) {
    // Cells count along the rows from the first one. In a 9 by 9 sheet cell 11 is column 2, row 1,
    // giving u from 2/9 to 3/9 and v from 1/9 to 2/9.
    int32_t col = cell % cols, row = cell / cols;
    uv[0] = (float)col / (float)cols;
    uv[1] = (float)row / (float)rows;
    uv[2] = (float)(col + 1) / (float)cols;
    uv[3] = (float)(row + 1) / (float)rows;
}

void ui_icon(int32_t cell, int32_t x, int32_t y, int32_t size, float r, float g, float b, float a) {
    const UiTheme& t = ui_theme;
    // The icon sheet is square, so the column count serves as the row count too: 9 columns allow
    // cells 0 to 80. The limit comes from the grid, not from the number of names, so unnamed cells
    // can be drawn.
    if (cell < 0 || !t.icons || cell >= t.icon_cols * t.icon_cols) return;
    float uv[4];
    cell_uv(cell, t.icon_cols, t.icon_cols, uv);
    overlay_image_uv(t.icons, x, y, size, size, uv[0], uv[1], uv[2], uv[3], r, g, b, a);
}

void ui_icon_pal(int32_t cell, int32_t x, int32_t y, int32_t size, int32_t pal, float a) {
    ui_icon(cell, x, y, size, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

void ui_icon_rotated(int32_t cell, int32_t cx, int32_t cy, int32_t size, float angle, float r, float g, float b,
                     float a) {
    const UiTheme& t = ui_theme;
    if (cell < 0 || !t.icons || cell >= t.icon_cols * t.icon_cols) return;
    float uv[4];
    cell_uv(cell, t.icon_cols, t.icon_cols, uv);
    overlay_image_rotated(t.icons, cx, cy, size, size, angle, uv[0], uv[1], uv[2], uv[3], r, g, b, a);
}

int32_t ui_item_icon(int32_t cell, int32_t x, int32_t y, int32_t size, float a) {
    const UiTheme& t = ui_theme;
    if (cell < 0) return 0;
    // Unlike the icons, the item sheet has its own row count; the default 8 by 9 grid allows cells
    // 0 to 71.
    if (t.items && cell < t.item_cols * t.item_rows) {
        float uv[4];
        cell_uv(cell, t.item_cols, t.item_rows, uv);
        overlay_image_uv(t.items, x, y, size, size, uv[0], uv[1], uv[2], uv[3], 1.0f, 1.0f, 1.0f, a);
    }
    return 1;
}

bool ui_items_loaded() { return ui_theme.items != 0; }

// A corner may take at most half of the shorter side, or opposite corners would overlap. A box of
// 100 by 20 with corner 12 gets 10; a height of 1 halves to 0 and is raised to 1.
int32_t ui_corner_clamp(int32_t w, int32_t h, int32_t corner) {
    int32_t c = corner;
    if (h / 2 < c) c = h / 2;
    if (w / 2 < c) c = w / 2;
    return c < 1 ? 1 : c;
}

// size and corner_texels measure the texture, corner is the wanted corner on screen, which is
// clamped here. Without a texture the same area is filled in the same tint.
static void nine_or_flat(int32_t tex, int32_t size, int32_t corner_texels, int32_t corner, int32_t x, int32_t y,
                         int32_t w, int32_t h, float r, float g, float b, float a) {
    if (tex) overlay_nine_slice(tex, size, corner_texels, x, y, w, h, ui_corner_clamp(w, h, corner), r, g, b, a);
    else overlay_rect(x, y, w, h, r, g, b, a);
}

void ui_box_rgba(int32_t x, int32_t y, int32_t w, int32_t h, float r, float g, float b, float a) {
    nine_or_flat(ui_theme.button, 64, 14, ui_px(12), x, y, w, h, r, g, b, a);
}

void ui_theme_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a) {
    ui_box_rgba(x, y, w, h, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

void ui_panel_box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a) {
    nine_or_flat(ui_theme.panel, 96, 20, ui_px(18), x, y, w, h, ui_palette_r(pal), ui_palette_g(pal),
                 ui_palette_b(pal), a);
}

void ui_panel(int32_t x, int32_t y, int32_t w, int32_t h, float a) {
    // The dark copy is the shadow. It is drawn first and shifted right and down, so the panel
    // covers all of it but a strip along those two edges.
    ui_panel_box(x + ui_px(6), y + ui_px(10), w, h, 13, a * 0.45f);
    ui_panel_box(x, y, w, h, 0, a);
    const float* c = pal_of(3);
    // The accent line is inset by 22 on both sides, which keeps it clear of the 18 unit corners.
    overlay_rect(x + ui_px(22), y, w - ui_px(44), ui_px(3), c[0], c[1], c[2], a * 0.9f);
}

void ui_glow(int32_t cx, int32_t cy, int32_t radius, int32_t pal, float a) {
    // There is no flat fallback here, as a plain square would not pass for a glow.
    if (!ui_theme.glow) return;
    const float* c = pal_of(pal);
    overlay_image_uv(ui_theme.glow, cx - radius, cy - radius, 2 * radius, 2 * radius, 0, 0, 1, 1, c[0], c[1], c[2], a);
}

void ui_gradient(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a, bool mirrored) {
    if (!ui_theme.grad) return;
    const float* c = pal_of(pal);
    // Swapping the left and right u coordinates flips the picture horizontally without a second
    // texture.
    overlay_image_uv(ui_theme.grad, x, y, w, h, mirrored ? 1.0f : 0.0f, 0.0f, mirrored ? 0.0f : 1.0f, 1.0f, c[0], c[1],
                     c[2], a);
}

// ---- Texts ----

static int32_t draw_pal(int32_t x, int32_t y, int32_t size, const char* t, int32_t pal, float a) {
    // Expects text that is already translated, so that callers can measure and draw the very same
    // string.
    const float* c = pal_of(pal);
    return text_draw(x, y, size, t, c[0], c[1], c[2], a);
}

int32_t ui_text(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a) {
    return draw_pal(x, y, size, translate(text), pal, a);
}

int32_t ui_text_shadow(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a) {
    const float* c = pal_of(pal);
    return text_draw_shadowed(x, y, size, translate(text), c[0], c[1], c[2], a);
}

int32_t ui_text_centred(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a) {
    // x is the middle of the text. The translated string is measured, since its width can differ
    // from that of the English one.
    const char* t = translate(text);
    return draw_pal(x - text_width(size, t) / 2, y, size, t, pal, a);
}

int32_t ui_text_right(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a) {
    const char* t = translate(text);
    return draw_pal(x - text_width(size, t), y, size, t, pal, a);
}

// The outcome of text_fitted: text is translated and perhaps cut, size is the size to draw at, and
// width is measured at that size.
struct Fitted {
    std::string text;
    int32_t size, width;
};

// Null turns the log off. The code here only appends, so clearing and freeing stay with the owner
// of the vector.
std::vector<std::string>* ui_fit_log = nullptr;

// The size and the (possibly shortened) text that fit the width.
static Fitted text_fitted(int32_t size, int32_t width, const char* text) {
    Fitted f{translate(text), size, 0};
    int32_t full = text_width(size, f.text.c_str());
    if (full > width) {
        // Scales the size by the ratio of widths, but not below two thirds. Size 30 in a width of
        // 200 becomes 24 for text 250 wide; for text 400 wide it would be 15, so the floor of 20
        // holds and the text is cut below. The 64-bit product cannot overflow, and the test of
        // full avoids dividing by zero.
        int32_t s = full > 0 ? (int32_t)((int64_t)size * width / full) : size;
        f.size = size * 2 / 3 > s ? size * 2 / 3 : s;
    }
    // Measured again because rounding means the width need not shrink exactly with the size.
    f.width = text_width(f.size, f.text.c_str());
    if (f.width <= width) return f;
    if (ui_fit_log) ui_fit_log->push_back(text ? text : "");
    size_t n = f.text.size();
    while (n > 0) {
        // Drops one byte, then steps back over UTF-8 continuation bytes (10xxxxxx), so a character
        // is never split. From 6E C3 A9 the first cut lands on A9, moves back to C3 and keeps only
        // 6E.
        n--;
        while (n > 0 && ((unsigned char)f.text[n] & 0xC0) == 0x80) n--;
        std::string cut = f.text.substr(0, n) + "...";
        if (text_width(f.size, cut.c_str()) <= width) {
            f.text = cut;
            f.width = text_width(f.size, cut.c_str());
            return f;
        }
    }
    // Reached when not even the bare dots fit. They are returned all the same, so the width can
    // exceed the one asked for.
    f.text = "...";
    f.width = text_width(f.size, f.text.c_str());
    return f;
}

static int32_t fitted_draw(int32_t x, int32_t y, int32_t size, const Fitted& f, int32_t pal, float a, bool shadow) {
    // Shrunk text moves down by half of the lost size to stay in the middle of its line: 30 shrunk
    // to 20 starts 5 lower.
    int32_t ty = y + (size - f.size) / 2;
    if (shadow) {
        // The shadow offset grows with the text, 3 pixels at size 36, and is at least 1 for small
        // sizes.
        int32_t k = f.size / 18 + 1;
        text_draw(x + k, ty + k, f.size, f.text.c_str(), 0.0f, 0.0f, 0.0f, a * 0.7f);
    }
    return draw_pal(x, ty, f.size, f.text.c_str(), pal, a);
}

int32_t ui_text_fit(int32_t x, int32_t y, int32_t size, int32_t width, const char* text, int32_t pal, float a,
                    bool shadow) {
    return fitted_draw(x, y, size, text_fitted(size, width, text), pal, a, shadow);
}

int32_t ui_text_fit_centred(int32_t x, int32_t y, int32_t size, int32_t width, const char* text, int32_t pal,
                            float a, bool shadow) {
    Fitted f = text_fitted(size, width, text);
    return fitted_draw(x - f.width / 2, y, size, f, pal, a, shadow);
}

// ---- Rows, bars, chips and hints ----

int32_t ui_panel_title(int32_t x, int32_t y, int32_t w, int32_t icon, const char* title, const char* subtitle) {
    int32_t s = ui_px(34), gap = ui_px(14);
    ui_icon_pal(icon, x, y + ui_px(2), s, 3, 1.0f);
    ui_text(x + s + gap, y, s, title, 4, 1.0f);
    if (subtitle && *subtitle) ui_text_right(x + w, y + ui_px(8), ui_px(21), subtitle, 5, 1.0f);
    const float* c = pal_of(2);
    // At scale 1 the rule lies at y + 48 and is 2 high, and the returned y + 62 leaves 12 free
    // below it.
    overlay_rect(x, y + s + gap, w, ui_px(2), c[0], c[1], c[2], 0.6f);
    return y + s + ui_px(28);
}

void ui_progress_bar(int32_t x, int32_t y, int32_t w, int32_t h, float fraction, int32_t pal, float a) {
    ui_theme_button(x, y, w, h, 13, a * 0.75f);
    // The fraction is clamped so the fill cannot leave its trough, which has a border of 3 units.
    // At scale 1 a bar 206 wide at 0.5 has a fill of 100.
    float f = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    int32_t r = (int32_t)((float)(w - ui_px(6)) * f);
    const float* c = pal_of(pal);
    // A very narrow fill has no room for the button's corners and is drawn as a plain rectangle.
    if (r > ui_px(8)) ui_theme_button(x + ui_px(3), y + ui_px(3), r, h - ui_px(6), pal, a);
    else if (r > 0) overlay_rect(x + ui_px(3), y + ui_px(3), r, h - ui_px(6), c[0], c[1], c[2], a);
    // The fill starts 3 units in, so a strip 3 wide at x + r ends exactly at its right edge.
    if (r > ui_px(10)) overlay_rect(x + r, y + ui_px(4), ui_px(3), h - ui_px(8), 1.0f, 1.0f, 1.0f, a * 0.55f);
}

int32_t ui_key_cap_width(int32_t size, const char* key) {
    size = text_size_floored(size);
    // Three quarters of the size is padding, 3/8 on each side, which has to agree with the text
    // offset in ui_key_cap.
    return size * 3 / 4 + text_width(size, translate(key));
}

int32_t ui_key_cap(int32_t x, int32_t y, int32_t size, const char* key) {
    size = text_size_floored(size);
    int32_t w = ui_key_cap_width(size, key);
    ui_theme_button(x, y, w, size * 13 / 10, 4, 0.95f);
    ui_text(x + size * 3 / 8, y + size * 13 / 20 - size * 55 / 100, size, key, 13, 1.0f);
    return x + w;
}

void ui_key_hint(int32_t cx, int32_t y, int32_t size, const char* key, const char* label, int32_t* plate) {
    int32_t kw = ui_key_cap_width(size, key);
    int32_t lw = text_width(size, translate(label));
    // The row is the cap, gaps of size / 2 and size * 3 / 4, and the label; the plate adds size /
    // 2 at either end. With size 20, a cap of 40 and a label of 100, the row is 165 and the plate
    // 185 wide.
    int32_t d = kw + size / 2 + size * 3 / 4 + lw;
    int32_t a = cx - d / 2;
    ui_theme_button(a - size / 2, y - size / 3, d + size, 2 * size, 13, 0.6f);
    if (plate) {
        plate[0] = a - size / 2;
        plate[1] = y - size / 3;
        plate[2] = d + size;
        plate[3] = 2 * size;
    }
    ui_key_cap(a, y, size, key);
    ui_text(a + kw + size * 3 / 4 + size / 2, y + size / 8, size, label, 4, 1.0f);
}

// Must give the same width as ui_icon_chip draws, since ui_icon_chip_right relies on it to end at
// its right edge.
int32_t ui_chip_width(int32_t h, const char* label) {
    return h + ui_px(22) + text_width(h * 56 / 100, translate(label));
}

int32_t ui_icon_chip(int32_t x, int32_t y, int32_t h, int32_t icon, const char* label, int32_t icon_pal, float a) {
    // The text is 56% of the height and the icon a quarter larger than that: height 40 gives text
    // of 22 and an icon of 27, set 6 down.
    int32_t f = h * 56 / 100;
    int32_t l = text_width(f, translate(label));
    ui_theme_button(x, y, h + ui_px(22) + l, h, 13, a * 0.62f);
    ui_icon_pal(icon, x + ui_px(8), y + (h - 5 * f / 4) / 2, 5 * f / 4, icon_pal, a);
    ui_text(x + h + ui_px(2), y + (h - f) / 2 - h / 22, f, label, 4, a);
    return x + h + ui_px(22) + l;
}

int32_t ui_icon_chip_right(int32_t right, int32_t y, int32_t h, int32_t icon, const char* label, int32_t icon_pal,
                           float a) {
    int32_t left = right - ui_chip_width(h, label);
    ui_icon_chip(left, y, h, icon, label, icon_pal, a);
    return left - ui_px(8);
}

int32_t ui_standing_chips(int32_t right, int32_t y, int32_t h, float a) {
    // Chips are laid from right to left, so the party chip takes the right end and one's own chip
    // moves to its left.
    if (party_has_others()) {
        std::string party = std::string(translate("party ")) + std::to_string(party_rep);
        right = ui_icon_chip_right(right, y, h, ui_icon_index("heart"), party.c_str(), 8, a);
    }
    std::string own = std::string(translate("rep ")) + std::to_string(rep);
    return ui_icon_chip_right(right, y, h, ui_icon_index("star"), own.c_str(), 8, a);
}

int32_t ui_pips(int32_t x, int32_t y, int32_t size, int32_t filled, int32_t n) {
    // Pips stand one and a half sizes apart, at x, x + 15 and x + 30 for size 10. A filled count
    // above n lights them all.
    for (int32_t i = 0; i < n; i++) {
        const float* c = pal_of(i < filled ? 3 : 2);
        overlay_rect(x + i * (size + size / 2), y, size, size, c[0], c[1], c[2], 1.0f);
    }
    return n;
}
