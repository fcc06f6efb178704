// Test 10: the night sky: a week of moon steps, the moon's height by hour and phase, moonlight and
// the night-sky blue by the lit fraction, the stars hidden by a full moon from the Overlook, and the
// phase across a reload. No world step runs: the sky is driven through its setters.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/photo_score.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/placement.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/sun.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr float PITCH_UP = 45.0f * 3.14159265358979f / 180.0f;

std::string num(float v, float scale) { return selftest_num((double)v * scale); }

// The clock and the sky at the same hour.
void selftest_hour(float h) {
    clock_hour = h;
    sky_set_hour(h);
}

float moon_height() { return sun_state.moon_dir ? sun_state.moon_dir[1] : moon_dir.y; }

// The key light's three channels: the moon's light at night.
float light_sum() { return sun_color.x + sun_color.y + sun_color.z; }

}  // namespace

int selftest10() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    int pass = 1;

    // 1. Seven days of the moon, measured along the shorter arc.
    const float start = moon_phase;
    for (int i = 0; i < 7; ++i) {
        moon_phase = std::fmod(moon_phase + 1.0f / 29.5f, 1.0f);
        sky_set_moon_phase(moon_phase);
    }
    float week = std::fabs(moon_phase - start);
    if (week > 0.5f) week = 1.0f - week;
    selftest_say("selftest10: a week moves the phase " + num(week, 100.0f) + "% of a month (" + moon_phase_name() +
                 ")");
    if (week < q16(0.18) || week > q16(0.28)) pass = 0;

    // 2. Where the moon stands: full at 01:00, a crescent in the evening and before dawn.
    sky_set_moon_phase(0.5f);
    selftest_hour(1.0f);
    const float full_h = moon_height(), full_lit = sky_moon_illum;
    sky_set_moon_phase(q16(0.12));
    selftest_hour(21.0f);
    const float cres21 = moon_height();
    selftest_hour(3.0f);
    const float cres3 = moon_height();
    selftest_say("selftest10: full at 01:00 height " + num(full_h, 100.0f) + "/100, crescent at 21:00 " +
                 num(cres21, 100.0f) + "/100, at 03:00 " + num(cres3, 100.0f) + "/100");
    if (!(full_h > 0.0f && cres21 > 0.0f && cres3 < cres21)) pass = 0;

    // 3. Moonlight and the night sky's blue, new against full.
    clock_hour = 1.0f;
    sky_set_moon_phase(0.0f);
    sky_set_hour(1.0f);
    const float new_light = light_sum(), new_blue = ibl_scale.z, new_lit = sky_moon_illum;
    sky_set_moon_phase(0.5f);
    sky_set_hour(1.0f);
    const float full_light = light_sum(), full_blue = ibl_scale.z;
    selftest_say("selftest10: moonlight new " + num(new_light, 10000.0f) + " vs full " + num(full_light, 10000.0f) +
                 " (x10000), night sky " + num(new_blue, 1000.0f) + " vs " + num(full_blue, 1000.0f));
    if (!(3.0f * new_light < full_light && new_blue < full_blue)) pass = 0;

    // 4. The lit fractions of stages 3 and 2.
    selftest_say("selftest10: illum new " + num(new_lit, 100.0f) + "% -> full " + num(full_lit, 100.0f) + "%");
    if (!(full_lit > q16(0.95) && new_lit < q16(0.05))) pass = 0;

    // 5. Looking up from the Overlook sign before midnight on a clear night.
    selftest_hour(23.5f);
    weather_state.state = 0;
    const Thing* overlook = nullptr;
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 1 && t->active) {
            overlook = t;
            break;
        }
    if (!overlook) {
        selftest_say("selftest10: no Overlook sign to look up from");
        pass = 0;
    } else {
        hiker_place(overlook->x, overlook->z, hiker_state.yaw);
        hiker_state.cam_pitch = PITCH_UP;
        camera_orbit_update(1.0f);
        camera_state.pitch = PITCH_UP;
        sky_set_moon_phase(0.5f);
        sky_set_hour(clock_hour);
        photo_evaluate(-1);
        const int under_full = photo_eval.night_sky;
        sky_set_moon_phase(0.0f);
        sky_set_hour(clock_hour);
        photo_evaluate(-1);
        const int under_new = photo_eval.night_sky;
        selftest_say("selftest10: stars under a full moon " + std::to_string(under_full) + ", under a new one " +
                     std::to_string(under_new));
        if (under_full != 0) pass = 0;
    }

    // 6. The phase kept in the trip file.
    sky_set_moon_phase(q16(0.33));
    moon_phase = q16(0.33);
    trip_save();
    moon_phase = 0.0f;
    const bool loaded = trip_load();
    selftest_say("selftest10: reload -> phase " + num(moon_phase, 100.0f) + "%");
    if (!loaded || std::fabs(moon_phase - q16(0.33)) > q16(0.02)) pass = 0;

    return pass;
}
