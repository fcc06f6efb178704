/*
 * Runs a bird's life as three states that hand over to one another: flight leads to landing,
 * landing to a perch or back to flight, and a perch back to flight. bird_update takes one distance
 * reading, counts the timer down and calls the handler for the current state. The handlers share
 * the timer, the target point and fly_h, so the one that changes the state also sets the timer the
 * next one starts from. Seed depends on a shared flag: birdseed_scan has to raise it before
 * birdseed_nearest finds anything.
 */
#include "game/life/birds.h"

#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/life/behaviour.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"

static const float BIRD_PI = 3.14159265358979f;

// Chance per try, and bird_fly tries about every 30 s; at 0.1 a bird makes some ten tries, or five
// minutes, before it comes down on good ground.
float bird_land_chance(int sp) { return sp == 6 ? q16(0.55) : sp == 7 ? q16(0.3) : q16(0.1); }
float bird_perch_dist(int sp) { return sp == 6 ? 12.0f : sp == 7 ? 30.0f : 80.0f; }

void birdseed_scan(float dt) {
    BehaviourState& B = behaviour_state;
    B.seed_timer -= dt;
    // The flag can lag the world by up to a second, so birdseed_nearest checks the things again
    // itself.
    if (B.seed_timer > 0.0f) return;
    B.seed_timer = 1.0f;
    B.birdseed = 0;
    for (const Thing* t : thing_list)
        if (t && t->kind == 7 && t->active && t->id == 64) B.birdseed = 1;
}

Thing* birdseed_nearest(const Animal* a) {
    if (!a || !behaviour_state.birdseed) return nullptr;
    Thing* best = nullptr;
    float bd = 120.0f * 120.0f;
    for (Thing* t : thing_list) {
        if (!t || t->kind != 7 || !t->active || t->id != 64) continue;
        const float dx = t->x - a->x, dz = t->z - a->z;
        const float d2 = dx * dx + dz * dz;
        // The second test lets a feed at exactly 120 m count; between equal distances the earlier
        // one in the list wins.
        if (d2 < bd || (!best && d2 == bd)) {
            bd = d2;
            best = t;
        }
    }
    return best;
}

bool bird_land_ok(float x, float z) {
    return terrain_height(x, z) >= water_level_at(x, z) - q16(0.05) && ground_slope_factor(x, z) <= q16(0.3);
}

void animal_eat_seed(Animal* a, Thing* feed) {
    if (!a || !feed || !feed->active) return;
    // Hidden before any credit is given, on both the remote and the local path.
    thing_hide(feed);
    a->calm = 180.0f;
    a->fed += 1;
    // A feed with an owner of 1 or more is credited by message only; the return keeps this side's
    // mask, reputation and quest untouched.
    if (feed->owner >= 1) {
        snare_catch_send(feed->owner, 1, a->sp, feed->x, feed->z);
        return;
    }
    if (a->sp >= 0 && a->sp < SPECIES_COUNT) wildlife_masks.fed_mask |= 1 << a->sp;
    trip_fed = 1;
    rep = rep + 1 > 100 ? 100 : rep + 1;
    party_rep = party_rep + 1 > 100 ? 100 : party_rep + 1;
    quest_progress(7, a->sp, 1);
    toast((std::string("The ") + animal_name(a) + " takes the seed, a step at a time.").c_str());
}

static float horiz_dist(float ax, float az, float bx, float bz) {
    const float dx = ax - bx, dz = az - bz;
    return std::sqrt(dx * dx + dz * dz);
}

static void bird_perch(Animal* a, float dt, float b, float notice) {
    a->speed = 0.0f;
    a->y = terrain_height(a->x, a->z);
    a->bank = 0.0f;
    Thing* feed = birdseed_nearest(a);
    if (feed && horiz_dist(a->x, a->z, feed->x, feed->z) < 3.0f) {
        // Seed close by takes precedence over drinking, which is tried only in the other branch.
        a->hunger = std::fmax(0.0f, a->hunger - 30.0f * dt);
        // Keeps the timer from running out beside a feed, so only a hiker inside the notice
        // distance drives the bird off.
        if (a->timer < 1.0f) a->timer = 1.0f;
        // Scaled by dt, so the chance is about 0.12 a second whatever the frame rate: some 8 s of
        // feeding on average.
        if (rand_unit() < q16(0.12) * dt) animal_eat_seed(a, feed);
    } else {
        // Forward is (-sin yaw, -cos yaw), so this looks 2 m ahead of the beak for water more than
        // 0.05 m deep.
        const float ax = a->x - 2.0f * std::sin(a->yaw), az = a->z - 2.0f * std::cos(a->yaw);
        if (terrain_height(ax, az) < water_level_at(ax, az) - q16(0.05))
            a->thirst = std::fmax(0.0f, a->thirst - 30.0f * dt);
    }
    if (a->timer >= 0.0f && b >= notice) return;
    a->state = 7;
    a->timer = 20.0f + 40.0f * rand_unit();
    a->fly_h = q16(0.5);
}

static void bird_land(Animal* a, float dt, float b, float notice) {
    const SpeciesTable& S = species_table;
    // Sinks at 3.2 m/s: from 16 m the ground is reached in 5 s, and the bird covers what is left
    // of the way at height 0.
    a->fly_h = std::fmax(0.0f, a->fly_h - q16(3.2) * dt);
    a->speed = q16(0.8) * S.walk_speed[a->sp];
    animal_turn_toward(a, a->tx, a->tz, q16(2.4), dt);
    animal_step(a, dt);
    a->y = terrain_height(a->x, a->z) + a->fly_h;
    const float k = a->fly_h / 4.0f;
    // The bank fades over the last 4 m: 0.2 at 4 m and above, 0.1 at 2 m, level at the ground.
    a->bank = q16(0.2) * (k < 0.0f ? 0.0f : k > 1.0f ? 1.0f : k);
    // bird_fly starts a landing with 30 s, so running on to -20 allows 50 s in total before the
    // bird gives up.
    if (b >= notice && a->timer >= -20.0f) {
        if (a->fly_h < q16(0.15) && horiz_dist(a->x, a->z, a->tx, a->tz) < 2.0f) {
            a->state = 8;
            a->fly_h = 0.0f;
            a->timer = 8.0f + 16.0f * rand_unit();
            a->bank = 0.0f;
        }
        return;
    }
    // fly_h is kept, so a broken-off landing climbs again from its present height.
    a->state = 7;
    a->timer = 20.0f + 40.0f * rand_unit();
}

static void bird_fly(Animal* a, float dt, float b, float notice) {
    const SpeciesTable& S = species_table;
    const int sp = a->sp;
    const float walk = S.walk_speed[sp], roam = S.roam[sp];
    // 1. Height.
    const float cruise = 8.0f + q16(0.12) * roam;
    // Closes a share of the gap each step; the cap at 1 stops a long frame from overshooting the
    // cruise height.
    a->fly_h += (cruise - a->fly_h) * std::fmin(1.0f, q16(0.4) * dt);
    // 2. The circle round the home point.
    const float R = std::fmax(q16(0.5) * roam, 1.0f);
    // The angle is worked out afresh from the position, so no phase is stored. With roam 100 and
    // walk 5 the radius is 50 and the bird turns 0.1 rad a second, a lap in about 63 s.
    const float ang = std::atan2(a->z - a->home_z, a->x - a->home_x) + walk / R * dt;
    const float nx = a->home_x + std::cos(ang) * R, nz = a->home_z + std::sin(ang) * R;
    // Must come before x and z are overwritten, since the heading is taken from the step between
    // old and new position.
    a->yaw = std::atan2(-(nx - a->x), -(nz - a->z));
    a->x = nx;
    a->z = nz;
    a->speed = walk;
    a->y = terrain_height(nx, nz) + a->fly_h;
    a->bank = q16(0.35);
    // 3. A feeder.
    Thing* feed = birdseed_nearest(a);
    // Stands ahead of the timer test, so seed can end a flight early.
    if (feed && b > q16(0.7) * notice && bird_land_ok(feed->x, feed->z)) {
        const float d = 1.0f + 2.0f * rand_unit();
        const float t = 2.0f * BIRD_PI * rand_unit();
        a->tx = feed->x + std::sin(t) * d;
        a->tz = feed->z + std::cos(t) * d;
        a->state = 14;
        a->timer = 30.0f;
        return;
    }
    if (a->timer >= 0.0f) return;
    // 4. A random landing once clear of hikers.
    if (b > bird_perch_dist(sp)) {
        // A spot up to 12 m away along each axis.
        const float px = a->x + (rand_unit() - 0.5f) * 24.0f;
        const float pz = a->z + (rand_unit() - 0.5f) * 24.0f;
        const float chance = rand_unit();
        if (chance < bird_land_chance(sp) && bird_land_ok(px, pz)) {
            a->tx = px;
            a->tz = pz;
            a->state = 14;
            a->timer = 30.0f;
            return;
        }
    }
    // 5. No landing: the home point drifts.
    a->timer = 30.0f;
    // Shifts the circle by up to 60 m along each axis, so later tries fall on other ground.
    a->home_x += (rand_unit() - 0.5f) * 120.0f;
    a->home_z += (rand_unit() - 0.5f) * 120.0f;
}

void bird_update(Animal* a, float dt) {
    // The handlers index the species table with sp unchecked, so the range is enforced here.
    if (!a || a->sp < 0 || a->sp >= SPECIES_COUNT) return;
    const float b = ply_near_dist(a->x, a->z);
    const float notice = species_table.notice_dist[a->sp];
    a->timer -= dt;
    switch (a->state) {
    case 8: bird_perch(a, dt, b, notice); return;
    case 14: bird_land(a, dt, b, notice); return;
    case 7: bird_fly(a, dt, b, notice); return;
    default: return;  // set down by hand (the zoo scene): it stays where it was put
    }
}
