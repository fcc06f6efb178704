// Immediate-mode widgets: each claims its id through ui_hit, reads the frame's input edges, draws
// through the theme and returns its new value or whether it fired. Rectangles are window pixels;
// labels are English source texts.
#pragma once
#include <cstdint>
#include <string>

bool ui_activated(bool focused, bool hovered);

int32_t ui_button(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t icon, bool enabled,
                  bool selected);
int32_t ui_button_plain(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, bool enabled);
int32_t ui_button_primary(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t icon, bool enabled);
int32_t ui_icon_button(int32_t x, int32_t y, int32_t size, int32_t icon, const char* tooltip, bool enabled);
int32_t ui_list_row(int32_t x, int32_t y, int32_t w, int32_t h, int32_t icon, const char* title, const char* subtitle,
                    const char* tag, bool selected);
// icons may be null; the result is the selected index.
int32_t ui_tabs(int32_t x, int32_t y, int32_t w, int32_t h, const char* const* labels, int32_t count,
                const int32_t* icons, int32_t selected);
// Returns the x after the label.
int32_t ui_row_label(int32_t x, int32_t y, int32_t w, int32_t h, bool focused, const char* label);
void ui_row_label2(int32_t x, int32_t y, int32_t w, int32_t h, bool focused, const char* title,
                   const char* description, bool enabled);
int32_t ui_toggle(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t value);
int32_t ui_toggle_described(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t value,
                            bool enabled, const char* description);
float ui_slider(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, float value, float min, float max);
int32_t ui_option_row(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t index, int32_t count,
                      const char* value_text);
int32_t ui_option_row_described(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t index,
                                int32_t count, const char* value_text, bool enabled, const char* description);
int32_t ui_number_stepper(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t min, int32_t max);
std::string ui_text_field(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, const std::string& text,
                          int32_t maximum);
void ui_key_binding(int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t action);
// Once per frame before a screen with key rows is drawn: binds the key the capture waits for.
void ui_key_capture();
// colours: count RGB triples.
int32_t ui_swatch_row(int32_t x, int32_t y, const char* label, int32_t selected, int32_t count, const float* colours,
                      bool first_is_none);

int32_t ui_columns_width(int32_t total, int32_t n);
int32_t ui_option_box_width(int32_t w);
