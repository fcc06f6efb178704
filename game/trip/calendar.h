// The calendar: 10-day months, 12 months to a 120-day year, five seasons, all read from the day
// counter (and the hour, for the rut).
#pragma once
#include <string>

// 0 early summer, 1 high summer, 2 the turn, 3 first snow, 4 deep winter.
int cal_month();         // 0..11
int cal_year();          // from 1
int cal_day_of_month();  // 1..10
int cal_season();
// The season of any day, by the same months.
int cal_season_on(int day);

// Any index above 3 is "deep winter".
const char* cal_season_name(int i);
// The theme's icon cell of the season: "flower", "sun", "leaf", "snow"; -1 when missing.
int cal_season_icon(int i);
// "<season>, day D of 10 - year Y".
std::string cal_date_text();
const char* cal_season_blurb(int i);

// Per-season factors of today's season.
float cold_season_factor();
float wariness_season_factor();
float plant_season_factor();
// The month's forage factor (the plant factor of its season).
float season_forage_mult();
float fish_season_factor();
float storm_chance();
float snow_chance();

// The road and the town's vendors close in deep winter.
bool road_open();
// Dawn and dusk in the turn: strictly between 5 and 8.5 or between 17 and 20.
bool rut_hour();
// Days until the first day of another season, searching 119 days ahead; 0 when none differs.
int cal_days_to_next_season();
