// Seasonal foliage tint and snow line: grass, aspens, flowers, blades and snow follow the month.
#pragma once

struct Layer;

// The month position of a day: 0 <= m < 12, 0.1 a day.
float season_month_of(int day);
// Of today (the trip's day counter).
float season_month();
void grass_season_tint(Layer* layer, float r, float g, float b);
void aspen_season_tint(Layer* layer, float r, float g, float b);
float snow_line_season();
// The flower and tuft brightness of today.
float flower_season_brightness();
// Also rewrites the grass-blade colours of the foliage programs.
void foliage_season_tint();
