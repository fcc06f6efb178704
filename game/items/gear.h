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
void gear_from_json(const Val& trip);

// The camera line's reach of the frame in metres: 80, 115 at tier 2, 160 at tier 3 and above.
float gear_lens_reach();
// What Ada pays on top by camera tier: 1.0, 1.35 at tier 2, 1.8 at tier 3 and above.
float gear_photo_pay_factor();
// The tripod is owned and the hiker sits or moves slower than 0.15 m/s.
bool gear_tripod_steady();
// The upgrade rows of one vendor (0..2) or, read-only, of every vendor (-1), from y down; the y below.
int gear_upgrade_screen(int x, int y, int width, int vendor);
// The flashlight line: battery percent per game hour, and the cosine of the beam's half-angle (-2 all round).
float gear_battery_drain();
float gear_beam_cone();
