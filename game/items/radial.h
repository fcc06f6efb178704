// The tool wheel: up to 12 slots of what the pack holds in a ring over the view, in four categories
// with pages, pointed at with the mouse or the left stick and chosen on release or click.
// radial_draw is declared with the items.
#pragma once

#include "game/items/items.h"

constexpr int RADIAL_MAX = ITEM_KINDS;
// Pointer units: raw mouse counts, or this for a fully pushed stick.
constexpr float RADIAL_REACH = 150.0f;

struct RadialEntry {
    int kind;
    int mode;  // 0 use, 1 leave as feed
};

struct RadialState {
    int open;
    int latched;    // a click chose: no reopening until the wheel key is released
    int category;   // 0..3, kept between openings
    int page;
    int slot;       // highlighted slot on the page, -1 none
    float px, py;   // pointer offset from the centre, y down
    float fade;     // 0..1
    float time_open;
    int last_frame;
    RadialEntry entries[RADIAL_MAX];  // of the category last built
    int n;
};
extern RadialState radial_state;

// 2 while riding or rowing, else 4.
int radial_category_count();
// "Tools" for anything outside 1..3.
const char* radial_category_name(int category);
// The icon atlas cell of the category's tab, -1 when missing.
int radial_category_icon(int category);
void radial_build(int category);
void radial_add(int kind, int mode);
// Builds the category, counts it, and builds the current category again.
int radial_category_size(int category);
const char* radial_action_label(int kind, int mode);
void radial_page_step(int delta);
void radial_category_set(int category);
int radial_pages(int n);
int radial_per_page(int n);
int radial_page_start(int n, int page);
int radial_page_count(int n, int page);
void radial_open();
// The slot under a pointer offset on a page of n entries, -1 for none.
int radial_slot_at(float dx, float dy, int n);
// n: the entries of the current category.
void radial_choose(int n);
// Once a frame in play.
void radial_update(float dt);
