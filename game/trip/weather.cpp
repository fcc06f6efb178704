/*
 * Advances a chain of weather states and turns it into rain, fog, wind, lightning and gameplay
 * factors. The next state is always chosen ahead, so the forecast, the radio and the clear-night
 * wish work by changing next and left before the countdown in weather_update runs out. Two time
 * scales run side by side: hours are game hours and drive the countdowns, while dt is real seconds
 * and drives the smoothing. weather_effects_step then hands the result to the sky and water, and
 * weather_hud_draw paints over the window from the same state.
 */
#include "game/trip/weather.h"

#include <algorithm>
#include <cmath>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/calendar.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/valley_events.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "platform/sound.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/water.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// A reference, not a copy, so resets and loads show through it. It can be bound ahead of the
// definition below because the header declares the object and its storage is static.
float& rain_fire_hours = weather_state.rain_h;
// Values are matched to fields by position, so a new field in the middle of the struct needs its
// value at the same place here.
WeatherState weather_state = {0, 0, 30.0f, 0, 0.0f, 0.0f, 0, -1, 0.0f, 13107.0f / 65536.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f};
float weather_streaks[WEATHER_STREAKS][4];

static const float PI = 3.14159265358979f;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// A draw in [0, 1) in steps of 1/10000 from the shared random state.
static float draw_unit() { return (float)(rnd_next() % 10000) / 10000.0f; }
// Snow counts as wet here, though weather_wetness_step does not let it wet the ground.
static bool wet_state(int s) { return s == 2 || s == 3 || s == 4; }
static int state_ok(int s) { return s >= 0 && s <= 4 ? s : 0; }

const char* weather_state_name(int s) {
    static const char* names[5] = {"clear", "overcast", "rain", "storm", "snow"};
    return names[state_ok(s)];
}

void weather_reset() {
    WeatherState& w = weather_state;
    w.state = w.next = 0;
    w.left = 30.0f;
    w.intensity = w.flash = w.rain_h = 0.0f;
    // About 0.2, the strength weather_update settles to in clear weather.
    w.wind = 13107.0f / 65536.0f;
    w.dir = w.target_dir = 0.0f;
    w.wet_yesterday = 0;
    w.fresh_air = 0.0f;
    w.forecast = 0;
    w.forced = 0;
    w.forced_day = -1;
}

int weather_next_state() {
    const float r = draw_unit();
    const float T = storm_chance(), S = snow_chance();
    const int s = weather_state.state;
    // In the week of rain the chain never picks clear: 65 draws in 100 give rain or snow, the rest
    // overcast. A storm keeps its own rule below, which leads to rain or overcast anyway.
    if (valley_event_is(4) && s != 3) return r < 0.65f ? (S > 0.3f ? 4 : 2) : 1;
    switch (s) {
    // The one draw is cut into bands, and snow is tested before storm, so it takes the shared band
    // first. With no snow and a storm chance of 0.25, a draw of 0.8 gives a storm (below 0.95) and
    // 0.97 stays overcast.
    case 1:
        if (r < 0.4f) return 0;
        if (r < 0.7f) return 2;
        if (S > 0.0f && r < 0.7f + S) return 4;
        if (T > 0.2f && r < 0.7f + T) return 3;
        return 1;
    // Snow and storm share the band above 0.5. With no snow and a storm chance of 0.3, a draw of
    // 0.6 gives a storm and 0.85 clears the sky.
    case 2:
        if (r < 0.5f) return 1;
        if (S > 0.3f && r < 0.75f) return 4;
        if (T > 0.2f && r < 0.5f + T) return 3;
        return 0;
    case 3:
        return r < 0.6f ? 2 : 1;
    case 4:
        return 1;
    default:
        return r < 0.55f ? 0 : r < 0.85f ? 1 : 2;
    }
}

// Clear lasts 5 to 19 hours, overcast and rain 2 to 8, a storm 1 to 3 and snow 2 to 6. The draw is
// spent before the range check, so an unknown state uses one as well.
float weather_duration(int s) {
    static const float base[5] = {5, 2, 2, 1, 2}, span[5] = {14, 6, 6, 2, 4};
    const float r = draw_unit();
    if (s < 0 || s > 4) return 2.0f + r * 6.0f;
    return base[s] + r * span[s];
}

void weather_new_day() {
    WeatherState& w = weather_state;
    // 1.
    w.wet_yesterday = w.rain_h != 0.0f || wet_state(w.state);
    // Cleared after wet_yesterday has looked at it. That flag sees the banked fire hours and the
    // state at the rollover, not the whole day's weather.
    w.rain_h = 0.0f;
    // 2. The forecast comes true seven times in ten.
    if (w.forced) {
        // A front forced by the radio stays due: the forecast follows it instead of drawing a new
        // state over it.
        w.forecast = w.next;
        return;
    }
    w.forecast = weather_next_state();
    // When the draw fails, next keeps its earlier value and the forecast may turn out wrong.
    if (draw_unit() < 0.7f) w.next = w.forecast;
}

void weather_wetness_step(float dt) {
    WeatherState& w = weather_state;
    const float target = w.state == 2 ? 0.85f * w.intensity : w.state == 3 ? w.intensity : 0.0f;
    // Ground wets five times as fast as it dries: a step of 0.1 s closes 1% of the gap when
    // wetting and 0.2% when drying. The clamp below keeps a long step from overshooting.
    const float rate = target < w.wetness ? dt * 0.02f : dt * 0.1f;
    w.wetness += (target - w.wetness) * clampf(rate, 0.0f, 1.0f);
    ground_wet = w.wetness;
}

bool radio_step_active() { return story_wants_kind(10) && tarp_up; }

void weather_radio() {
    if (!radio_step_active()) return;
    WeatherState& w = weather_state;
    if (wet_state(w.state)) {
        // The wet spell lasts until the story's hours are banked.
        if (fire_state.lit && w.left < 1.2f && w.rain_h < (float)story_want_count(10)) {
            // Topping up the hours holds off the change in weather_update. Setting next to the
            // same state keeps the wet going even if one step is longer than 1.2 hours.
            w.left = 1.2f;
            w.next = w.state;
        }
        return;
    }
    if (w.forced || clock_hour < 7.0f || clock_hour > 16.5f) return;
    const bool snow = snow_chance() > 0.3f;
    w.next = w.forecast = snow ? 4 : 2;
    // Keeps weather_new_day from replacing the front, and weather_clear_nights from cancelling it
    // while the sky is not clear.
    w.forced = 1;
    w.left = std::fmin(w.left, 1.5f);
    // A front can be forced again later the same day, but the toast is shown once a day.
    if (w.forced_day != clock_day) {
        w.forced_day = clock_day;
        toast(snow ? "The radio: snow moving up the valley within the hour. Keep the fire going under the tarp."
                   : "The radio: rain moving up the valley within the hour. Keep the fire going under the tarp.");
    }
}

bool clear_night_wanted() {
    // The night spans midnight, so the two hour tests are joined with or.
    return (story_wants_flag(6) || side_job_state.state[3] == 1) && (clock_hour > 20.0f || clock_hour < 4.0f);
}

void weather_clear_nights() {
    if (!clear_night_wanted()) return;
    WeatherState& w = weather_state;
    if (w.state != 0 && !w.forced) {
        // Half an hour is also where weather_update starts fading toward a clear next state, so
        // the sky begins to open at once.
        w.left = std::fmin(w.left, 0.5f);
        w.next = 0;
    } else if (w.state == 0) {
        // Refilled at each step while the night is wanted, so an already clear sky does not run
        // out.
        w.left = std::fmax(w.left, 1.0f);
        w.next = 0;
    }
}

void wind_dir_step(float dt) {
    WeatherState& w = weather_state;
    float deg = 124.0f;
    // Day and night winds are exactly opposite, 180 degrees apart. The storm and snow lines come
    // after and override the hour.
    if (clock_hour > 10.0f && clock_hour < 19.0f) deg = 304.0f;
    if (w.state == 3) deg = 210.0f;
    if (w.state == 4) deg = 60.0f;
    w.target_dir = angle_wrap(deg * PI / 180.0f);
    const float turn = 0.12f * dt;
    // The wrapped difference takes the wind across the zero angle without a detour. At 0.12
    // radians a second the half turn between night and day takes about 26 seconds.
    w.dir = angle_wrap(w.dir + clampf(angle_wrap(w.target_dir - w.dir), -turn, turn));
}

static void thunder() {
    sound_thunder();
}

void weather_update(float dt, float hours) {
    WeatherState& w = weather_state;
    // 1..3.
    weather_wetness_step(dt);
    // The radio and clear-night steps run before the countdown, so the hours they set already hold
    // in this step.
    weather_radio();
    weather_clear_nights();
    // 4.
    w.left -= hours;
    if (w.left < 0.0f) {
        const int prev = w.state;
        w.state = w.next;
        // Must follow the state change, because weather_next_state chooses from the current state.
        w.next = weather_next_state();
        w.left = weather_duration(w.state);
        if (w.forced) {
            w.forced = 0;
            // A forced front lasts at least 5 hours and at least 3 more than the story asks: a
            // wish for 4 hours gives 7 or longer. Overcast follows it.
            w.left = std::max({w.left, (float)story_want_count(10) + 3.0f, 5.0f});
            w.next = 1;
        }
        // Needs a direct change from rain or storm to clear in daylight; a front that passes
        // through overcast first brings no fresh air.
        if (w.state == 0 && (prev == 2 || prev == 3) && clock_hour >= 6.0f && clock_hour <= 20.0f) {
            w.fresh_air = 0.6f;
            toast("The front goes through and the air comes up clear behind it.");
        }
        if (w.state == 3) {
            toast("Thunder rolls over the Bells.");
            sound_warn();
        } else if (w.state == 2) {
            toast("Rain starts to fall on the lake.");
        } else if (w.state == 4) {
            toast("Snow. The valley goes quiet and hard.");
        }
    }
    // 5..6.
    float target = w.state == 0 || (w.left < 0.5f && w.next == 0) ? 0.0f : 1.0f;
    // The target drops to zero in the last half hour before a clear state, so rain thins out ahead
    // of the change. Capping the step at 1 prevents overshoot on a long frame.
    w.intensity += (target - w.intensity) * std::fmin(1.0f, dt * 0.5f);
    target = w.state == 3 ? 1.0f : w.state == 2 ? 0.5f : 0.2f;
    w.wind += (target - w.wind) * std::fmin(1.0f, dt * 0.3f);
    // 7..8.
    wind_dir_step(dt);
    w.flash *= std::fmax(0.0f, 1.0f - 9.0f * dt);
    // 9.
    if (w.state == 3 && w.intensity > 0.5f) {
        // The timer runs only in a storm above half strength and keeps its value in between. It
        // starts at zero, so the first such storm flashes at once.
        w.bolt_timer -= dt;
        if (w.bolt_timer < 0.0f) {
            w.bolt_timer = 9.0f + draw_unit() * 25.0f;
            w.flash = 1.0f;
            thunder();
        }
    }
    // 10..11.
    if (w.fresh_air > 0.0f) w.fresh_air -= hours;
    // Under the tarp, wet hours are banked toward the radio step's goal; without it the rain or
    // snow costs the fire 60 fuel per game hour.
    if (fire_state.lit && weather_is_wet()) {
        if (tarp_up)
            w.rain_h += hours;
        else
            fire_state.fuel -= hours * 60.0f;
    }
}

static float cover_of(int s) {
    static const float cover[5] = {0.0f, 0.55f, 0.8f, 0.95f, 0.75f};
    return cover[state_ok(s)];
}

float weather_cover() { return cover_of(weather_state.state) * weather_state.intensity; }

float weather_morning_mist() {
    const WeatherState& w = weather_state;
    if (!w.wet_yesterday || w.state != 0) return 0.0f;
    if (clock_hour < 4.5f || clock_hour > 9.0f) return 0.0f;
    // Falls from 1 at 04:30 to 0 at 09:00 and is then squared, so the mist thins quickly: 06:45
    // gives 1.25. weather_misty needs more than 1 and so ends just before 07:00.
    const float t = clampf((9.0f - clock_hour) / 4.5f, 0.0f, 1.0f);
    return 5.0f * t * t;
}

void weather_effects_step(float dt) {
    WeatherState& w = weather_state;
    // 1. A guest's chain is the host's; its lightning is its own.
    if (party_mode == 2) {
        w.flash *= std::fmax(0.0f, 1.0f - 9.0f * dt);
        if (w.state == 3 && w.intensity > 0.5f) {
            w.bolt_timer -= dt;
            if (w.bolt_timer < 0.0f) {
                // Drawn from lane 2 of the random streams, so a guest's lightning leaves the
                // shared random state untouched. The gap is 9 to 34 whole seconds.
                w.bolt_timer = 9.0f + (float)(rng_next(2) % 26);
                w.flash = 1.0f;
                thunder();
            }
        }
    }
    // 2..4.
    const float cover = cover_of(w.state);
    // At full intensity a storm gives 1 + 2.2 x 0.95 = 3.09, and snow 1 + 2.2 x 0.75 + 2.5 = 5.15,
    // before any mist.
    float fog = 1.0f + 2.2f * cover * w.intensity + weather_morning_mist();
    if (w.state == 4) fog += 2.5f * w.intensity;
    sky_weather_set(cover * w.intensity, fog, w.flash);
    water_rain = w.state == 2 || w.state == 3 ? w.intensity : 0.0f;
}

void weather_precip_table() {
    rng_streams_init();
    // Fixing the lane's start gives the same streaks on each run. It has to come after the streams
    // are set up and before the first draw.
    rng_streams[1] = 0x29D0129Fu;
    for (auto& row : weather_streaks) {
        row[0] = rng_unit(1);
        row[1] = rng_unit(1);
        row[2] = 0.9f + rng_unit(1) * 0.8f;
        row[3] = 0.02f + rng_unit(1) * 0.03f;
    }
    weather_reset();
}

void weather_hud_draw() {
    const WeatherState& w = weather_state;
    const float W = (float)r3d_window_w(), H = (float)r3d_window_h();
    if (wet_state(w.state) && w.intensity >= 0.05f) {
        const bool snow = w.state == 4;
        // The number of streaks grows with intensity: 0.5 draws 110 of them.
        const int count = (int)(220.0f * w.intensity);
        const float alpha = (snow ? 0.8f : 0.35f) * w.intensity;
        const float drift = w.wind * 0.25f;
        const float e = ui_clock;
        for (int i = 0; i < count && i < WEATHER_STREAKS; ++i) {
            const float* row = weather_streaks[i];
            const float speed = snow ? row[2] * 0.15f : row[2];
            // Positions follow from the table and ui_clock alone, so nothing is stored per streak;
            // fmod brings a streak that leaves the bottom back in at the top.
            const float y = std::fmod(row[1] + e * speed, 1.0f);
            float x = std::fmod(row[0] + e * drift * speed, 1.0f);
            if (snow) {
                // The sway can push x slightly below zero, and fmod keeps the sign, so 1 is added
                // before wrapping.
                x = std::fmod(x + 0.01f * std::sin(e * 1.3f + (float)i * 0.7f) + 1.0f, 1.0f);
                overlay_disc(x * W, y * H, 2.4f, 6, 1.0f, 1.0f, 1.0f, alpha);
            } else {
                const float len = row[3] * H;
                overlay_line(x * W, y * H, x * W + len * drift, y * H + len, 1.6f, 0.8f, 0.88f, 1.0f, alpha);
            }
        }
    }
    // Drawn after the streaks so that the flash brightens them too.
    if (w.flash > 0.05f) {
        overlay_texture(overlay_white_tex);
        overlay_quad(0.0f, 0.0f, W, H, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, w.flash * 0.35f);
    }
}

int weather_icon(int s) {
    switch (s) {
    case 1: return ui_icon_index("cloud");
    case 2: return ui_icon_index("rain");
    case 3: return ui_icon_index("wind");
    case 4: return ui_icon_index("snow");
    default: return ui_icon_index(clock_hour >= 6.0f && clock_hour <= 20.0f ? "sun" : "moon");
    }
}

// Reads the forecast, not next, so the text can announce weather that does not arrive.
const char* weather_forecast_text() {
    switch (weather_state.forecast) {
    case 0: return "clear skies over the Bells, frost by morning";
    case 1: return "cloud building over the ridge this afternoon";
    case 2: return "rain moving up the valley; keep your wood under something";
    case 3: return "thunderstorms likely; stay off the water and off the ridge";
    default: return "snow above the lake; a hard cold night";
    }
}

// A full storm gives 1 - 0.3 x 0.95 x 1.2, about 0.66 of the noise.
float weather_noise_cover() { return 1.0f - 0.3f * weather_cover() * 1.2f; }

float fish_bite_wait_mult() {
    const WeatherState& w = weather_state;
    float m = 1.0f;
    if (w.state == 2) m = 1.0f - 0.35f * w.intensity;
    if (w.state == 1) m = 1.0f - 0.15f * w.intensity;
    // A higher season factor shortens the wait, and it must not be zero. Full rain gives 0.65,
    // halved to 0.325 during the spawning run, before the season and survey factors.
    return m / fish_season_factor() * spawning_bite_term();
}

bool weather_is_wet() { return wet_state(weather_state.state) && weather_state.intensity > 0.3f; }

float weather_chill() {
    static const float chill[5] = {0.0f, 1.5f, 5.0f, 7.0f, 10.0f};
    return chill[state_ok(weather_state.state)] * weather_state.intensity;
}

bool weather_can_row() { return !(weather_state.state == 3 && weather_state.intensity > 0.4f); }
bool weather_misty() { return weather_morning_mist() > 1.0f; }
bool weather_fresh_air() { return weather_state.fresh_air > 0.0f; }
int weather_good_light() { return weather_fresh_air() ? 1 : 0; }

void weather_save(Val& obj) {
    const WeatherState& w = weather_state;
    json_object_set(obj, "wx", json_int(w.state));
    json_object_set(obj, "wx_next", json_int(w.next));
    json_object_set(obj, "wx_left", json_from_float(w.left));
    json_object_set(obj, "wx_fc", json_int(w.forecast));
    json_object_set(obj, "wx_rain_h", json_from_float(w.rain_h));
    json_object_set(obj, "wx_dir", json_from_float(w.dir));
    json_object_set(obj, "wx_forced", json_int(w.forced ? 1 : 0));
    json_object_set(obj, "wx_force_day", json_int(w.forced_day));
}

void weather_load(const Val& obj) {
    // Gives the fields that are not saved their start values. Wetness and the lightning timer keep
    // what they held before the load.
    weather_reset();
    WeatherState& w = weather_state;
    // States outside the five read as clear.
    w.state = state_ok(json_get_int(obj, "wx", 0));
    w.next = state_ok(json_get_int(obj, "wx_next", 0));
    w.left = json_get_float(obj, "wx_left", 10.0f);
    w.forecast = state_ok(json_get_int(obj, "wx_fc", 0));
    w.rain_h = json_get_float(obj, "wx_rain_h", 0.0f);
    w.dir = angle_wrap(json_get_float(obj, "wx_dir", 0.0f));
    w.forced = json_get_bool(obj, "wx_forced", 0);
    w.forced_day = json_get_int(obj, "wx_force_day", -1);
    // Intensity is not saved, so a trip resumed in rain starts at full strength instead of fading
    // in.
    w.intensity = w.state != 0 ? 1.0f : 0.0f;
}
