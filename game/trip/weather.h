// The valley's weather: a five-state chain advanced in game hours, with its effects.
#pragma once

// 0 clear, 1 overcast, 2 rain, 3 storm, 4 snow.
struct WeatherState {
    int state;       // "wx"
    int next;        // "wx_next"
    float left;      // game hours the state still lasts ("wx_left")
    int forecast;    // "wx_fc"
    float rain_h;    // "wx_rain_h"
    float dir;       // wind direction, radians ("wx_dir")
    int forced;      // "wx_forced"
    int forced_day;  // "wx_force_day", -1 none
    float intensity; // 0..1
    float wind;      // wind strength 0..1
    float target_dir;
    int wet_yesterday;
    float fresh_air;  // game hours
    float wetness;    // ground wetness 0..1
    float bolt_timer; // seconds
    float flash;      // 0..1
};
extern WeatherState weather_state;

void weather_update(float dt, float hours);
void weather_effects_step(float dt);
void weather_new_day();
// Rain, storm or snow with intensity above 0.3.
bool weather_is_wet();
// Overcast 1.5, rain 5, storm 7, snow 10, times the intensity.
float weather_chill();
