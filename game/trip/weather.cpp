#include "game/trip/weather.h"

WeatherState weather_state = {0, 0, 30.0f, 0, 0.0f, 0.0f, 0, -1, 0.0f, 0.2f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f};

// The chain does not run yet: the weather stays clear.
void weather_update(float, float) {}
void weather_effects_step(float) {}
void weather_new_day() {}

bool weather_is_wet() {
    int s = weather_state.state;
    return (s == 2 || s == 3 || s == 4) && weather_state.intensity > 0.3f;
}

float weather_chill() {
    static const float chill[5] = {0.0f, 1.5f, 5.0f, 7.0f, 10.0f};
    int s = weather_state.state;
    return (s >= 0 && s <= 4 ? chill[s] : 0.0f) * weather_state.intensity;
}
