// The pack screen: a modal panel with the Items, Craft, Photos and Gear pages, its chips, popups and
// footer, and the held Make button of the craft page.
#pragma once
#include <string>

// The open page is the game input's pack_page: 0 Items, 1 Craft, 2 Photos, 3 Gear.
// The selected item kind (Items) or recipe (Craft), -1 none.
extern int pack_selected;
extern int craft_filter_makeable;
struct CraftHold {
    int recipe;  // -1 none
    float seconds;
};
extern CraftHold craft_hold;
// The Items page's footer text, rebuilt every frame.
extern std::string pack_status_line;

// 1 when Close was pressed.
bool pack_screen();
void craft_hold_tick(float dt);
void craft_hold_begin(int recipe);
void craft_make(int recipe);
// Fills the group's recipe list (only the makeable ones while the filter is on); how many.
int craft_group_list(int group);
extern int craft_group_items[256];
std::string recipe_inputs_text(int recipe);
void craft_input_tile(int x, int y, int size, int kind, int need);
const char* craft_filter_label();
// The status line of the Items page for the pack as it stands.
std::string pack_status_text();
