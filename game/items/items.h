// Items as the trip sees them: the pack, money, the hand, the jacket, gear tiers, timed effects and
// the viewfinder.
#pragma once
#include <string>
#include <vector>

#include "game/items/effects.h"
#include "game/items/viewfinder.h"
#include "runtime/json.h"

constexpr int ITEM_KINDS = 65;
constexpr int GEAR_LINES = 17;
constexpr int GEAR_BOOTS = 5;

// Names, base prices and base stack caps by item kind, built once by items_init.
struct ItemTable {
    std::string names[ITEM_KINDS];  // English source texts, translated at display
    int price[ITEM_KINDS];          // whole dollars
    int cap[ITEM_KINDS];            // the pack's room before any bonus
    int count;                      // kinds added so far
};
extern ItemTable item_table;

// Builds the item table in kind order and empties the pack.
void items_init();
void item_kind_add(int kind, const char* name, int price, int cap);
// k when it is an item kind, else -1.
int item_kind_check(int k);
// The kind's name, the empty text outside 0..64.
const char* item_name(int kind);
const char* item_description(int kind);
// The kind's icon key in the theme's icon index.
const char* item_icon_key(int kind);
// The cell of the kind's icon in the theme's icon index, -1 when it has none; cached on first use.
int item_icon_cell(int kind);
// 0 for the gear that stays in the pack.
bool item_droppable(int kind);

// How many of a kind the pack holds with the carry effects, the pack tier and the survey rule.
int carry_capacity(int kind);
int inv_room(int kind);
// Adds what fits; returns how many were added.
int pack_add(int kind, int n);
// Takes n when the pack holds them, else changes nothing and returns 0.
bool pack_take(int kind, int n);
bool pack_has(int kind);
bool pack_has_at_least(int kind, int n);
int pack_total();
// The 65 counts as a JSON array (trip key "inv").
Val pack_to_json();
// Sets the counts from an "inv" array; missing kinds are 0, extra entries ignored.
void pack_from_json(const Val& arr);
// A new trip's pack: Rope 1, Cloth 2, Torch 1, Battery 1, Camera 1, $40, reputation 0.
void pack_new_trip();
// The pack's trip keys "inv", "money" and "rep" into a trip object, and back (money 40, rep 0 when missing).
void pack_save(Val& trip);
void pack_load(const Val& trip);

// One count per item kind (trip key "inv").
extern int pack_counts[ITEM_KINDS];
// The hiker's dollars.
extern int money;

struct HeldItem {
    int kind;      // -1 empty hands
    int light_on;  // a lit torch or the flashlight
    int radio_on;
};
extern HeldItem held_item;
// The down jacket is worn (trip key "down").
extern int jacket_worn;
// Owned tier per gear line, 0 not owned (4 jacket, 5 boots, 13 bear canister).
extern int gear_tiers[GEAR_LINES];



// Puts a kind from the pack in the hand; -1 empties the hands and lowers a raised camera.
void hold_item(int kind);
// Burns the held torch and drains the flashlight and radio batteries.
void tools_tick(float hours);

// The action of each item kind: its verb on the pack screen and the wheel, doing it, leaving an item
// on the ground, and the photograph taken at a trail sign.
const char* item_action_verb(int kind);
void item_use(int kind);
void item_leave_as_feed(int kind);
void camera_check(int sign);
// The state checks of the quests, the side jobs, the chapter's steps and the daily tasks, in order.
void progress_recheck();
// "empty hands", or the held kind's item name.
const char* held_item_name();
// The climb allowance factor of the boots and the leg effects.
float gear_walk_speed();


// Torch burn minutes (60 when new), flashlight and radio battery 0..100.
struct ToolState {
    float torch, flash, radio;
};
extern ToolState tool_state;
// The tool wheel while it is open on the play screen (game/items/radial.h).
void radial_draw();
// The icon cell of a timed effect's kind, -1 when the theme lacks it; draws nothing itself.
int effect_icons_draw(int kind);
