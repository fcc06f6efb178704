// Advice cards: the built-in table of 64 cards, the condition of each, the rail of at most three
// cards the HUD shows, the advice screen of the card the player opened, and the cards hidden for good
// (settings key "tips_off").
#pragma once
#include <vector>

#include "runtime/json.h"

// One card. Texts are English source texts, translated when drawn.
struct Cond {
    int sev;   // 0..3, 3 the most urgent
    int icon;  // icon-atlas cell of the symbol, -1 when the key is missing
    int item;  // item kind whose picture stands for the card, -1: the icon instead
    const char* line;   // the rail's short line
    const char* title;  // the advice screen's heading
    const char* s1;
    const char* s2;
    const char* s3;
    int i1, i2, i3;     // step pictures: an icon cell below 1000 (-1 missing), or 1000 + item kind
    const char* later;  // the tip sentence at the foot of the advice screen
};

constexpr int ADVICE_TABLE_N = 64;  // cards in the table
constexpr int ADVICE_FLAGS = 128;   // hidden flags, one per possible card number
constexpr int ADVICE_RAIL_MAX = 3;

// The table in card-number order (a card's number is its position, stored in "tips_off", so no card
// ever moves); empty until advice_cards_init.
extern std::vector<Cond*> advice_cards;
extern int advice_built;
// The number the builder gave each card; -1 before the table exists.
extern int advice_card_no[ADVICE_TABLE_N];

// Builds the table on the first call; every later call returns at once.
void advice_cards_init();
// Appends one card; its number.
int advice_card_add(int sev, int icon, int item, const char* line, const char* title, const char* s1, const char* s2,
                    const char* s3, int i1, int i2, int i3, const char* later);
// The step-picture code of an item kind.
int advice_item_icon(int kind);
// True when a step-picture code cannot be drawn.
bool advice_icon_missing(int code);

// The selection: the rail (most urgent first), the highlighted position, the open card (-1 none) and
// the seconds to the next selection (0: select at the next call).
extern int advice_rail[ADVICE_RAIL_MAX];
extern int advice_rail_count;
extern int advice_rail_pos;
extern int advice_focus;
extern float advice_timer;

// Does card n's condition hold now; false off the playing screen and for numbers that are no card's.
bool advice_condition(int n);
// Once a second of dt: refills the rail and keeps or drops the focus.
void advice_select(float dt);

// The partial tests of the conditions; none changes any state.
bool advice_pack_has_tool();
bool advice_pack_kind_full();
float advice_alert_max();
bool advice_bear_within(float r);
int advice_roll_subjects(int n);
bool advice_new_species_within(float r);
bool advice_snare_waiting();
int advice_craftable_count();
bool advice_job_ready();
bool advice_job_on_board();
bool advice_gear_affordable();
int advice_roll_value();
bool advice_sign_near();

// The rail, drawn by the HUD frame with its margin; the y it stacks up from.
void advice_hud_cards(int margin);
int advice_rail_bottom();
// Palette index of a severity: 7, 9, 12, 8 for 3, 2, 1, 0.
int advice_severity_colour(int sev);
// The keys of the playing screen: Left, Right and Enter on an open card, then the tip-card action.
void advice_key_cycle();
void advice_focus_toggle();
void advice_focus_step(int step);
// Hides the open card for good, saves the settings and says so.
void advice_hide_current();
// The advice screen over the game while a card is open.
void advice_screen();
// One step box of the advice screen.
void advice_card_draw(int x, int y, int w, int number, const char* text, int picture);

// One flag per card number 0..127, non-zero = hidden; zero at program start.
extern int advice_hidden[ADVICE_FLAGS];
bool advice_hidden_get(int n);
void advice_hidden_set(int n, int on);
int advice_hidden_count();
void advice_hidden_clear();
// The numbers of the hidden cards, ascending ("tips_off").
Val advice_hidden_to_json();
// Clears every flag, then sets those the array names from 0 to 127.
void advice_hidden_from_json(const Val& value);
