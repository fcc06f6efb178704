/*
 * Turns an hour of the day into the outdoor light: sun and moon directions, key and ambient
 * colour, fog, grade, exposure ceiling and sky rotation. sun_path_setup fixes the arc from the sun
 * direction a sky load left, so it runs after the load; sky_set_hour then derives the rest from
 * the hour, the moon phase and the weather. A new phase recomputes at once, while sky_weather_set
 * only stores values that the next sky_set_hour picks up.
 */
#include "render3d/scene/sun.h"

#include <cmath>

#include "runtime/devswitch.h"

static DevFlag no_air = {"R3D_NOAIR", -1, 0};

int sun_path_on = 0;
float sun_az0 = 0, sun_rot0 = 0, sun_hour0 = 0, sun_way = 0;
float sky_rot_rebuilt = 0;
float key_az_last = 0, key_alt_last = 0;
int sun_moves = 0;
float sky_hour = 0;
int moonlight_on = 0;
float sky_fog_factor = 1.0f, sky_flash = 0;
float fog_base_density = 0;
float fog_setting = 1.0f;
SunState sun_state = {&sky_hour, &sky_daylight, &sun_dir.x, &sun_color.x, &moon_dir.x, &sky_moon_phase};

namespace {
constexpr float PI = 3.14159265358979f;

// The tuning constants are 16.16 values: the nearest multiple of 1/65536.
constexpr float Q(double v) { return (float)((double)(long long)(v * 65536.0 + (v < 0 ? -0.5 : 0.5)) / 65536.0); }
constexpr float deg(float d) { return d * PI / 180.0f; }
// Edges are in degrees, x in radians.
float S(float a, float b, float x) { return sky_smoothstep(deg(a), deg(b), x); }
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
void set3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
// Azimuth 0 points along -z and a quarter turn along -x; sun_path_setup inverts this with
// atan2f(-x, -z).
Vec3 dir_of(float az, float alt) { return {-sinf(az) * cosf(alt), sinf(alt), -cosf(az) * cosf(alt)}; }
}  // namespace

// Descending edges give a falling ramp, which the moonlight fade uses. The edges must differ,
// since their difference is the divisor.
float sky_smoothstep(float e0, float e1, float x) {
    float t = clampf((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float sky_angle_wrap(float a) {
    // Infinity would never leave the loops below.
    if (!std::isfinite(a)) return 0.0f;
    while (a > PI) a -= 2.0f * PI;
    while (a < -PI) a += 2.0f * PI;
    return a;
}

void sky_weather_set(float haze, float fog_factor, float flash) {
    sky_haze = haze;
    sky_fog_factor = fog_factor;
    sky_flash = flash;
}

void sun_path_setup(float rot0, float hour0, float evening) {
    sun_rot0 = rot0;
    sun_hour0 = hour0;
    sky_rot_rebuilt = rot0;
    // sun_dir must still hold the photographed sun here, because sky_set_hour overwrites it.
    sun_az0 = atan2f(-sun_dir.x, -sun_dir.z);
    float g = (19.0f - hour0) * deg(15.0f);
    // Compares where the sun would stand at 19:00 going either way round and keeps the way that
    // ends nearer the evening azimuth. From 13:00 it travels 90 degrees.
    float p = fabsf(sky_angle_wrap(sun_az0 + g - evening));
    float q = fabsf(sky_angle_wrap(sun_az0 - g - evening));
    sun_way = q < p ? -1.0f : 1.0f;
    sun_path_on = 1;
    key_az_last = 1000.0f;
    sky_set_hour(hour0);
}

void sky_set_moon_phase(float p) {
    p = fmodf(p, 1.0f);
    if (p < 0) p += 1.0f;
    sky_moon_phase = p;
    // Phase 0 gives 0, a quarter 0.5 and a half 1.
    sky_moon_illum = (1.0f - cosf(2.0f * PI * p)) / 2.0f;
    sky_set_hour(sky_hour);
}

void sky_set_hour(float hour) {
    // 1. The hour of the day.
    float c = fmodf(hour, 24.0f);
    // fmodf keeps the sign: -1 becomes 23.
    if (c < 0) c += 24.0f;
    if (!(c < 24.0f)) c = 0.0f;  // -tiny mod 24 rounds up to 24; NaN gives midnight
    sky_hour = c;
    // 2..3. The sun on its arc.
    const float d = (c - 5.5f) / 14.5f * PI;
    // The sine spans 5:30 to 20:00, so the altitude is -6 degrees at both ends and peaks at 57 at
    // 12:45.
    const float e = deg(-6.0f + 63.0f * sinf(d));
    float f = sun_az0 + (c - sun_hour0) * deg(15.0f) * sun_way;
    // 4..8. Daylight and the sun's colour.
    sky_daylight = S(-8, 12, e);
    // Only the light's altitude is held at 3 degrees or more; the fades keep using the true
    // altitude e.
    float k = fmaxf(e, deg(3.0f));
    const float m = S(0, 24, e);
    // Green and blue fall off near the horizon: at altitude 0 they are 0.55 and 0.28 of their full
    // share, which warms the light.
    const float o = Q(0.55) + Q(0.45) * m;
    const float w = Q(0.28) + Q(0.72) * m;
    const float u = clampf(sky_haze, 0.0f, 1.0f);
    const float v = 1.0f - Q(0.92) * u + 2.5f * sky_flash;
    const Vec3& base = sun_color_base;
    Vec3 key = {base.x * sky_daylight * v, base.y * sky_daylight * o * v, base.z * sky_daylight * w * v};
    // 9. The moon.
    const float a = 2.0f * PI * sky_moon_phase;
    // The moon trails the sun by its phase; at phase 0.5 it stands opposite in azimuth.
    const float h = f - a * sun_way;
    const float B = deg(-6.0f + 63.0f * sinf(d - a));
    moon_dir = dir_of(h, B);
    // 10. The moon takes the key light once the sun is 7 degrees down.
    moonlight_on = 0;
    if (e < deg(-7.0f)) {
        moonlight_on = 1;
        k = clampf(B, deg(6.0f), deg(70.0f));
        // The moonlight starts from 0 at the switch and is full at -16 degrees, while the sun has
        // faded to under 1 percent by then, so the change of direction hardly shows.
        const float G = S(-7, -16, e) * S(-4, 8, B) * (Q(0.06) + Q(0.94) * sky_moon_illum);
        key = {base.x * Q(0.013) * G, base.y * Q(0.0165) * G, base.z * Q(0.025) * G};
        f = h;
    }
    // 11.
    sun_dir = dir_of(f, k);
    sun_color = key;
    // 12..13. The ambient factor.
    const float F = S(-10, 2, e) * (1.0f - S(2, 18, e));
    const float n = moonlight_on ? 1.0f + Q(1.8) * sky_moon_illum : 1.0f;
    // The night floor, raised up to 2.8 times by a full moon, blends to exactly 1 at full
    // daylight.
    float r = Q(0.02) * n + (1.0f - Q(0.02) * n) * sky_daylight;
    float g = Q(0.026) * n + (1.0f - Q(0.026) * n) * sky_daylight;
    float b = Q(0.045) * n + (1.0f - Q(0.045) * n) * sky_daylight;
    // F peaks at a sun altitude of 2 degrees, giving 1.35 times the red and 0.75 times the blue.
    r *= 1.0f + Q(0.35) * F;
    b *= 1.0f - 0.25f * F;
    const float grey = (r + g + b) * Q(0.3333) + Q(0.6) * sky_flash;
    const float mix = Q(0.7) * u, dim = 1.0f - Q(0.55) * u;
    ibl_scale = {(r + (grey - r) * mix) * dim, (g + (grey - g) * mix) * dim, (b + (grey - b) * mix) * dim};
    // 14..16. Fog, colour grade, sky relighting and volumetric light.
    if (fog_base_density == 0) fog_base_density = fog_density;
    const float M = S(2, 26, e);
    // Weights for the air: M for a high sun, O for twilight, N for night. O is 1 between 1 and 2
    // degrees.
    const float O = S(-12, 1, e) * (1.0f - M);
    const float N = 1.0f - S(-14, -4, e);
    vol_falloff = Q(0.006) + Q(0.004) * O;
    if (!r3d_dev_flag(&no_air)) {
        // Starts from the captured base, not the last result, or the factors would compound with
        // every call.
        fog_density = fog_base_density * (1.0f + 1.5f * O) * (1.0f + Q(1.2) * u) * sky_fog_factor * fog_setting;
        fog_height_falloff = Q(0.002) * (1.0f + Q(1.6) * O);
        fog_inscatter = (Q(0.012) + Q(0.16) * O) * (1.0f - Q(0.7) * u);
        fog_desat = Q(1.15) + Q(0.7) * u;
        set3(grade_wb, Q(1.02) + Q(0.1) * O - Q(0.03) * M - Q(0.06) * N, 1.0f + Q(0.012) * O,
                    Q(0.97) + Q(0.055) * M + Q(0.13) * N - Q(0.09) * O);
        set3(grade_lift, Q(0.004) + Q(0.013) * O - Q(0.002) * (M + N), Q(0.004) + Q(0.008) * O - Q(0.001) * N,
                      Q(0.012) + Q(0.004) * O + Q(0.013) * M);
        set3(grade_gain, Q(0.99), Q(0.995), 1.0f);
        grade_contrast = Q(1.12) + Q(0.11) * M - Q(0.17) * u - Q(0.06) * N;
        grade_saturation = Q(1.04) + Q(0.12) * O - Q(0.2) * u - Q(0.12) * N;
        sky_relight = S(-10, 1, e) * (1.0f - 0.75f * u);
        vol_density = (Q(0.0003) + Q(0.0007) * O) * (1.0f - Q(0.55) * u);
        vol_mist = Q(0.4) * O * (1.0f - Q(0.4) * u);
    } else {
        fog_density = fog_base_density * sky_fog_factor * fog_setting;
        fog_height_falloff = Q(0.002);
        fog_inscatter = Q(0.02);
        fog_desat = 0;
        set3(grade_wb, Q(1.02), 1.0f, Q(0.97));
        set3(grade_lift, Q(0.004), Q(0.004), Q(0.012));
        set3(grade_gain, Q(0.99), Q(0.995), 1.0f);
        grade_contrast = Q(1.12);
        grade_saturation = Q(1.04);
        sky_relight = 0;
        vol_density = 0;
        vol_mist = 0;
    }
    // 18. The exposure ceiling.
    const float z = moonlight_on ? 4.5f + 3.5f * sky_moon_illum : 4.5f;
    // Full daylight allows 20, a full moon at night 8, a moonless night 4.5.
    exposure_max = z + (20.0f - z) * sky_daylight;
    // 19. The sky turns with the sun; the image-based light follows after a large turn in sky_daylight,
    // built when a frame is next drawn.
    const float rot = sun_rot0 + (c - sun_hour0) * deg(15.0f) * sun_way;
    // Stores the angle only: sky_rotation_set would replace the sun_dir computed above.
    sky_rotation_store(rot);
    if (fabsf(sky_angle_wrap(rot - sky_rot_rebuilt)) > deg(35.0f) && sky_daylight > Q(0.05)) {
        sky_rot_rebuilt = rot;
        sky_precompute_deferred();
    }
    // 20. Significant moves of the key light.
    if (fabsf(sky_angle_wrap(f - key_az_last)) > deg(4.0f) || fabsf(k - key_alt_last) > deg(3.0f)) {
        // The marks move only when a move counts, so small steps add up; 4 degrees of azimuth is
        // 16 minutes.
        key_az_last = f;
        key_alt_last = k;
        sun_moves += 1;
    }
}
