/*
 * Derives today's position in the year and recolours grass, aspens, flowers, tufts and blades from
 * it, along with the snow line. Each result is computed from fixed base values and not from the
 * previous tint, so repeated calls do not add up. The ramps return to the base by month 12, which
 * lets the year wrap without a visible jump.
 */
#include "render3d/models/foliage_tint.h"

#include "game/trip/maps.h"
#include "game/trip/trip_state.h"
#include "render3d/models/cover.h"
#include "render3d/models/foliage.h"
#include "render3d/models/forest.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_draw.h"

static inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// A month is ten days and a year 120: day 57 gives 5.6, day 120 gives 11.9 and day 121 is 0 again.
// Days count from 1; day 0 would give -0.1.
float season_month_of(int day) {
    int d = day - 1;
    return (float)((d / 10) % 12) + (float)(d % 10) / 10.0f;
}

float season_month() { return season_month_of(clock_day); }

// The blends are chained, each starting from the last one's result, so a later ramp overrides an
// earlier one. At month 5.5 the first is half done: red is scaled by about 1.39, turning 0.40 into
// 0.556.
void grass_season_tint(Layer* layer, float r, float g, float b) {
    if (!layer) return;
    static const float f1[3] = {q16(1.78), q16(1.22), q16(0.44)};
    static const float f2[3] = {q16(1.45), q16(0.98), q16(0.6)};
    float m = season_month();
    float t1 = smoothstep(q16(4.6), q16(6.4), m), t2 = smoothstep(q16(7.6), q16(9.4), m);
    float t3 = smoothstep(q16(10.8), 12.0f, m);
    const float base[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        float c = base[i];
        float a = lerp(c, f1[i] * c, t1);
        a = lerp(a, f2[i] * c, t2);
        layer->tint[i] = lerp(a, c, t3);
    }
}

// Gold and brown are final colours here, not factors on the base as for grass, so between months
// 6.6 and 7.2 all variants show the same gold.
void aspen_season_tint(Layer* layer, float r, float g, float b) {
    if (!layer) return;
    static const float gold[3] = {q16(2.1), q16(1.05), q16(0.1)};
    static const float brown[3] = {q16(0.72), 0.5f, q16(0.34)};
    float m = season_month();
    float t1 = smoothstep(q16(5.2), q16(6.6), m), t2 = smoothstep(q16(7.2), q16(8.6), m);
    float t3 = smoothstep(q16(10.6), q16(11.6), m);
    const float base[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        float a = lerp(base[i], gold[i], t1);
        a = lerp(a, brown[i], t2);
        layer->tint[i] = lerp(a, base[i], t3);
    }
}

// Reads the map's own value, not the global it ends up in, so the result does not drift. A map
// line of 1000 falls to 400 by month 8.2 and to -150 by 10.2, then climbs back from 10.6.
float snow_line_season() {
    float s = map_current ? map_current->snow_line : 0.0f;
    float m = season_month();
    float a = lerp(s, q16(0.4) * s, smoothstep(q16(6.4), q16(8.2), m));
    a = lerp(a, -150.0f, smoothstep(q16(8.2), q16(10.2), m));
    return lerp(a, s, smoothstep(q16(10.6), 12.0f, m));
}

// Full until month 5.8 and down to a floor of 0.04 from 7.6 to 10.8, so flowers never turn fully
// black. At month 6.7 it is about 0.52.
float flower_season_brightness() {
    float m = season_month();
    float fade = smoothstep(q16(5.8), q16(7.6), m), back = smoothstep(q16(10.8), 12.0f, m);
    float v = 1.0f - fade;
    return q16(0.04) + q16(0.96) * (v + (1.0f - v) * back);
}

void foliage_season_tint() {
    if (!map_current) return;
    // A map value of zero leaves the global snow line untouched.
    if (map_current->snow_line != 0.0f) snow_line = snow_line_season();

    struct Base {
        float r, g, b;
    };
    // The grass card layers in the order the cover set-up makes them: "d", "e", "f", "a", "b", "c".
    static const Base grass[6] = {
        {q16(0.40), q16(0.52), q16(0.34)}, {q16(0.52), q16(0.54), q16(0.33)}, {q16(0.38), q16(0.47), q16(0.45)},
        {q16(0.43), q16(0.54), q16(0.36)}, {q16(0.56), q16(0.56), q16(0.34)}, {q16(0.36), q16(0.49), q16(0.40)},
    };
    // Paired by index with the colours cover_plant gives the same layers; a change to one table
    // needs the same change in the other.
    for (size_t i = 0; i < grass_layers.size() && i < 6; ++i)
        grass_season_tint(grass_layers[i], grass[i].r, grass[i].g, grass[i].b);

    float m = season_month();
    float k = smoothstep(q16(4.6), q16(6.4), m);
    float back = smoothstep(q16(10.8), 12.0f, m);
    // One factor runs both ways: it holds at 1 from month 6.4 to 10.8, then falls, reaching 0.5 at
    // 11.4.
    if (back > 0.0f) k = k * (1.0f - back);
    static const float b0[3] = {2949, 3932, 1638}, b1[3] = {6881, 4588, 786};
    static const float t0[3] = {14418, 17695, 8520}, t1[3] = {31457, 24904, 5243};
    for (int i = 0; i < 3; ++i) {
        blade_base_color[i] = lerp(b0[i] / 65536.0f, b1[i] / 65536.0f, k);
        blade_tip_color[i] = lerp(t0[i] / 65536.0f, t1[i] / 65536.0f, k);
    }

    float I = flower_season_brightness();
    // All three channels get the same value, replacing whatever tint the layer had.
    for (Layer* l : flower_layers)
        if (l) l->tint[0] = l->tint[1] = l->tint[2] = I;
    if (blade_layer) blade_layer->tint[0] = blade_layer->tint[1] = blade_layer->tint[2] = I;

    static const Base aspen[4] = {
        {q16(0.86), q16(0.88), q16(0.72)}, {q16(0.84), q16(0.87), q16(0.70)},
        {q16(0.88), q16(0.90), q16(0.74)}, {q16(0.82), q16(0.86), q16(0.68)},
    };
    // A variant that failed to load stays in the list as null, which keeps the indices paired with
    // the table; the call skips it.
    if (aspen_layers.size() >= 4)
        for (int i = 0; i < 4; ++i) aspen_season_tint(aspen_layers[i], aspen[i].r, aspen[i].g, aspen[i].b);
}
