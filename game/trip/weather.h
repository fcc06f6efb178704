// The valley's weather: a five-state chain that the host or solo game advances in game hours, with
// the daily forecast, the radio front and clear nights the story asks for, wind, ground wetness and
// lightning, and the streaks and flash drawn over the screen.
#pragma once

struct Val;

// 0 clear, 1 overcast, 2 rain, 3 storm, 4 snow.
struct WeatherState {
    int state;       // "wx"
    int next;        // "wx_next"
    float left;      // game hours the state still lasts ("wx_left")
    int forecast;    // "wx_fc"
    float rain_h;    // hours today of the lit fire in the wet under the tarp ("wx_rain_h")
    float dir;       // wind direction, radians ("wx_dir")
    int forced;      // the next state was forced by the radio ("wx_forced")
    int forced_day;  // the day of the last radio toast, -1 none ("wx_force_day")
    float intensity; // 0..1
    float wind;      // wind strength 0..1
    float target_dir;
    int wet_yesterday;
    float fresh_air;  // game hours of clear air after a front
    float wetness;    // ground wetness 0..1 (not reset)
    float bolt_timer; // seconds to the next lightning (not reset)
    float flash;      // 0..1
};
extern WeatherState weather_state;
// Hours today of the lit fire in the wet under the tarp (the same value as weather_state.rain_h).
extern float& rain_fire_hours;

constexpr int WEATHER_STREAKS = 220;
// Rain and snow streaks: x fraction, y fraction, speed, length.
extern float weather_streaks[WEATHER_STREAKS][4];

// "clear", "overcast", "rain", "storm", "snow"; any other index "clear".
const char* weather_state_name(int s);
// The chain step, from the clock (host and solo); dt real seconds, hours game hours.
void weather_update(float dt, float hours);
// The visual step of every world step, guests included.
void weather_effects_step(float dt);
// The daily forecast.
void weather_new_day();
// The state that follows the current one; draws from the shared random state.
int weather_next_state();
// Hours a state lasts; draws from the shared random state.
float weather_duration(int s);
// Fills the streak table from lane 1 of the random streams and resets the weather.
void weather_precip_table();
// Rain or snow streaks and the lightning flash over the window.
void weather_hud_draw();
// The theme's icon cell: "cloud", "rain", "wind", "snow"; "sun" 06:00-20:00 else "moon" when clear.
int weather_icon(int s);
const char* weather_forecast_text();
// How much of the hiker's noise still carries to animals.
float weather_noise_cover();
// Multiplier of the fishing bite wait.
float fish_bite_wait_mult();
// Misty after a wet day on a clear morning; 0 outside 04:30 - 09:00.
float weather_morning_mist();
void weather_wetness_step(float dt);
void weather_radio();
void weather_clear_nights();
void wind_dir_step(float dt);

// The trip file's weather keys.
void weather_save(Val& obj);
void weather_load(const Val& obj);

// Rain, storm or snow with intensity above 0.3.
bool weather_is_wet();
// The sky's cloud cover: cover x intensity.
float weather_cover();
// Overcast 1.5, rain 5, storm 7, snow 10, times the intensity.
float weather_chill();
// The boat refuses in a storm above 0.4.
bool weather_can_row();
// The story wants the fire kept through rain and the tarp is up.
bool radio_step_active();
// A clear night is wanted for the sky now.
bool clear_night_wanted();
bool weather_misty();
bool weather_fresh_air();
// 1 while the after-front light lasts (photographs count it as good light).
int weather_good_light();
void weather_reset();
