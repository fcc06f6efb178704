// Containers of the immediate-mode interface: scrolled lists (wheel, keyboard following, a
// draggable scrollbar), popups that capture the mouse, item tiles with their grid arithmetic, and
// the frames of a screen: the dimmed modal panel and the footers with their buttons.
#pragma once
#include <cstdint>
#include <vector>

constexpr int32_t UI_SCROLL_LISTS = 32;

struct UiScroll {
    std::vector<int32_t> offsets;  // pixels, one per list number; empty until the first frame
    int32_t drag = -1;             // the list whose thumb is dragged, -1 none
    int32_t grab = 0;              // mouse y - thumb top when the drag began
};
extern UiScroll ui_scroll;

// Creates the offset table when it is absent (all 0).
void ui_scroll_table_make();

int32_t ui_item_tile(int32_t x, int32_t y, int32_t size, int32_t kind, const char* badge, const char* label,
                     const char* tip_title, const char* tip_line, bool selected, bool dimmed);
// Opens a scrolled region; the rows are drawn shifted up by the result, then ui_scroll_end.
int32_t ui_scroll_list(int32_t list, int32_t x, int32_t y, int32_t w, int32_t h, int32_t content_h);
void ui_scroll_end();
void ui_scroll_set(int32_t list, int32_t offset);
bool ui_row_visible(int32_t y, int32_t h);
bool ui_mouse_over(int32_t x, int32_t y, int32_t w, int32_t h);

void ui_popup_place(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t pw, int32_t ph, int32_t bx, int32_t bw);
void ui_popup_begin(int32_t pw, int32_t ph);
void ui_popup_end();
void ui_popup_reset();
bool ui_popup_clicked_outside();
bool ui_popup_contains(int32_t x, int32_t y);

// Returns the y below the panel's title row.
int32_t ui_modal_panel(int32_t w, int32_t h, int32_t icon, const char* title, const char* subtitle);
int32_t ui_panel_footer(int32_t x, int32_t y, int32_t w, int32_t h, const char* hint, const char* label);
// 1 right, 2 left, 0 none.
int32_t ui_panel_footer2(int32_t x, int32_t y, int32_t w, int32_t h, const char* hint, const char* left,
                         const char* right, bool right_enabled);
void ui_panel_faded(int32_t x, int32_t y, int32_t w, int32_t h);
void ui_dim(float a);
void ui_caption_centred(int32_t y, const char* text, int32_t size);
void ui_text_centred_dim(int32_t x, int32_t y, const char* text);

int32_t ui_tile_height(int32_t size);
int32_t ui_grid_height(int32_t count, int32_t size, int32_t columns);
int32_t ui_grid_x(int32_t x, int32_t size, int32_t i, int32_t columns);
int32_t ui_grid_y(int32_t y, int32_t size, int32_t i, int32_t columns);
int32_t ui_fit_width(int32_t w);
int32_t ui_fit_height(int32_t h);
int32_t ui_footer_top(int32_t y, int32_t h);
