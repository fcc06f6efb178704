/*
 * Rates how strongly an animal notices a hiker by adding separate gains for sight, scent and
 * noise, each fading with the square of the closeness inside its own reach. The self functions
 * measure the local hiker, while the animal functions read hikers by slot. Sight lines walk over
 * terrain and trees, so callers test the distance first. Sightings and calls run on countdown
 * timers in the shared senses_life.
 */
#include "game/life/senses.h"

#include <cmath>

#include "game/camp/camp.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

SensesLife senses_life = {3.0f, 0.0f, 0};

static const float PI_F = 3.14159265358979f;

float ply_ground_noise() {
    const HikerState& h = hiker_state;
    // Water is tested before slope, so wading sets the noise whatever the ground is like.
    if (h.y < water_level_at(h.x, h.z) + q16(0.5)) return q16(1.7);
    const float s = ground_slope_factor(h.x, h.z);
    if (s > q16(0.55)) return q16(1.45);
    if (s > q16(0.3)) return q16(1.15);
    return q16(0.9);
}

// The cases run from special to general, so a slow hiker under a tarp gets 0.02 even when sitting.
// The three resting values lie below the 0.12 that animal_notice needs to hear anything. On level
// ground running gives 2.4 * 0.9 = 2.16 and sneaking about 0.29.
float ply_noise_self() {
    const HikerState& h = hiker_state;
    const bool slow = h.speed < q16(0.15);
    if (slow && tarp_shelters_hiker()) return q16(0.02);
    if (h.sitting) return q16(0.05);
    if (slow) return q16(0.1);
    float gait = 1.0f;
    if (h.run_blend > q16(0.5))
        gait = q16(2.4);
    else if (h.sneaking)
        gait = q16(0.32);
    return gait * ply_ground_noise();
}

// The additions stack: both kinds of carried items and a lit fire within 6 give 2.8.
float ply_scent_self() {
    float s = 1.0f;
    if (pack_counts[2] > 0 || pack_counts[3] > 0) s += q16(0.8);
    if (pack_counts[9] > 0) s += q16(0.6);
    if (fire_state.lit && nearest_fire_distance() < 6.0f) s += q16(0.4);
    return s;
}

// Cosine of the angle between the moving air and the line from hiker to animal. With dir 0 the air
// moves towards -z, so an animal on that side scores 1, one opposite -1 and one to the side 0.
float animal_downwind(const Animal* a, int slot) {
    const float wx = -std::sin(weather_state.dir), wz = -std::cos(weather_state.dir);
    const float dx = a->x - ply_x(slot), dz = a->z - ply_z(slot);
    float len = std::sqrt(dx * dx + dz * dz);
    // The floor avoids a division by zero when both stand on the same point.
    if (len < q16(0.01)) len = q16(0.01);
    return (wx * dx + wz * dz) / len;
}

bool animal_sight_line(float ax, float ay, float az, float bx, float by, float bz) {
    const float m = std::hypot(bx - ax, bz - az);
    if (m < 3.0f) return true;
    // About one step per 4 m, kept between 4 and 40: 100 m gives 25 steps and 24 inner samples.
    // Beyond 160 m the steps grow longer, so the cost stays bounded.
    int n = (int)(m / 4.0f);
    if (n < 5) n = 4;
    if (n > 40) n = 40;
    for (int i = 1; i < n; ++i) {
        const float f = (float)i / (float)n;
        const float x = ax + (bx - ax) * f, y = ay + (by - ay) * f, z = az + (bz - az) * f;
        ++senses_life.samples;
        const float g = terrain_height(x, z);
        if (y < g - q16(0.4)) return false;
        // Trees block only where the line runs less than 7 above the ground; higher up it passes
        // over them.
        if (y < g + 7.0f && tree_nearest(x, z, q16(0.45)) >= 0) return false;
    }
    return true;
}

bool animal_can_see(const Animal* a, int slot) {
    if (ply_hidden(slot)) return false;
    return animal_sight_line(a->x, a->y + q16(0.9), a->z, ply_x(slot), ply_y(slot) + q16(0.9), ply_z(slot));
}

float animal_notice(const Animal* a, int slot, float d) {
    if (a->sp == 9 || a->calm > 0.0f) return 0.0f;
    if (a->sp < 0 || a->sp >= SPECIES_COUNT) return 0.0f;
    // Common scale of the three reaches below. With f = 40, sight reaches 76 and scent 128.
    float f = species_table.notice_dist[a->sp] * animal_wariness_mult() * weather_noise_cover() / (1.0f + effect_sum(4));
    if (a->spook > 0.0f) f *= q16(1.25);
    float n = 0.0f;
    // Sight.
    const float sight = q16(1.9) * f;
    // The distance test comes first because the sight line is the costly part. At half the sight
    // reach by day the gain is 55 * 0.25 = 13.75.
    if (d < sight && animal_can_see(a, slot)) {
        float t = std::fmax(1.0f - d / sight, 0.0f);
        float light = 1.0f;
        if (clock_hour > 20.0f || clock_hour < 6.0f) light = q16(0.45) + q16(0.3) * moon_light();
        n += 55.0f * t * t * light;
    }
    // Scent.
    const float wind = weather_state.wind;
    const float smell = q16(3.2) * f;
    if (wind > q16(0.08) && d < smell) {
        const float w = animal_downwind(a, slot);
        // Scent counts only on the downwind side, and more the straighter the wind carries it.
        if (w > 0.0f) {
            float t = std::fmax(1.0f - d / smell, 0.0f);
            n += 30.0f * t * t * w * ply_scent(slot) * std::fmin(1.0f, q16(0.4) + wind);
        }
    }
    // Noise.
    const float v = ply_noise(slot);
    // Loudness widens the reach as well as the gain: with f = 40, running at 2.16 is heard to
    // about 130, sneaking at 0.29 to about 17.
    const float hear = q16(1.5) * f * v;
    if (v > q16(0.12) && d < hear) {
        float t = std::fmax(1.0f - d / hear, 0.0f);
        n += 40.0f * t * t * v;
    }
    return n;
}

float animal_calm_rate(const Animal* a, int slot) {
    float c = q16(2.5);
    if (a->sp >= 0 && a->sp < SPECIES_COUNT && species_table.size_class[a->sp] == 2) c = 2.0f;
    // Species 2 overrides the size class, so this has to come after it. The factors below
    // multiply: the base 2.5 with stillness 2 gives 6.25, or about 4.4 while spooked.
    if (a->sp == 2) c = q16(1.6);
    const int still = ply_still(slot);
    if (still == 2) c *= q16(2.5);
    else if (still == 1) c *= q16(1.6);
    if (a->spook > 0.0f) c *= q16(0.7);
    return c;
}

float animal_hiker_dist(const Animal* a) { return std::hypot(a->x - hiker_state.x, a->z - hiker_state.z); }

float animal_nearest_hiker_dist(const Animal* a) { return ply_near_dist(a->x, a->z); }

void animals_sightings(float dt) {
    senses_life.sight_timer -= dt;
    if (senses_life.sight_timer > 0.0f) return;
    senses_life.sight_timer = 3.0f;
    const float reach = gear_sight_reach();
    const HikerState& h = hiker_state;
    for (const Animal* a : animal_list) {
        // Only animals with a visible actor count, so one that is not drawn cannot enter the life
        // list.
        if (!a->alive || a->sp == 9 || !a->actor || !a->actor->visible) continue;
        if (animal_hiker_dist(a) >= reach) continue;
        if (!animal_sight_line(a->x, a->y + q16(0.9), a->z, h.x, h.y + q16(1.4), h.z)) continue;
        life_list_first_seen(a->sp);
    }
}

static bool census_by_ear() { return survey_call_wait_factor() < 1.0f; }

void animal_calls_tick(float dt, bool from_lane) {
    senses_life.call_timer -= dt;
    if (senses_life.call_timer > 0.0f) return;
    const float r = from_lane ? rng_unit(2) : rand_unit();
    // The next wait is 8 to 24 seconds before the survey factor, and it starts even if no animal
    // turns out to be in earshot.
    senses_life.call_timer = 8.0f + 16.0f * r;
    senses_life.call_timer *= survey_call_wait_factor();
    const HikerState& h = hiker_state;
    for (const Animal* a : animal_list) {
        if (!a->alive || !a->actor || !a->actor->visible) continue;
        const float u = animal_hiker_dist(a);
        int call = -1;
        if ((a->sp == 6 || a->sp == 7) && u < 45.0f)
            call = a->sp;
        else if (a->sp == 1 && u < 140.0f && (clock_hour < 8.0f || clock_hour > q16(18.5)))
            call = 1;
        else if (census_by_ear() && a->sp == 4 && u < 90.0f)
            call = 4;
        if (call < 0) continue;
        story_heard_mark(call);
        // The sound is placed at the hiker, not at the animal, and the first match in list order
        // ends the search.
        sound_animal_call(call, h.x, h.z);
        return;
    }
}

std::string radio_wildlife_line() {
    const std::string rumour = legend_radio_rumour();
    if (!rumour.empty()) {
        if ((rnd_next() & 1) == 0) return rumour;
    }
    for (int sp = 0; sp < SPECIES_COUNT; ++sp) {
        if (species_table.census[sp] <= 0) continue;
        const std::string hint = range_hint_text(sp);
        if (hint.empty()) continue;
        // Each species with a hint has an even chance in turn, so low numbers are favoured: the
        // third gets 1/8. If all are passed over, the fixed line is used.
        if (rand_unit() < 0.5f) return hint + ". They water at dawn and again at dusk.";
    }
    return "marmots are out on the talus in the afternoon sun.";
}

const char* compass_word(float dx, float dz) {
    // Degrees run from north through west, so dx = 10, dz = 0 gives -90, then 270, which is east.
    int b = (int)(std::atan2(-dx, -dz) * 180.0f / PI_F);
    if (b < 0) b += 360;
    if (b < 22 || b > 337) return "north";
    if (b < 67) return "north-west";
    if (b < 112) return "west";
    if (b < 157) return "south-west";
    if (b < 202) return "south";
    if (b < 247) return "south-east";
    if (b < 292) return "east";
    return "north-east";
}
