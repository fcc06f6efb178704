// The 2D kit's retained widget tree: up to 256 widgets in property arrays linked by parent numbers,
// measured bottom-up, laid out as stacks, drawn into the frame, with keyboard focus.
#pragma once
#include <cstdint>

enum {
    UI_PANEL = 0,
    UI_COLUMN = 1,
    UI_ROW = 2,
    UI_LABEL = 3,
    UI_BUTTON = 4,
    UI_IMAGE = 5,
    UI_SPACER = 6,
};

// Property numbers of gfx2d_ui_set.
enum {
    UI_KIND = 0,
    UI_PARENT = 1,
    UI_FIXED_W = 2,
    UI_FIXED_H = 3,
    UI_X = 4,
    UI_Y = 5,
    UI_POSITIONED = 6,
    UI_PADDING = 7,
    UI_SPACING = 8,
    UI_BG = 9,
    UI_FG = 10,
    UI_BORDER = 11,
    UI_ALIGN = 12,
    UI_GROW = 13,
    UI_FONT = 14,
    UI_TEXT_SIZE = 15,
    UI_NINE_BORDER = 16,
    UI_FOCUSABLE = 17,
    UI_VISIBLE = 18,
    UI_IMAGE_SLOT = 19,
    UI_NINE_IMAGE = 20,
};

void gfx2d_ui_init();
void gfx2d_ui_reset(int32_t count);
void gfx2d_ui_set(int32_t w, int32_t prop, int32_t value);
int32_t gfx2d_ui_get(int32_t w, int32_t prop);
void gfx2d_ui_text(int32_t w, const char* text);
void gfx2d_ui_number(int32_t w, int32_t n);
void gfx2d_ui_text_ref(int32_t w, const char* text);
const char* gfx2d_ui_text_of(int32_t w);
void gfx2d_ui_show(int32_t w, int32_t value);
void gfx2d_ui_root(int32_t w);
void gfx2d_ui_root_clear();
void gfx2d_ui_focus_set(int32_t w);
int32_t gfx2d_ui_focused();
void gfx2d_ui_key(int32_t key);
int32_t gfx2d_ui_activated(int32_t w);
void gfx2d_ui_measure();
void gfx2d_ui_place(int32_t w, int32_t x, int32_t y);
void gfx2d_ui_layout();
void gfx2d_ui_draw();
void gfx2d_ui_draw_node(int32_t w);
int32_t gfx2d_ui_focus_list();
// Entry i of the focus list, -1 outside it.
int32_t gfx2d_ui_focus_entry(int32_t i);
int32_t gfx2d_ui_is_within(int32_t w, int32_t ancestor);
int32_t gfx2d_ui_align_of(int32_t child, int32_t parent);
int32_t gfx2d_ui_is_box(int32_t kind);
int32_t gfx2d_ui_is_vertical(int32_t kind);
uint32_t gfx2d_lighten(uint32_t colour);
// Computed box of a widget after layout.
struct UiBox {
    int32_t x, y, w, h;
};
UiBox gfx2d_ui_box(int32_t w);
