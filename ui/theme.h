// The interface theme: the 14-colour palette, the icon and item atlases, the nine-slice panel and
// button, the glow and the gradient, and the drawing helpers every screen uses. Texts are English
// source texts, translated before they are measured and drawn. Without the textures everything
// draws as flat rectangles.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t UI_PALETTE_N = 14;
extern float ui_palette[UI_PALETTE_N][3];

struct UiTheme {
    std::vector<std::string> icon_names;  // the name of each icon cell, empty for unnamed cells
    int32_t icon_cols = 9;
    int32_t item_cols = 8, item_rows = 9;
    // Texture ids, 0 = missing.
    int32_t icons, items, panel, button, glow, grad;
    bool loaded;
};
extern UiTheme ui_theme;

void ui_theme_load();
void ui_palette_set(int32_t index, int32_t r, int32_t g, int32_t b);
float ui_palette_r(int32_t index);
float ui_palette_g(int32_t index);
float ui_palette_b(int32_t index);

int32_t ui_icon_index(const char* name);
int32_t ui_icon_count();
void ui_icon(int32_t cell, int32_t x, int32_t y, int32_t size, float r, float g, float b, float a);
void ui_icon_pal(int32_t cell, int32_t x, int32_t y, int32_t size, int32_t pal, float a);
void ui_icon_rotated(int32_t cell, int32_t cx, int32_t cy, int32_t size, float angle, float r, float g, float b,
                     float a);
// Item kind cell of the item sheet, untinted; whether cell >= 0 (also when nothing could be drawn).
int32_t ui_item_icon(int32_t cell, int32_t x, int32_t y, int32_t size, float a);
bool ui_items_loaded();

void ui_panel_box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a);
void ui_panel(int32_t x, int32_t y, int32_t w, int32_t h, float a);
void ui_theme_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a);
void ui_box_rgba(int32_t x, int32_t y, int32_t w, int32_t h, float r, float g, float b, float a);
int32_t ui_corner_clamp(int32_t w, int32_t h, int32_t corner);
void ui_glow(int32_t cx, int32_t cy, int32_t radius, int32_t pal, float a);
void ui_gradient(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pal, float a, bool mirrored);

// Each returns the x after the text.
int32_t ui_text(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a);
int32_t ui_text_shadow(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a);
int32_t ui_text_centred(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a);
int32_t ui_text_right(int32_t x, int32_t y, int32_t size, const char* text, int32_t pal, float a);
// While set, each text the fit rule shortens (with "...") is appended to it, as given (English).
extern std::vector<std::string>* ui_fit_log;
// Shrinks the text to at most 2/3 of its size to fit the width, then cuts it at a character
// boundary followed by "...".
int32_t ui_text_fit(int32_t x, int32_t y, int32_t size, int32_t width, const char* text, int32_t pal, float a,
                    bool shadow);
int32_t ui_text_fit_centred(int32_t x, int32_t y, int32_t size, int32_t width, const char* text, int32_t pal,
                            float a, bool shadow);

// Returns the y below the title row.
int32_t ui_panel_title(int32_t x, int32_t y, int32_t w, int32_t icon, const char* title, const char* subtitle);
void ui_progress_bar(int32_t x, int32_t y, int32_t w, int32_t h, float fraction, int32_t pal, float a);
int32_t ui_key_cap_width(int32_t size, const char* key);
// Returns the cap's right edge.
int32_t ui_key_cap(int32_t x, int32_t y, int32_t size, const char* key);
// plate, when given, receives the backdrop's x, y, w and h.
void ui_key_hint(int32_t cx, int32_t y, int32_t size, const char* key, const char* label, int32_t* plate = nullptr);
// Returns the chip's right edge.
int32_t ui_icon_chip(int32_t x, int32_t y, int32_t h, int32_t icon, const char* label, int32_t icon_pal, float a);
int32_t ui_chip_width(int32_t h, const char* label);
// Chip ending at right; returns its left edge - 8 px.
int32_t ui_icon_chip_right(int32_t right, int32_t y, int32_t h, int32_t icon, const char* label, int32_t icon_pal,
                           float a);
// The party and reputation chips ending at right; returns the next free right x.
int32_t ui_standing_chips(int32_t right, int32_t y, int32_t h, float a);
int32_t ui_pips(int32_t x, int32_t y, int32_t size, int32_t filled, int32_t n);
