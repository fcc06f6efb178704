/*
 * Checks how an hour of the day becomes a light direction, colour, exposure, fog and sky turn.
 * Inputs and results all live in globals, so the fixture puts many of them back before each of its
 * tests. A test then sets weather, moon phase or a sun path, calls sky_set_hour and reads the
 * globals it left behind. The order matters: the weather and the photo sun have to be in place
 * before the call that uses them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/scene/sun.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

namespace {

constexpr float PI = 3.14159265358979f;
float deg(float d) { return d * PI / 180.0f; }
// Needs a unit vector, since asinf takes y directly as the sine of the altitude.
float alt_deg(const Vec3& v) { return asinf(v.y) * 180.0f / PI; }
// The inverse of photo_sun: azimuth 0 looks along -z and a positive one turns towards -x. The
// cosine of the altitude scales x and z alike, so it drops out.
float az_of(const Vec3& v) { return atan2f(-v.x, -v.z); }

// A sun of white colour at the given photo azimuth and altitude, the light state fresh, the arc not set.
struct SunTest : ::testing::Test {
    void SetUp() override {
        r3d_dev_state = 0;
        sun_path_on = 0;
        sun_az0 = sun_rot0 = sun_hour0 = sun_way = 0;
        sky_rot_rebuilt = key_az_last = key_alt_last = 0;
        sun_moves = 0;
        sky_haze = 0;
        // The neutral weather: no dimming, a fog factor of 1 and no flash.
        sky_weather_set(0, 1, 0);
        sky_moon_phase = 0.5f;
        sky_moon_illum = 1.0f;
        // Zero lets the next sky_set_hour take its base from fog_density; a base left by an
        // earlier test would otherwise stay in force.
        fog_base_density = 0;
        fog_density = 13.0f / 65536.0f;
        sun_color = {1, 1, 1};
        light_state_init();
    }
    void TearDown() override { r3d_dev_state = -1; }
    // Writes a unit vector straight into the global sun_dir. Call it before sun_path_setup, which
    // takes the starting azimuth from there.
    static void photo_sun(float az, float alt) {
        sun_dir = {-sinf(az) * cosf(alt), sinf(alt), -cosf(az) * cosf(alt)};
    }
};

TEST(SunHelpers, SmoothstepAndWrap) {
    EXPECT_FLOAT_EQ(sky_smoothstep(0, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(sky_smoothstep(0, 1, -3), 0.0f);
    EXPECT_FLOAT_EQ(sky_smoothstep(0, 1, 7), 1.0f);
    EXPECT_FLOAT_EQ(sky_smoothstep(1, 0, 0.0f), 1.0f);  // a falling step
    EXPECT_FLOAT_EQ(sky_smoothstep(1, 0, 1.0f), 0.0f);
    EXPECT_NEAR(sky_angle_wrap(3 * PI), PI, 1e-5);
    EXPECT_NEAR(sky_angle_wrap(-3.5f * PI), 0.5f * PI, 1e-5);
    EXPECT_NEAR(sky_angle_wrap(1000.0f), 1000.0f - 159 * 2 * PI, 1e-2);
    EXPECT_EQ(sky_angle_wrap(INFINITY), 0.0f);  // no endless loop
}

TEST_F(SunTest, HourTable) {
    struct Case {
        float hour, sun_alt, key_alt;
        int moon_key;
    } cases[] = {
        {12.75f, 57.0f, 57.0f, 0},
        {5.5f, -6.0f, 3.0f, 0},
        {20.0f, -6.0f, 3.0f, 0},
    };
    for (const Case& c : cases) {
        sky_set_hour(c.hour);
        EXPECT_NEAR(alt_deg(sun_dir), c.key_alt, 1e-3) << c.hour;
        EXPECT_EQ(moonlight_on, c.moon_key) << c.hour;
    }
    sky_set_hour(5.5f);
    // At 5:30 the sun stands at -6 degrees, though the key light is held at 3. The step gives t =
    // 2/20 = 0.1, and 0.01 x (3 - 0.2) = 0.028, so daylight follows the true altitude and not the
    // held one.
    EXPECT_NEAR(sky_daylight, sky_smoothstep(deg(-8), deg(12), deg(-6)), 1e-6);
    EXPECT_NEAR(sky_daylight, 0.028f, 0.001f);
    EXPECT_GT(sun_color.x, 0.0f);
    sky_set_hour(12.75f);
    EXPECT_FLOAT_EQ(sky_daylight, 1.0f);
    EXPECT_FLOAT_EQ(sun_color.x, 1.0f);  // full strength at noon in clear air
    EXPECT_NEAR(exposure_max, 20.0f, 1e-5);
}

TEST_F(SunTest, MidnightMoon) {
    sky_set_moon_phase(0.5f);
    sky_set_hour(0.0f);
    EXPECT_EQ(moonlight_on, 1);
    EXPECT_NEAR(alt_deg(moon_dir), 52.6f, 0.2f);
    EXPECT_NEAR(alt_deg(sun_dir), alt_deg(moon_dir), 1e-3);  // the moon is the key light
    EXPECT_GT(sun_color.x, 0.0f);
    // A ratio of channels tests the moon's blue tint without depending on its strength.
    EXPECT_NEAR(sun_color.z / sun_color.x, 0.025f / 0.013f, 1e-3);
    EXPECT_NEAR(exposure_max, 8.0f, 1e-4);  // 4.5 + 3.5 at full moon, no daylight

    sky_set_moon_phase(0.0f);  // new moon: below the horizon at midnight, no key light
    EXPECT_EQ(moonlight_on, 1);
    EXPECT_LT(moon_dir.y, 0.0f);
    EXPECT_EQ(sun_color.x, 0.0f);
    EXPECT_EQ(sun_color.y, 0.0f);
    EXPECT_EQ(sun_color.z, 0.0f);
    EXPECT_GE(alt_deg(sun_dir), 6.0f - 1e-3);  // clamped into 6..70 degrees
}

TEST_F(SunTest, HoursWrapAround) {
    struct Pair {
        float a, b;
    } pairs[] = {{24.0f, 0.0f}, {-1.0f, 23.0f}, {49.5f, 1.5f}};
    for (const Pair& p : pairs) {
        sky_set_hour(p.a);
        // Copies are needed because the second sky_set_hour overwrites the same globals.
        Vec3 d = sun_dir, c = sun_color, s = ibl_scale;
        float h = sky_hour;
        sky_set_hour(p.b);
        EXPECT_FLOAT_EQ(h, sky_hour) << p.a;
        EXPECT_NEAR(d.x, sun_dir.x, 1e-5) << p.a;
        EXPECT_NEAR(d.y, sun_dir.y, 1e-5) << p.a;
        EXPECT_NEAR(d.z, sun_dir.z, 1e-5) << p.a;
        EXPECT_NEAR(c.y, sun_color.y, 1e-5) << p.a;
        EXPECT_NEAR(s.z, ibl_scale.z, 1e-5) << p.a;
    }
    // Adding 24 to so small a negative number rounds to exactly 24.0f, so a plain wrap would land
    // on the excluded end of the range.
    sky_set_hour(-1e-9f);
    EXPECT_GE(sky_hour, 0.0f);
    EXPECT_LT(sky_hour, 24.0f);
}

TEST_F(SunTest, HazeAndFlashScaleTheSun) {
    sky_set_hour(12.75f);
    const Vec3 clear = sun_color;
    sky_weather_set(1.0f, 1.0f, 0.0f);
    sky_set_hour(12.75f);
    EXPECT_NEAR(sun_color.x / clear.x, 0.08f, 1e-4);
    sky_weather_set(0.0f, 1.0f, 1.0f);
    sky_set_hour(12.75f);
    // Measured against the clear sun, not the hazy one: the factors start afresh each hour. If
    // they piled up, this would be 0.08 x 3.5 = 0.28.
    EXPECT_NEAR(sun_color.x / clear.x, 3.5f, 1e-4);
    // Values only take effect at the next hour.
    sky_weather_set(1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(sun_color.x / clear.x, 3.5f, 1e-4);
}

TEST_F(SunTest, FogTakesItsNoonBaseOnce) {
    sky_set_hour(12.75f);
    EXPECT_FLOAT_EQ(fog_base_density, 13.0f / 65536.0f);
    fog_density = 1.0f;  // later writes do not move the base
    sky_set_hour(12.75f);
    EXPECT_FLOAT_EQ(fog_base_density, 13.0f / 65536.0f);
    sky_weather_set(0.0f, 2.0f, 0.0f);
    fog_setting = 0.5f;
    sky_set_hour(12.75f);
    // Put back by hand, as SetUp does not assign it and the next test would start with half the
    // fog.
    fog_setting = 1.0f;
    EXPECT_NEAR(fog_density, 13.0f / 65536.0f, 1e-9);  // 2 x 0.5 at noon, no twilight band
}

TEST_F(SunTest, NoAirSwitchFlattensTheGrade) {
    tvtest::EnvGuard dev("R3D_DEV", "1"), air("R3D_NOAIR", "0");
    // Undoes the 0 from SetUp once both variables are set, so that the switches are looked up
    // again during sky_set_hour.
    r3d_dev_state = -1;
    sky_set_hour(6.0f);
    EXPECT_EQ(vol_density, 0.0f);
    EXPECT_EQ(sky_relight, 0.0f);
    EXPECT_EQ(fog_desat, 0.0f);
    EXPECT_NEAR(grade_contrast, 73400.0f / 65536.0f, 1e-6);
    EXPECT_GT(vol_falloff, 0.006f);  // the twilight value is kept
}

TEST_F(SunTest, PathTurnsTheSkyAndCountsMoves) {
    photo_sun(deg(30), deg(40));
    sun_path_setup(deg(96), 10.5f, deg(150));
    EXPECT_EQ(sun_path_on, 1);
    EXPECT_NEAR(sun_az0, deg(30), 1e-5);
    EXPECT_EQ(sun_way, 1.0f);  // +g brings 30 + 127.5 degrees near 150 by evening
    EXPECT_NEAR(az_of(sun_dir), deg(30), 1e-5);
    EXPECT_NEAR(sky_rot, deg(96), 1e-5);
    EXPECT_EQ(sun_moves, 1);  // the first hour always counts
    // The sky turns 15 degrees an hour.
    sky_set_hour(11.5f);
    // One hour after the photo's 10.5, so 96 + 15 for the sky and 30 + 15 for the sun.
    EXPECT_NEAR(sky_rot, deg(111), 1e-4);
    EXPECT_NEAR(sky_rot_sin, sinf(deg(111)), 1e-5);
    EXPECT_NEAR(az_of(sun_dir), deg(45), 1e-4);

    // Around 12:45 the altitude barely moves: only azimuth steps over 4 degrees count.
    sky_set_hour(12.6f);
    int n = sun_moves;
    sky_set_hour(12.6f + 0.26f);  // 3.9 degrees
    EXPECT_EQ(sun_moves, n);
    // Only 0.3 degrees past the previous call, yet it counts, because the distance runs from the
    // last counted move at 12.6.
    sky_set_hour(12.6f + 0.28f);  // 4.2 degrees from the last counted move
    EXPECT_EQ(sun_moves, n + 1);
    sky_set_hour(12.6f + 0.28f);
    EXPECT_EQ(sun_moves, n + 1);
}

TEST_F(SunTest, SunGoesTheOtherWayWhenThatReachesTheEvening) {
    photo_sun(deg(-60), deg(40));
    sun_path_setup(0.0f, 10.5f, deg(150));
    // Forwards, -60 + 127.5 = 67.5 misses 150 by 82.5 degrees; backwards, -187.5 is the same as
    // 172.5 and misses by only 22.5.
    EXPECT_EQ(sun_way, -1.0f);
}

TEST_F(SunTest, ImageLightRebuildsAfterLargeDaylightTurns) {
    photo_sun(deg(30), deg(40));
    sun_path_setup(deg(96), 10.5f, deg(150));
    EXPECT_NEAR(sky_rot_rebuilt, deg(96), 1e-6);
    sky_set_hour(12.5f);  // 30 degrees
    EXPECT_NEAR(sky_rot_rebuilt, deg(96), 1e-6);
    // 2.4 hours x 15 = 36 degrees since the last rebuild, so the limit lies between 30 and 36. The
    // rebuild also moves the reference to 132 degrees.
    sky_set_hour(12.9f);  // 36 degrees in daylight
    EXPECT_NEAR(sky_rot_rebuilt, deg(96 + 36), 1e-4);
    sky_set_hour(23.0f);  // far turned, but night
    EXPECT_LE(sky_daylight, 0.05f);
    EXPECT_NEAR(sky_rot_rebuilt, deg(96 + 36), 1e-4);
}

TEST_F(SunTest, MoonPhaseWrapsAndLights) {
    struct Case {
        // The phase keeps its fraction, with negative values counted back from 1. The light is
        // symmetric about the full moon at 0.5, so 0.25 and 0.75 both give half.
        float given, phase, illum;
    } cases[] = {{0.5f, 0.5f, 1.0f}, {1.25f, 0.25f, 0.5f}, {-0.25f, 0.75f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        sky_set_moon_phase(c.given);
        EXPECT_NEAR(sky_moon_phase, c.phase, 1e-6) << c.given;
        EXPECT_NEAR(sky_moon_illum, c.illum, 1e-6) << c.given;
    }
}

TEST_F(SunTest, NightAmbientAndTwilightGrade) {
    sky_set_hour(12.75f);
    EXPECT_NEAR(ibl_scale.x, 1.0f, 1e-5);
    EXPECT_NEAR(ibl_scale.z, 1.0f, 1e-5);
    sky_set_moon_phase(0.5f);
    sky_set_hour(0.0f);
    // 0.02 x (1 + 1.8) in the red, 0.045 x 2.8 in the blue: a blue moonlit ambient.
    EXPECT_NEAR(ibl_scale.x, 0.056f, 2e-4);
    EXPECT_NEAR(ibl_scale.z, 0.126f, 2e-4);
    EXPECT_LT(grade_saturation, 1.04f);
}

}  // namespace
