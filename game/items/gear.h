// The gear table: 17 lines of lasting equipment with up to four tiers each, the owned tiers'
// reset, and the trip key "gear".
#pragma once
#include <string>

#include "game/items/items.h"
#include "runtime/json.h"

constexpr int GEAR_TIERS = 4;

// Tier slots are line x 4 + tier - 1; slots above a line's max tier hold "", 0, 0.
struct GearTable {
    std::string name[GEAR_LINES * GEAR_TIERS];
    int price[GEAR_LINES * GEAR_TIERS];
    int rep[GEAR_LINES * GEAR_TIERS];
    int vendor[GEAR_LINES];  // 0 Ada, 1 Mateo, 2 June
    int max_tier[GEAR_LINES];
    int icon[GEAR_LINES];  // atlas cell, -1 when the atlas lacks the key
    std::string key[GEAR_LINES];
    std::string help[GEAR_LINES];
    std::string where[GEAR_LINES];
};
extern GearTable gear_table;

// Defines the 17 lines and sets every owned tier to 0.
void gear_table_init();
void gear_line_define(int line, int vendor, const char* key, int max_tier, const char* help, const char* where,
                      const char* name1, int price1, int rep1, const char* name2, int price2, int rep2,
                      const char* name3, int price3, int rep3, const char* name4, int price4, int rep4);
// Every owned tier 0, then the camera line 1.
void gear_reset();
// "none" below tier 1, "" outside the table.
const char* gear_tier_name(int line, int tier);
// Raises the lines of the tools carried in the pack from 0 to 1.
void gear_from_pack();
void gear_to_json(Val& trip);
// Reads "gear"; a negative tier reads as 0, one above the line's max stays as saved.
void gear_from_json(const Val& trip);

// The price of tier t (1..) of a line; 0 outside the table.
int gear_tier_price(int line, int tier);
// The tier after the owned one: name, price and reputation needed; "", 0, 0 at or above the max.
const char* gear_next_name(int line);
int gear_next_price(int line);
int gear_next_rep(int line);
// The line offered by the running survey (12 on odd surveys, 13 on even ones), -1 outside a survey.
int gear_survey_line();
// Lines 12 and 13 show and sell only while the running survey offers them.
bool gear_line_offered(int line);
bool gear_can_buy(int line);
// Buys the next tier: money, the tool into the pack, the toast, telemetry and the chime; 0 refused.
int gear_buy(int line);

// The upgrade page of one vendor (0..2) with buy buttons, or of every vendor read-only (-1).
void gear_upgrade_screen(int x, int y, int width, int vendor);
// The lines the page shows, in line order; their count.
int gear_page_lines(int vendor, int* lines);
// The buy button's label, and whether it is enabled.
std::string gear_button_label(int line, bool* enabled);
// 98 UI pixels a row with its gap.
constexpr int GEAR_ROW_PX = 98;

// Factors of the owned tiers, read at the moment of the call.
int gear_compass_tier();
float gear_lens_reach();
float gear_photo_pay_factor();
float gear_fight_factor();
float gear_bite_factor();
float gear_big_fish_chance();
float gear_jacket_cold_cut();
float gear_stride_factor();
float gear_energy_factor();
float gear_footing_factor();
bool gear_padded_snare();
float gear_battery_drain();
float gear_beam_cone();
float gear_sight_reach();
bool gear_tripod_steady();
