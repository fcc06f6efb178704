/*
 * photo_evaluate walks the animals, keeps those in view and in the clear, scores each one and
 * stores the best score, its critique and a caption of all subjects in photo_eval. Scores come
 * from the live camera, clock, weather and sun, so they hold only for the moment of the call.
 * photo_score leaves its parts in the shared photo_parts, and photo_critique reads them from
 * there, so the critique must be taken before the next animal is scored. After the animals, the
 * landmark, water, trail sign and night sky can add to the caption.
 */
#include "game/items/photo_score.h"

#include <cmath>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/hud/particles.h"
#include "game/items/gear.h"
#include "game/items/photo_roll.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "ui/ui_frame.h"

PhotoParts photo_parts = {0.0f, 0.0f, 0.0f, 0.0f, 0};
PhotoEval photo_eval = {"the valley", 0, 0, 0, "", -1, 0};

static const float PI = 3.14159265358979f;
static const float DEG = PI / 180.0f;

// The subject's size in world units. An animal of size class 2 that is a legend at scale 1 gives
// 1.9 * 1.15, about 2.19; an unknown species keeps the middle size of 1.1.
float photo_subject_size(const Animal& a) {
    float s = fx16(1.1);
    const int sp = a.sp >= 0 && a.sp < SPECIES_COUNT ? a.sp : -1;
    if (sp >= 0) {
        const int c = species_table.size_class[sp];
        if (c == 0) s = fx16(0.45);
        else if (c >= 2) s = fx16(1.9);
        // Tested after the size class so that it overrides it: a bird is 0.35 whatever its class.
        if (species_table.bird[sp]) s = fx16(0.35);
    }
    if (a.legend) s *= fx16(1.15);
    return s * a.scale;
}

// The share of the view that the subject takes up. With a field of view of 60 degrees, the view at
// distance 10 is 2 * 10 * 0.577 = 11.5 across, so a subject of 1.1 fills about 0.095.
float photo_frame_fill(const Animal& a, float distance) {
    const float view = 2.0f * distance * std::tan(camera_state.fov * 0.5f);
    // A view this narrow would make the division blow up; it counts as a full frame.
    if (view < fx16(0.01)) return 1.0f;
    const float f = photo_subject_size(a) / view;
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

int photo_size_points(float f) {
    float p;
    if (f < fx16(0.04))
        p = f / fx16(0.04) * 6.0f;
    else if (f < fx16(0.25))
        p = 6.0f + (f - fx16(0.04)) / fx16(0.21) * 28.0f;
    else if (f < fx16(0.7))
        p = 40.0f;
    else if (f < fx16(0.85))
        p = 40.0f - (f - fx16(0.7)) / fx16(0.15) * 6.0f;
    else
        p = std::fmax(34.0f - (f - fx16(0.85)) / fx16(0.15) * 22.0f, 8.0f);
    return (int)p;
}

// Measures the distance to the nearest of the four crossings of the third lines, in screen
// fractions. A subject exactly on a crossing earns 20, one at the centre is 0.236 away and earns
// 3, and from 0.28 on it earns nothing.
int photo_placement_points(float sx, float sy, float fill) {
    if (sx < 0.0f || sx > 1.0f || sy < 0.0f || sy > 1.0f) return 0;
    static const float third[2] = {fx16(1.0 / 3.0), fx16(2.0 / 3.0)};
    float d = 9.0f;
    for (float tx : third)
        for (float ty : third) d = std::fmin(d, std::hypot(sx - tx, sy - ty));
    int points = (int)(std::fmax(1.0f - d / fx16(0.28), 0.0f) * 20.0f);
    const float half = fill / 2.0f;
    // The subject reaches over an edge when its centre is nearer to it than half its fill. With
    // fill 0.8 at sx 0.33, half is 0.4, so 18 points would drop to 6.
    if (sx < half || sx > 1.0f - half || sy < half || sy > 1.0f - half) points /= 3;
    return points;
}

int photo_light_points(const Animal& a) {
    const float h = clock_hour;
    int p = 10;
    if ((h > 5.5f && h < 8.0f) || (h > 17.5f && h < 20.0f))
        p = 20;
    else if (h > 11.0f && h < 15.0f)
        p = 9;
    // Replaces the value chosen above, so between 5:30 and 6:00 the night rule holds. A moon_light
    // of 0.5 gives 3 + 3 = 6.
    if (h > 20.0f || h < 6.0f) p = (int)(3.0f + 6.0f * moon_light());
    switch (weather_state.state) {
    case 3: p -= 4; break;
    case 2: p -= 2; break;
    case 1: p -= 1; break;
    default: break;
    }
    if (weather_good_light()) p += 6;
    if (weather_misty()) p += 3;
    if (h >= 6.0f && h <= 20.0f && sun_state.dir) {
        const float dx = a.x - camera_state.position.x, dz = a.z - camera_state.position.z;
        // The lower limit avoids dividing by zero when the animal is straight above or below the
        // camera.
        const float len = std::fmax(std::sqrt(dx * dx + dz * dz), fx16(0.01));
        // The cosine between the level line to the animal and the sun direction. Above 0.72,
        // within about 44 degrees, it costs 7 points; below -0.3 it earns 2. Only the direction's
        // x and z count, so a nearly vertical one changes nothing.
        const float dot = dx / len * sun_state.dir[0] + dz / len * sun_state.dir[2];
        if (dot > fx16(0.72))
            p -= 7;
        else if (dot < fx16(-0.3))
            p += 2;
    }
    // Limiting only at the end lets bonuses and losses offset each other: 20 with good light and
    // the 7-point loss is 19, not 13.
    return p < 0 ? 0 : p > 20 ? 20 : p;
}

int photo_behaviour_points(const Animal& a) {
    switch (a.state) {
    case 0: return 6;
    case 1: return 10;
    case 2: return 14;
    case 3: return 6;
    case 4: return 15;
    case 5: return 4;
    case 6: return 18;
    case 7: return 16;
    case 8: return 6;
    case 9: return 10;
    case 10: return 10;
    case 11: return 17;
    // The one state whose points also depend on the animal's alertness: 20 while alert is below
    // 45, otherwise 12.
    case 12: return a.alert < 45.0f ? 20 : 12;
    case 13: return 12;
    default: return 6;
    }
}

int photo_score(const Animal& a) {
    const Vec3& c = camera_state.position;
    const float dx = a.x - c.x, dy = a.y + fx16(0.6) - c.y, dz = a.z - c.z;
    const float dist = std::fmax(std::sqrt(dx * dx + dy * dy + dz * dz), fx16(0.01));
    const float fill = photo_frame_fill(a, dist);
    // If the point cannot be projected, the subject is treated as centred, which earns few
    // placement points rather than none.
    float sx = 0.5f, sy = 0.5f;
    const float W = (float)ui_screen_w(), H = (float)ui_screen_h();
    if (W > 0.0f && H > 0.0f && fx_world_to_screen(a.x, a.y + photo_subject_size(a) / 2.0f, a.z)) {
        sx = fx_projected.x / W;
        sy = fx_projected.y / H;
    }
    PhotoParts& p = photo_parts;
    p.size = (float)photo_size_points(fill);
    p.frame = (float)photo_placement_points(sx, sy, fill);
    if (gear_tripod_steady()) p.frame = std::fmin(p.frame + 5.0f, 20.0f);
    p.light = (float)photo_light_points(a);
    p.doing = (float)photo_behaviour_points(a);
    p.valid = 1;
    // A small subject also weakens the other three parts. Size 13 gives w = 0.455, so with 15, 20
    // and 10 the total is 13 + 45 * 0.455 = 33; from size 29 up they count in full.
    float w = p.size / 40.0f * fx16(1.4);
    w = w < 0.0f ? 0.0f : w > 1.0f ? 1.0f : w;
    // Comes after w is worked out, or halving the size would also halve the weight. The highest
    // total stays 100: 20 + 20 + 20 + 40.
    if (survey_judged_on_behaviour()) {
        p.size /= 2.0f;
        p.doing *= 2.0f;
    }
    return (int)(p.size + (p.frame + p.light + p.doing) * w);
}

// These limits must match photo_grade_colour. photo_register also relies on two of them: 55 for a
// quest step and 90 for leaving out the critique.
const char* photo_grade_word(int score) {
    if (score >= 90) return "one for the wall";
    if (score >= 75) return "fine";
    if (score >= 55) return "good";
    if (score >= 30) return "fair";
    return "a record shot";
}

int photo_grade_colour(int score) {
    if (score >= 90) return 12;
    if (score >= 75) return 6;
    if (score >= 55) return 8;
    if (score >= 30) return 4;
    return 5;
}

// Compares the parts as shares of their usual maximum and names the weakest; on a tie the earlier
// part wins. Shares of 0.85, 0.6, 0.9 and 0.7 blame the placement.
std::string photo_critique() {
    const PhotoParts& p = photo_parts;
    if (!p.valid) return "";
    const float r[4] = {p.size / 40.0f, p.frame / 20.0f, p.light / 20.0f, p.doing / 20.0f};
    int weakest = 0;
    for (int i = 1; i < 4; ++i)
        if (r[i] < r[weakest]) weakest = i;
    if (r[weakest] > fx16(0.8)) return "nothing to fault";
    switch (weakest) {
    case 0: return "too far off - get closer, or buy more lens";
    case 1: return "badly placed in the frame";
    case 2: return "the light was wrong";
    default: return "it was not doing anything";
    }
}

// Samples the line about every 3 units, with at least 6 and at most 120 steps: 30 units take 10
// steps, 600 units take 120 steps of 5. The two end points are not sampled, and points nearer than
// 3 units count as visible unchecked.
bool photo_line_of_sight(float x, float y, float z) {
    const Vec3 c = camera_state.position;
    const float dx = x - c.x, dy = y - c.y, dz = z - c.z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (l < 3.0f) return true;
    int n = (int)(l / 3.0f);
    if (n < 6) n = 6;
    if (n > 120) n = 120;
    for (int i = 1; i < n; ++i) {
        const float t = (float)i / (float)n;
        const float px = c.x + dx * t, py = c.y + dy * t, pz = c.z + dz * t;
        const float ground = terrain_height(px, pz);
        // Allows the line to dip 0.35 into the ground, so slight bumps do not hide an animal.
        if (py < ground - fx16(0.35)) return false;
        if (l * t > 6.0f && py - ground < 7.0f && tree_nearest(px, pz, fx16(0.45)) >= 0) return false;
    }
    // A building or a rock between the lens and the point.
    return !collider_sight_blocked(c.x, c.y, c.z, x, y, z);
}

bool photo_sight_or_above(float x, float y, float z) {
    return photo_line_of_sight(x, y, z) || photo_line_of_sight(x, y + fx16(0.55), z);
}

// The cheap distance and angle tests come first, since the sight test walks the terrain. A cosine
// of 0.72 allows about 44 degrees off the camera's axis, and the 0.5 minimum keeps the division
// well away from zero.
bool photo_in_view(float x, float y, float z, float max_distance) {
    const Vec3 c = camera_state.position;
    const float dx = x - c.x, dy = y - c.y, dz = z - c.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < 0.5f || d > max_distance) return false;
    const Vec3 f = camera_state.forward;
    if ((f.x * dx + f.y * dy + f.z * dz) / d < fx16(0.72)) return false;
    if (!camera_sphere_visible(x, y, z, 1.0f)) return false;
    return photo_sight_or_above(x, y, z);
}

static void caption_add(std::string& caption, const std::string& name) {
    if (!caption.empty()) caption += ", ";
    caption += name;
}

static float wrap_pi(float a) {
    while (a > PI) a -= 2.0f * PI;
    while (a < -PI) a += 2.0f * PI;
    return a;
}

int photo_evaluate(int sign) {
    PhotoEval& e = photo_eval;
    e.caption.clear();
    e.mask = 0;
    e.legends = 0;
    e.score = 0;
    e.critique.clear();
    e.sign = sign;
    e.night_sky = 0;
    const float reach = gear_lens_reach();
    for (const Animal* a : animal_list) {
        if (!a || !a->alive || !a->actor || !a->actor->visible) continue;
        // The species is used as a shift count and a table index below, so it has to be in range
        // first.
        if (a->sp < 0 || a->sp >= SPECIES_COUNT) continue;
        if (!photo_in_view(a->x, a->y + fx16(0.8), a->z, reach)) continue;
        const int bit = 1 << a->sp;
        // Names a species once however many are in view, but adds a legend even when its species
        // is already named. The mask bit is set further down, after this test has used it.
        if (!(e.mask & bit) || a->legend) {
            if (a->legend && a->sp >= 1 && a->sp <= 3) {
                static const int legend_of[4] = {-1, 1, 0, 2};
                caption_add(e.caption, legend_name(legend_of[a->sp]));
            } else {
                caption_add(e.caption, species_table.long_name[a->sp]);
            }
            if (a->legend) e.legends |= bit;
        }
        const int s = photo_score(*a);
        e.mask |= bit;
        // The critique is copied here because the next photo_score overwrites photo_parts. Between
        // equal scores, the first animal keeps its place.
        if (s > e.score) {
            e.score = s;
            e.critique = photo_critique();
        }
    }
    const Vec3 c = camera_state.position;
    // The yaw difference is wrapped so that 350 against 10 degrees counts as 20 apart, not 340.
    // Distance and obstacles are not tested.
    if (map_current && !map_current->landmark.empty() &&
        std::fabs(wrap_pi(camera_state.yaw - (float)map_current->land_yaw * DEG)) < 34.0f * DEG &&
        camera_state.pitch > -14.0f * DEG)
        caption_add(e.caption, map_current->landmark);
    {
        // Water is named when the ground at a point ahead lies below the water level there.
        // Looking down shortens the reach: at 60 degrees the point is 15 units away instead of 30.
        const float wx = c.x + camera_state.forward.x * 30.0f, wz = c.z + camera_state.forward.z * 30.0f;
        const int body = map_current ? water_body_at(wx, wz) : 0;
        const float level = map_current ? water_level_at(wx, wz) : 0.0f;
        if (terrain_height(wx, wz) < level) {
            const char* name = map_current ? mapdef_body_name(map_current, body) : "";
            if (name && *name) caption_add(e.caption, name);
        }
    }
    if (sign >= 0 && sign <= 3) {
        static const char* const names[4] = {"Lakeshore", "Overlook", "Far Shore", "Summit"};
        caption_add(e.caption, std::string(names[sign]) + " sign");
    }
    const float h = clock_hour;
    // A bright moon normally rules out the star photo, but not while the story wants flag 6 or
    // side job 3 is in state 1.
    if ((h > 22.0f || h < 4.0f) && weather_state.state == 0 && camera_state.pitch > 30.0f * DEG &&
        (moon_light() < fx16(0.55) || story_wants_flag(6) || side_job_state.state[3] == 1)) {
        for (const Thing* t : thing_list) {
            if (!t || !t->active || t->kind != 6 || t->id != 1) continue;
            const float dx = hiker_state.x - t->x, dz = hiker_state.z - t->z;
            // 225 is 15 squared: the hiker must stand within 15 units of the first matching thing;
            // later ones are not tried.
            if (dx * dx + dz * dz <= 225.0f) {
                e.night_sky = 1;
                caption_add(e.caption, "the stars over the Bells");
            }
            break;
        }
    }
    if (e.caption.empty()) e.caption = "the valley";
    return sign;
}

// Repeats the view test of photo_evaluate with the same reach and aim height, and pins the first
// match in list order, which need not be the best-scoring animal. If none is in view any more, no
// pin is set.
void photo_map_pin(int species) {
    if (species < 0 || species >= SPECIES_COUNT) return;
    const float reach = gear_lens_reach();
    for (const Animal* a : animal_list) {
        if (!a || !a->alive || a->sp != species) continue;
        if (!photo_in_view(a->x, a->y + fx16(0.8), a->z, reach)) continue;
        const std::string name = std::string(species_table.long_name[species]) + ", " + hour_text(clock_hour);
        map_pin_add(a->x, a->z, 1, name.c_str());
        return;
    }
}
