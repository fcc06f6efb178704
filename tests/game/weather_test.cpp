#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/trip/rng_streams.h"
#include "game/trip/sleep.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "tests/game/trip_fixture.h"

namespace {

using Weather = TripTest;

const int SEASON_DAY[5] = {1, 21, 51, 71, 91};  // the first day of each season

}  // namespace

TEST_F(Weather, NextStateByDrawSeasonAndEvent) {
    struct Case {
        int from, season, event;
        float r;
        int next;
    };
    const Case cases[] = {
        // From clear.
        {0, 0, -1, 0.0f, 0}, {0, 0, -1, 0.5499f, 0}, {0, 0, -1, 0.55f, 1}, {0, 0, -1, 0.8499f, 1},
        {0, 0, -1, 0.85f, 2}, {0, 4, -1, 0.9999f, 2},
        // From overcast: snow takes 0.7 .. 0.7 + S, a storm 0.7 .. 0.7 + T when T > 0.2.
        {1, 0, -1, 0.3999f, 0}, {1, 0, -1, 0.4f, 2}, {1, 0, -1, 0.7f, 1}, {1, 1, -1, 0.7f, 3},
        {1, 1, -1, 0.9999f, 3}, {1, 2, -1, 0.7f, 4}, {1, 2, -1, 0.78f, 3}, {1, 2, -1, 0.95f, 1},
        {1, 3, -1, 0.7f, 4}, {1, 3, -1, 0.9999f, 4},
        {1, 4, -1, 0.7f, 4}, {1, 4, -1, 0.85f, 4}, {1, 4, -1, 0.9999f, 4},  // deep winter: never a storm
        // From rain.
        {2, 0, -1, 0.4999f, 1}, {2, 0, -1, 0.5f, 0}, {2, 1, -1, 0.5f, 3}, {2, 1, -1, 0.9499f, 3},
        {2, 1, -1, 0.95f, 0}, {2, 3, -1, 0.6f, 4}, {2, 3, -1, 0.75f, 0}, {2, 2, -1, 0.7f, 3},
        // From storm and snow.
        {3, 1, -1, 0.5999f, 2}, {3, 1, -1, 0.6f, 1}, {4, 4, -1, 0.1f, 1}, {4, 4, -1, 0.9f, 1},
        // The week of rain steers every state but a storm.
        {0, 0, 4, 0.6f, 2}, {0, 3, 4, 0.6f, 4}, {0, 0, 4, 0.65f, 1}, {1, 1, 4, 0.1f, 2}, {3, 1, 4, 0.1f, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = SEASON_DAY[c.season];
        valley_event.cur = c.event;
        weather_state.state = c.from;
        rnd_state = rnd_state_drawing(c.r);
        EXPECT_EQ(weather_next_state(), c.next) << "from " << c.from << " season " << c.season << " r " << c.r;
    }
}

TEST_F(Weather, DurationsByState) {
    struct Case {
        int s;
        float lo, hi;
    };
    const Case cases[] = {{0, 5, 19}, {1, 2, 8}, {2, 2, 8}, {3, 1, 3}, {4, 2, 6}, {7, 2, 8}};
    for (const Case& c : cases) {
        rnd_state = rnd_state_drawing(0.0f);
        EXPECT_FLOAT_EQ(weather_duration(c.s), c.lo) << c.s;
        rnd_state = rnd_state_drawing(0.5f);
        EXPECT_FLOAT_EQ(weather_duration(c.s), (c.lo + c.hi) / 2) << c.s;
        rnd_state = rnd_state_drawing(0.9999f);
        EXPECT_NEAR(weather_duration(c.s), c.lo + 0.9999f * (c.hi - c.lo), 1e-4f) << c.s;
    }
}

TEST_F(Weather, ForecastComesTrueSevenTimesInTen) {
    // From clear in early summer: r1 = 0.9 forecasts rain; r2 decides whether it becomes the next state.
    struct Case {
        float r2;
        int next;
    };
    const Case cases[] = {{0.0f, 2}, {0.6999f, 2}, {0.7f, 0}, {0.9999f, 0}};
    for (const Case& c : cases) {
        SetUp();
        const uint32_t w1 = 9000, w2 = (uint32_t)std::lround(c.r2 * 10000.0f);
        rnd_state = rnd_state_where(2, [&](const uint32_t* d) { return d[0] % 10000 == w1 && d[1] % 10000 == w2; });
        weather_new_day();
        EXPECT_EQ(weather_state.forecast, 2) << c.r2;
        EXPECT_EQ(weather_state.next, c.next) << c.r2;
    }
    // A forced front is its own forecast and draws nothing.
    weather_state.forced = 1;
    weather_state.next = 4;
    const uint32_t before = rnd_state;
    weather_new_day();
    EXPECT_EQ(weather_state.forecast, 4);
    EXPECT_EQ(rnd_state, before);
    // Yesterday was wet when it rained or the fire stood in the wet.
    struct Wet {
        int state;
        float rain_h;
        int wet;
    };
    for (const Wet& w : {Wet{0, 0, 0}, Wet{1, 0, 0}, Wet{0, 0.5f, 1}, Wet{2, 0, 1}, Wet{3, 0, 1}, Wet{4, 0, 1}}) {
        weather_state.state = w.state;
        weather_state.rain_h = w.rain_h;
        weather_new_day();
        EXPECT_EQ(weather_state.wet_yesterday, w.wet) << w.state << " " << w.rain_h;
        EXPECT_EQ(weather_state.rain_h, 0.0f);
    }
}

TEST_F(Weather, SeededChainsRepeat) {
    // Two runs from one seed over four game days of high summer give the same chain of states.
    auto run = [](uint32_t seed) {
        rnd_state = seed;
        legends_reset();
        weather_reset();
        weather_state.bolt_timer = 0.0f;
        valley_event = {-1, 0, 100, 0};
        std::vector<int> chain = {weather_state.state};
        clock_day = 21;
        clock_hour = 8.0f;
        for (int i = 0; i < 96 * 60; ++i) {  // a game minute a step
            const int before = weather_state.state;
            time_advance(1.0f);
            if (weather_state.state != before) chain.push_back(weather_state.state);
        }
        return chain;
    };
    // The day steps of the valley (the legends) draw from the same state, so the seed is the first of a
    // few whose four days change the weather more than three times.
    uint32_t seed = 0;
    std::vector<int> a;
    for (uint32_t s : {0x12345678u, 0x2468ACEu, 0x13579BDu, 0xCAFEF00Du, 0x5EED5EEDu, 0x0BADF00Du, 0x600DCAFEu}) {
        a = run(s);
        if (a.size() > 3u) {
            seed = s;
            break;
        }
    }
    ASSERT_NE(seed, 0u);
    const auto b = run(seed), c = run(seed ^ 0xBADC0DEu);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GT(a.size(), 3u);
    EXPECT_EQ(a.front(), 0);  // a new trip starts clear
    for (const auto& r : {a, c}) {
        for (size_t i = 1; i < r.size(); ++i) {
            const int from = r[i - 1], to = r[i];
            EXPECT_TRUE(from != 4 || to == 1) << "snow is followed by overcast";
            EXPECT_TRUE(from != 3 || to == 2 || to == 1) << "a storm is followed by rain or overcast";
        }
    }
}

TEST_F(Weather, PeriodChangesTheirToastsAndTheForcedFront) {
    struct Case {
        int prev, next;
        float hour;
        const char* toast;
        float fresh;
    };
    const Case cases[] = {
        {0, 2, 12, "Rain starts to fall on the lake.", 0},
        {2, 2, 12, "Rain starts to fall on the lake.", 0},  // the same state starting again
        {1, 3, 12, "Thunder rolls over the Bells.", 0},
        {1, 4, 12, "Snow. The valley goes quiet and hard.", 0},
        {2, 0, 12, "The front goes through and the air comes up clear behind it.", 0.6f},
        {3, 0, 20, "The front goes through and the air comes up clear behind it.", 0.6f},
        {2, 0, 21, nullptr, 0},
        {1, 0, 12, nullptr, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        clock_hour = c.hour;
        weather_state.state = c.prev;
        weather_state.next = c.next;
        weather_state.left = 0.001f;
        weather_update(0.05f, 0.002f);
        EXPECT_EQ(weather_state.state, c.next);
        EXPECT_GT(weather_state.left, 0.9f);
        if (c.toast) {
            EXPECT_EQ(toast_texts(), std::vector<std::string>{c.toast}) << c.prev << " " << c.next;
        } else {
            EXPECT_TRUE(toast_texts().empty()) << c.prev << " " << c.next;
        }
        EXPECT_NEAR(weather_state.fresh_air, c.fresh > 0 ? c.fresh - 0.002f : 0.0f, 1e-6f);  // counted down
    }
    // The front the radio forced lasts at least 5 hours and clouds over after.
    SetUp();
    weather_state = {1, 2, 0.001f, 2, 0, 0, 1, 1, 0, 0.2f, 0, 0, 0, 0, 0, 0};
    rnd_state = rnd_state_where(2, [](const uint32_t* d) { return d[1] % 10000 == 0; });  // rain for 2 hours
    weather_update(0.05f, 0.002f);
    EXPECT_EQ(weather_state.state, 2);
    EXPECT_EQ(weather_state.next, 1);
    EXPECT_EQ(weather_state.forced, 0);
    EXPECT_FLOAT_EQ(weather_state.left, 5.0f);
}

TEST_F(Weather, IntensityWindAndClearNights) {
    weather_state.state = 2;
    weather_state.left = 5.0f;
    weather_state.next = 1;
    weather_update(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(weather_state.intensity, 0.5f);
    EXPECT_FLOAT_EQ(weather_state.wind, 0.2f + 0.3f * 0.3f);
    weather_update(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(weather_state.intensity, 1.0f);
    // Fading out before a clear spell.
    weather_state.left = 0.4f;
    weather_state.next = 0;
    weather_update(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(weather_state.intensity, 0.5f);

    // The wind turns toward its target by at most 0.12 rad a second, the short way round.
    struct Wind {
        int state;
        float hour, deg;
    };
    for (const Wind& w : {Wind{0, 8, 124}, Wind{0, 12, 304}, Wind{3, 12, 210}, Wind{4, 8, 60}}) {
        SetUp();
        weather_state.state = w.state;
        clock_hour = w.hour;
        const float target = std::remainder(w.deg * 3.14159265f / 180.0f, 2.0f * 3.14159265f);
        wind_dir_step(1.0f);
        EXPECT_NEAR(weather_state.dir, target > 0 ? 0.12f : -0.12f, 1e-5f) << w.deg;
        for (int i = 0; i < 60; ++i) wind_dir_step(1.0f);
        EXPECT_NEAR(weather_state.dir, target, 1e-4f) << w.deg;
    }

    // The night-sky job keeps the nights clear.
    SetUp();
    side_job_state.state[3] = 1;
    clock_hour = 22.0f;
    weather_state.state = 2;
    weather_state.left = 5.0f;
    weather_state.next = 2;
    weather_clear_nights();
    EXPECT_EQ(weather_state.left, 0.5f);
    EXPECT_EQ(weather_state.next, 0);
    weather_state = {0, 2, 0.2f, 0, 0, 0, 0, -1, 0, 0.2f, 0, 0, 0, 0, 0, 0};
    weather_clear_nights();
    EXPECT_EQ(weather_state.left, 1.0f);
    EXPECT_EQ(weather_state.next, 0);
    clock_hour = 12.0f;
    weather_state.left = 0.2f;
    weather_clear_nights();
    EXPECT_EQ(weather_state.left, 0.2f);
    side_job_state.state[3] = 0;
}

TEST_F(Weather, LightningOnlyInAStrongStorm) {
    weather_state.state = 3;
    weather_state.left = 5.0f;
    weather_state.next = 3;
    weather_state.intensity = 0.5f;
    weather_state.bolt_timer = 0.01f;
    weather_update(0.0f, 0.0f);
    EXPECT_EQ(weather_state.flash, 0.0f);
    EXPECT_EQ(weather_state.bolt_timer, 0.01f);
    weather_state.intensity = 0.9f;
    rnd_state = rnd_state_drawing(0.5f);
    weather_update(0.02f, 0.0f);
    EXPECT_EQ(weather_state.flash, 1.0f);
    EXPECT_FLOAT_EQ(weather_state.bolt_timer, 9.0f + 0.5f * 25.0f);
    weather_update(0.05f, 0.0f);
    EXPECT_FLOAT_EQ(weather_state.flash, 1.0f - 9.0f * 0.05f);

    // A guest strikes from lane 2 of the random streams and leaves the shared state alone.
    SetUp();
    party_mode = 2;
    weather_state.state = 3;
    weather_state.intensity = 1.0f;
    weather_state.bolt_timer = 0.01f;
    rng_streams_init();
    rng_streams[2] = 0x390CE3C7u;
    const uint32_t shared = rnd_state;
    weather_effects_step(0.02f);
    uint32_t x = 0x390CE3C7u;
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    EXPECT_EQ(weather_state.bolt_timer, 9.0f + (float)((x & 0x7FFFFFFFu) % 26));
    EXPECT_EQ(weather_state.flash, 1.0f);
    EXPECT_EQ(rnd_state, shared);
    EXPECT_FLOAT_EQ(sky_flash, 1.0f);
}

TEST_F(Weather, WetnessFireInTheWetSkyAndMist) {
    weather_state.state = 2;
    weather_state.intensity = 1.0f;
    weather_state.left = 5.0f;
    weather_state.next = 2;
    weather_wetness_step(1.0f);
    EXPECT_FLOAT_EQ(weather_state.wetness, 0.085f);
    EXPECT_FLOAT_EQ(ground_wet, 0.085f);
    weather_state.state = 4;  // snow wets nothing; it dries slowly
    weather_wetness_step(1.0f);
    EXPECT_FLOAT_EQ(weather_state.wetness, 0.085f * 0.98f);

    // The fire in rain: without the tarp it burns twice as fast; under it the rain hours count.
    weather_state.state = 2;
    fire_state = {1, 100.0f};
    weather_update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(fire_state.fuel, 70.0f);
    EXPECT_EQ(weather_state.rain_h, 0.0f);
    tarp_up = 1;
    weather_update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(fire_state.fuel, 70.0f);
    EXPECT_FLOAT_EQ(weather_state.rain_h, 0.5f);

    // The sky's inputs: cover x intensity, the fog and the flash.
    struct Sky {
        int state;
        float intensity, cover, fog;
    };
    for (const Sky& s : {Sky{0, 0, 0, 1}, Sky{1, 1, 0.55f, 1 + 2.2f * 0.55f}, Sky{3, 0.5f, 0.475f, 1 + 2.2f * 0.475f},
                         Sky{4, 1, 0.75f, 1 + 2.2f * 0.75f + 2.5f}}) {
        weather_state.state = s.state;
        weather_state.intensity = s.intensity;
        weather_state.wet_yesterday = 0;
        weather_effects_step(0.0f);
        EXPECT_FLOAT_EQ(sky_haze, s.cover) << s.state;
        EXPECT_FLOAT_EQ(sky_fog_factor, s.fog) << s.state;
        EXPECT_FLOAT_EQ(weather_cover(), s.cover) << s.state;
    }
    // Morning mist after a wet day: thick at dawn, gone by nine.
    weather_state = {0, 0, 10, 0, 0, 0, 0, -1, 0, 0.2f, 0, 1, 0, 0, 0, 0};
    struct Mist {
        float hour, mist;
    };
    for (const Mist& m : {Mist{4.4f, 0}, Mist{4.5f, 5}, Mist{6.75f, 1.25f}, Mist{9.0f, 0}, Mist{9.1f, 0}}) {
        clock_hour = m.hour;
        EXPECT_NEAR(weather_morning_mist(), m.mist, 1e-4f) << m.hour;
    }
    clock_hour = 6.75f;
    EXPECT_TRUE(weather_misty());
    weather_effects_step(0.0f);
    EXPECT_FLOAT_EQ(sky_fog_factor, 1.0f + 1.25f);
}

TEST_F(Weather, StreakTableAndReset) {
    weather_state.state = 3;
    weather_state.wetness = 0.4f;
    weather_precip_table();
    const float first[4] = {weather_streaks[0][0], weather_streaks[0][1], weather_streaks[0][2], weather_streaks[0][3]};
    const uint32_t lane = rng_streams[1];
    for (const auto& row : weather_streaks) {
        EXPECT_TRUE(row[0] >= 0.0f && row[0] < 1.0f && row[1] >= 0.0f && row[1] < 1.0f);
        EXPECT_TRUE(row[2] >= 0.9f && row[2] < 1.7f);
        EXPECT_TRUE(row[3] >= 0.02f && row[3] < 0.05f);
    }
    // The table comes from the fixed lane state every time.
    rng_next(1);
    weather_precip_table();
    EXPECT_EQ(weather_streaks[0][0], first[0]);
    EXPECT_EQ(weather_streaks[0][3], first[3]);
    EXPECT_EQ(rng_streams[1], lane);
    // The reset: 30 hours of clear weather; the ground keeps its wetness.
    EXPECT_EQ(weather_state.state, 0);
    EXPECT_EQ(weather_state.left, 30.0f);
    EXPECT_EQ(weather_state.forced_day, -1);
    EXPECT_EQ(weather_state.wind, 13107.0f / 65536.0f);
    EXPECT_EQ(weather_state.wetness, 0.4f);
}

TEST_F(Weather, TripKeys) {
    weather_state = {2, 3, 4.25f, 1, 1.5f, -2.0f, 1, 7, 0.3f, 0.9f, 1.0f, 1, 0.2f, 0.5f, 3.0f, 0.0f};
    Val obj = json_object();
    weather_save(obj);
    EXPECT_EQ(json_write(obj),
              "{\"wx\":2,\"wx_next\":3,\"wx_left\":4250,\"wx_fc\":1,\"wx_rain_h\":1500,\"wx_dir\":-2000,"
              "\"wx_forced\":1,\"wx_force_day\":7}");
    weather_state = {};
    weather_load(obj);
    EXPECT_EQ(weather_state.state, 2);
    EXPECT_EQ(weather_state.next, 3);
    EXPECT_FLOAT_EQ(weather_state.left, 4.25f);
    EXPECT_EQ(weather_state.forecast, 1);
    EXPECT_NEAR(weather_state.dir, -2.0f, 1e-5f);
    EXPECT_EQ(weather_state.forced, 1);
    EXPECT_EQ(weather_state.forced_day, 7);
    EXPECT_EQ(weather_state.intensity, 1.0f);  // saved in rain: full rain at once
    EXPECT_EQ(weather_state.wind, 13107.0f / 65536.0f);
    // Missing keys and states outside the five.
    weather_load(json_parse("{\"wx\":9,\"wx_fc\":-3}"));
    EXPECT_EQ(weather_state.state, 0);
    EXPECT_EQ(weather_state.forecast, 0);
    EXPECT_EQ(weather_state.left, 10.0f);
    EXPECT_EQ(weather_state.forced_day, -1);
    EXPECT_EQ(weather_state.intensity, 0.0f);
}

TEST_F(Weather, TextsAndQueries) {
    const char* forecasts[] = {"clear skies over the Bells, frost by morning",
                               "cloud building over the ridge this afternoon",
                               "rain moving up the valley; keep your wood under something",
                               "thunderstorms likely; stay off the water and off the ridge",
                               "snow above the lake; a hard cold night", "snow above the lake; a hard cold night"};
    for (int f = 0; f < 6; ++f) {
        weather_state.forecast = f;
        EXPECT_STREQ(weather_forecast_text(), forecasts[f]);
    }
    EXPECT_STREQ(weather_state_name(3), "storm");
    EXPECT_STREQ(weather_state_name(8), "clear");
    // The bite wait: weather, season and the spawning run.
    clock_day = 51;  // the turn: fish factor 1.5
    weather_state.state = 2;
    weather_state.intensity = 1.0f;
    EXPECT_FLOAT_EQ(fish_bite_wait_mult(), 0.65f / 1.5f);
    valley_event.cur = 1;
    EXPECT_FLOAT_EQ(fish_bite_wait_mult(), 0.65f / 1.5f * 0.5f);
    weather_state.state = 1;
    EXPECT_FLOAT_EQ(fish_bite_wait_mult(), 0.85f / 1.5f * 0.5f);
    weather_state.state = 3;
    EXPECT_FLOAT_EQ(weather_noise_cover(), 1.0f - 0.3f * 0.95f * 1.2f);
    EXPECT_FALSE(weather_can_row());
    weather_state.intensity = 0.4f;
    EXPECT_TRUE(weather_can_row());
    EXPECT_FLOAT_EQ(weather_chill(), 7.0f * 0.4f);
    EXPECT_TRUE(weather_is_wet());
    EXPECT_EQ(weather_icon(0), -1);  // no icon atlas loaded here
}

TEST_F(Weather, OnlyWorldStepsCountTheHoursDown) {
    weather_precip_table();
    clock_day = 5;
    clock_hour = 23.0f;
    rnd_state = 0x12345678u;
    sleep_now();
    EXPECT_EQ(clock_day, 6);
    EXPECT_EQ(weather_state.left, 30.0f);  // the skipped night did not run the chain
    const float before = weather_state.left;
    world_step(1.0f);
    EXPECT_NEAR(weather_state.left, before - 60.0f / 3600.0f, 1e-5f);
}
