// What the valley's other hikers do: plans by kind, photographers after the legends, walking over
// the ground with detours, and the busy spells with the camera.
#include <cmath>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/life/people.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

static const float PI_F = 3.14159265358979f;

static float frac() { return rand_unit(); }
static int draw() { return rnd_next(); }
// Whole seconds a .. b inclusive.
static float secs(int a, int b) { return (float)(a + draw() % (b - a + 1)); }

static bool night() { return clock_hour > 20.0f || clock_hour < 6.0f; }

static float dist_to(const Person* p, float x, float z) {
    const float dx = x - p->x, dz = z - p->z;
    return std::sqrt(dx * dx + dz * dz);
}

// Sets the faced point 10 units along the present heading. turn_toward derives the same yaw back
// from it, so the person holds still instead of swinging round to an older target.
static void face_ahead(Person* p) {
    p->fx = p->x - 10.0f * std::sin(p->yaw);
    p->fz = p->z - 10.0f * std::cos(p->yaw);
}

static bool animal_seen(const Animal* a) { return a && a->alive && a->actor && a->actor->visible; }

static Animal* legend_animal(int g) {
    switch (g) {
    case 0: return legend_state.bear;
    case 1: return legend_state.elk;
    case 2: return legend_state.fox;
    default: return nullptr;
    }
}


// Starts a walk and stores the activity that person_walk begins on arrival. Detours, progress time
// and best distance restart here, or the new walk would be judged by the old one. The fails count
// is left alone, because person_walk_fail counts across replanned walks.
void person_go(Person* p, float tx, float tz, int act, float t) {
    p->tx = tx;
    p->tz = tz;
    p->next_act = act;
    p->next_t = t;
    p->act = 0;
    p->detours = 0;
    p->prog_t = 0.0f;
    p->via_on = false;
    p->best = dist_to(p, tx, tz);
    // The faced point lies as far beyond the target as the person is short of it: walking from x 0
    // to x 10 faces x 20. Callers wanting another facing or speed must set it after this call.
    p->fx = tx + (tx - p->x);
    p->fz = tz + (tz - p->z);
    p->speed = q16(1.1) + frac() * q16(0.4);
}

// Begins an activity on the spot, unless that spot is not clear and another is found 53 to 75 from
// the camp spawn. Then it becomes a walk there, and arrival calls this again with the same
// activity. If no other spot turns up, the activity starts here after all.
void person_activity(Person* p, int act, float t) {
    if (act != 0 && !person_spot_clear(p->x, p->z) &&
        person_random_spot(camp_spawn.x, camp_spawn.z, 53.0f, 75.0f)) {
        // Too near the player's camp: take the spell somewhere else.
        const float fx = p->fx, fz = p->fz;
        // person_go overwrites the faced point, so the caller's is put back afterwards. Standing
        // about (1) has nothing particular to look at and keeps the walking direction.
        person_go(p, person_spot.x, person_spot.z, act, t);
        if (act != 1) {
            p->fx = fx;
            p->fz = fz;
        }
        return;
    }
    p->act = act;
    p->act_t = t;
    p->speed = 0.0f;
}

// A false result still leaves the person with something to do, since person_wander has already set
// it. Callers need no fallback of their own.
bool person_walk_to_sign(Person* p, int id, int act, float t) {
    const Thing* s = trail_sign_find(id);
    if (s && person_random_spot(s->x, s->z, 2.0f, 10.0f)) {
        person_go(p, person_spot.x, person_spot.z, act, t);
        return true;
    }
    person_wander(p);
    return false;
}

// Picks the nearest visible animal within reach, passing over legends and birds, and walks to a
// spot on the person's side of it. On false nothing in the person has changed, so the caller can
// go on to its next choice.
bool person_seek_animal(Person* p, float reach) {
    Animal* best = nullptr;
    float bd = reach;
    for (Animal* a : animal_list) {
        if (!animal_seen(a) || a->legend || a->sp < 0 || a->sp >= SPECIES_COUNT || species_table.bird[a->sp] ||
            a->sp == 9)
            continue;
        const float d = dist_to(p, a->x, a->z);
        if (d <= bd) {
            bd = d;
            best = a;
        }
    }
    if (!best) return false;
    if (!person_toward_spot(best->x, best->z, p->x, p->z, 35.0f)) return false;
    const float t = secs(12, 20);
    person_go(p, person_spot.x, person_spot.z, 2, t);
    // Remembered through the walk, because person_watch follows this animal once activity 2
    // begins. It may have moved by then; the watch itself checks the distance again.
    p->subj = best;
    return true;
}

// Tries 16 random points 8 to 26 away and takes the first with good ground and a clear path. If
// none fits, the person stands for 8 seconds and is then planned again, so this always leaves a
// next step.
void person_wander(Person* p) {
    for (int i = 0; i < 16; ++i) {
        const float b = frac() * 2.0f * PI_F;
        const float d = 8.0f + frac() * 18.0f;
        const float x = p->x + std::cos(b) * d, z = p->z + std::sin(b) * d;
        if (person_spot_ok(x, z) && person_path_clear(p->x, p->z, x, z)) {
            const float t = secs(5, 12);
            person_go(p, x, z, 1, t);
            return;
        }
    }
    face_ahead(p);
    person_activity(p, 1, 8.0f);
}

// Walks to the shore spot just found and faces its water when there.
static void person_go_shore(Person* p, int act, float t) {
    const PersonSpot s = person_spot;
    person_go(p, s.x, s.z, act, t);
    p->fx = s.wx;
    p->fz = s.wz;
}

// By day the draw of 0 to 99 gives 25 in 100 to resting at home, 30 to camp chores, 25 to the
// shore, 10 to watching an animal and 10 to standing near home. At night it is always rest. A
// choice that can't be met drops to the next band: a draw of 60 with no shore in reach tries for
// an animal, then a spot near home.
void person_routine(Person* p) {
    const int r = draw() % 100;
    if (night() || r <= 24) {
        float fx, fz;
        if (p->kind == 0) {
            fx = p->rx;
            fz = p->rz;
        } else {
            fx = p->hx - 5.0f * std::sin(p->yaw);
            fz = p->hz - 5.0f * std::cos(p->yaw);
        }
        const float t = secs(60, 150);
        if (dist_to(p, p->hx, p->hz) <= 2.0f) person_activity(p, 6, t);
        else person_go(p, p->hx, p->hz, 6, t);
        // Set after both branches, since person_go would replace it. Campers face rx, rz and the
        // others a point 5 ahead of home.
        p->fx = fx;
        p->fz = fz;
        return;
    }
    int band = r <= 54 ? 0 : r <= 79 ? 1 : r <= 89 ? 2 : 3;
    if (band == 0) {
        if (person_random_spot(p->hx, p->hz, 6.0f, 30.0f)) {
            const float t = secs(10, 18);
            person_go(p, person_spot.x, person_spot.z, 4, t);
            return;
        }
        band = 1;
    }
    if (band == 1) {
        if (person_shore_find(p->hx, p->hz, 140.0f)) {
            person_go_shore(p, 5, secs(10, 16));
            return;
        }
        band = 2;
    }
    if (band == 2) {
        if (person_seek_animal(p, 200.0f)) return;
    }
    if (person_random_spot(p->hx, p->hz, 3.0f, 15.0f)) {
        const float t = secs(15, 30);
        person_go(p, person_spot.x, person_spot.z, 1, t);
    } else {
        person_activity(p, 1, 10.0f);
    }
}

// Called whenever an activity ends or a walk fails, and each branch leaves the person either
// walking or busy. The stalk flag is dropped first; only person_stalk_legend raises it again.
void person_plan(Person* p) {
    p->stalk = false;
    switch (p->kind) {
    case 0: person_routine(p); return;
    case 2: {
        const float px = p->hx + (frac() - 0.5f) * 40.0f;
        const float pz = p->hz + (frac() - 0.5f) * 40.0f;
        if (draw() % 10 >= 8) {
            person_routine(p);
            return;
        }
        // The first search is around a point up to 20 off home on each axis, which varies the
        // fishing place; the second, wider one starts from home itself. Fishing then lasts 120 to
        // 300 seconds.
        if (person_shore_find(px, pz, 90.0f) || person_shore_find(p->hx, p->hz, 200.0f)) {
            person_go_shore(p, 3, (float)(draw() % 181 + 120));
            return;
        }
        person_routine(p);
        return;
    }
    case 1: {
        const int r = draw() % 100;
        // Out of 100 draws, 20 look for an animal, 12 go to the water, 10 rest where they are and
        // 58 walk to the next sign. A failed search moves down one band, and resting can't fail.
        int band = r <= 19 ? 0 : r <= 31 ? 1 : r <= 41 ? 2 : 3;
        if (band == 0) {
            if (person_seek_animal(p, 200.0f)) return;
            band = 1;
        }
        if (band == 1) {
            if (person_shore_find(p->x, p->z, 80.0f)) {
                person_go_shore(p, 5, secs(8, 14));
                return;
            }
            band = 2;
        }
        if (band == 2) {
            face_ahead(p);
            person_activity(p, 6, secs(20, 50));
            return;
        }
        // Raised before use, so legs 1, 2, 3 visit signs 1, 2, 0 and round again.
        p->leg += 1;
        person_walk_to_sign(p, p->leg % 3, 1, secs(10, 30));
        return;
    }
    case 4: {
        // A new legend is chosen only while there is neither a goal nor a photograph. Once
        // person_watch records a shot, the photographer falls back to ordinary animals and the
        // routine.
        if (p->goal < 0 && p->shot < 0) p->goal = photographer_pick_legend();
        if (p->goal >= 0 && person_stalk_legend(p)) return;
        if (draw() & 1) {
            person_routine(p);
        } else if (!person_seek_animal(p, 260.0f)) {
            person_routine(p);
        }
        return;
    }
    default: {
        if (draw() % 100 <= 14 && person_seek_animal(p, 200.0f)) return;
        p->leg += 1;
        person_walk_to_sign(p, p->leg % 4, 7, secs(30, 80));
        return;
    }
    }
}

// The bounds are strict. Legend 2 is out across midnight, hence the "or": 23 and 2 both pass, 12
// does not.
bool legend_photo_hours(int legend) {
    const float h = clock_hour;
    switch (legend) {
    case 0: return (h > 3.0f && h < q16(7.9)) || (h > q16(14.5) && h < 21.0f);
    case 1: return h > 2.0f && h < q16(7.4);
    case 2: return h > 18.0f || h < 5.0f;
    default: return false;
    }
}

// The order turns with the day: day 0 tries legends 1, 0, 2 and day 4 tries 0, 2, 1. The first
// pass skips legends already on film and the second allows them. One that somebody is already
// hunting is passed over in both.
int photographer_pick_legend() {
    if (survey_tracks_only()) return -1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            const int c = (clock_day + i) % 3;
            const int g = c == 0 ? 1 : c == 1 ? 0 : 2;
            if (!legend_has_spot(g) || !legend_photo_hours(g) || person_hunting(g)) continue;
            if (pass == 0 && legend_on_film(g)) continue;
            return g;
        }
    }
    return -1;
}

// One planning step of the hunt: watch the legend if it is near, creep closer if it is in sight,
// else wait by its usual spot. Each step ends in a new plan, which comes back here with fresh
// positions. Once the hours pass or no spot can be reached, the goal is dropped and false lets
// person_plan choose something else.
bool person_stalk_legend(Person* p) {
    const int g = p->goal;
    if (g >= 0 && g < 3 && legend_photo_hours(g) && legend_has_spot(g) && !survey_tracks_only()) {
        Animal* a = legend_animal(g);
        if (animal_seen(a)) {
            const float d = dist_to(p, a->x, a->z);
            p->stalk = d < 170.0f;
            if (d < 62.0f) {
                p->subj = a;
                p->fx = a->x;
                p->fz = a->z;
                person_activity(p, 2, 24.0f);
                // The first shutter click comes after about a second, not after whatever was left
                // over from an earlier watch.
                p->snap_t = 1.0f;
                if (!p->told && person_dist_hiker(p) <= 90.0f) {
                    p->told = true;
                    toast((p->name + " has " + legend_name(g) + " in the viewfinder.").c_str());
                }
                return true;
            }
            if (person_toward_spot(a->x, a->z, p->x, p->z, 45.0f)) {
                // The 2 second wait on arrival forces a quick replan, so the approach is aimed
                // again at where the animal has got to. The slower speed must follow person_go,
                // which draws its own.
                person_go(p, person_spot.x, person_spot.z, 7, 2.0f);
                p->speed = q16(0.7);
                p->fx = a->x;
                p->fz = a->z;
                return true;
            }
        }
        const float lx = legend_spots.x[g], lz = legend_spots.z[g];
        const float d = dist_to(p, lx, lz);
        // The waiting ring runs from 45 to 85 around the legend's spot, and the walk below asks
        // for a distance of 65, well inside it. Arriving a little off therefore still counts as
        // being in place.
        if (d > 45.0f && d < 85.0f) {
            p->fx = lx;
            p->fz = lz;
            // Calls the fox only at night and while none is alive. The called flag keeps the
            // repeated plans of one wait from calling again.
            if (g == 2 && !p->called && !(legend_state.fox && legend_state.fox->alive) && night()) {
                p->called = true;
                legend_fox_lure(p->x, p->z);
            }
            // In the legend's active hours the wait is cut into 3 second pieces, so that an
            // appearance is noticed soon. Otherwise 20 seconds of rest will do.
            if (legend_active_hour(legend_species(g))) person_activity(p, 7, 3.0f);
            else person_activity(p, 6, 20.0f);
            return true;
        }
        if (person_toward_spot(lx, lz, p->x, p->z, 65.0f)) {
            person_go(p, person_spot.x, person_spot.z, 7, 3.0f);
            p->fx = lx;
            p->fz = lz;
            return true;
        }
    }
    p->goal = -1;
    return false;
}

// The angle from a to b, wrapped into -pi .. pi.
static float angle_diff(float a, float b) {
    // fmod leaves a value between -2 pi and 2 pi, so a single correction is enough. From 3.0 to
    // -3.0 gives -6.0, which becomes about 0.28: the short way round.
    float d = std::fmod(b - a, 2.0f * PI_F);
    if (d > PI_F) d -= 2.0f * PI_F;
    if (d < -PI_F) d += 2.0f * PI_F;
    return d;
}

static void turn_toward(Person* p, float x, float z, float rate, float dt) {
    // The differences are person minus target because walking goes along (-sin yaw, -cos yaw).
    const float want = std::atan2(p->x - x, p->z - z);
    const float d = angle_diff(p->yaw, want);
    const float m = rate * dt;
    p->yaw += d > m ? m : d < -m ? -m : d;
}

// Tries headings in turn on either side, from 0.6 radians out to 2.4, and takes the first with 6
// units of clear path. The yaw snaps to it at once; turning gradually would push the next steps
// into the same obstacle.
bool person_detour(Person* p, float heading) {
    static const float turns[8] = {0.6f, -0.6f, 1.2f, -1.2f, 1.8f, -1.8f, 2.4f, -2.4f};
    for (float t : turns) {
        const float b = heading + q16(t);
        const float x = p->x - 6.0f * std::sin(b), z = p->z - 6.0f * std::cos(b);
        if (person_path_clear(p->x, p->z, x, z)) {
            p->via_on = true;
            p->vx = x;
            p->vz = z;
            p->yaw = b;
            return true;
        }
    }
    return false;
}

// The first two failures in a row make a new plan. The third clears the count and wanders instead,
// which breaks a loop of plans that lead to the same blocked ground. Arriving anywhere also clears
// it.
static void person_walk_fail(Person* p) {
    p->fails += 1;
    p->via_on = false;
    if (p->fails < 3) {
        person_plan(p);
    } else {
        p->fails = 0;
        person_wander(p);
    }
}

void person_walk(Person* p, float dt) {
    const float gx = p->via_on ? p->vx : p->tx, gz = p->via_on ? p->vz : p->tz;
    if (dist_to(p, gx, gz) < q16(1.2)) {
        // Reaching a detour point ends only that leg; the next tick heads for the real target
        // again.
        if (p->via_on) {
            p->via_on = false;
            return;
        }
        p->stall = 0.0f;
        p->fails = 0;
        person_activity(p, p->next_act, p->next_t);
        return;
    }
    // Progress is measured to the final target even during a detour, and only a gain of more than
    // 1 unit counts. Circling an obstacle for over 20 seconds thus ends as a failed walk.
    const float left = dist_to(p, p->tx, p->tz);
    if (left < p->best - 1.0f) {
        p->best = left;
        p->prog_t = 0.0f;
    } else {
        p->prog_t += dt;
    }
    if (p->prog_t > 20.0f) {
        person_walk_fail(p);
        return;
    }
    float u = p->speed;
    if (u < q16(0.1)) u = q16(1.2);
    if (p->stalk && u > q16(0.7)) u = q16(0.7);
    turn_toward(p, gx, gz, 3.0f, dt);
    const float step = u * dt;
    const float nx = p->x - std::sin(p->yaw) * step, nz = p->z - std::cos(p->yaw) * step;
    const float ny = terrain_height(nx, nz);
    // A step needs ground at least 0.4 above the water and a climb of no more than 1.4 per unit
    // walked: a step of 0.1 may rise 0.14. Descents are not limited. Position changes only when
    // both hold.
    if (ny >= water_level_at(nx, nz) + q16(0.4) && ny - p->y <= q16(1.4) * step) {
        p->x = nx;
        p->z = nz;
        p->y = ny;
        p->stall = 0.0f;
        // The stride advances with distance, not time, so the legs keep pace with the speed and
        // stop when the person is blocked.
        p->phase += step * q16(2.6);
        return;
    }
    p->stall += dt;
    if (p->stall > p->stall_max) p->stall_max = p->stall;
    // Each person_go allows 10 detours; after that, or with no clear heading, the walk fails.
    if (p->detours < 10 && person_detour(p, p->yaw)) {
        p->detours += 1;
        return;
    }
    person_walk_fail(p);
}

// Runs after person_act_tick has counted act_t down. Losing the animal, or its going beyond 110,
// ends the watch early without recording a shot; a photographer then keeps the goal and the next
// plan takes up the hunt again.
void person_watch(Person* p, float dt) {
    Animal* a = p->subj;
    if (animal_seen(a) && dist_to(p, a->x, a->z) <= 110.0f) {
        p->fx = a->x;
        p->fz = a->z;
        p->snap_t -= dt;
        if (p->snap_t < 0.0f) {
            p->snap_t = 4.0f + frac() * 3.0f;
            if (person_dist_hiker(p) <= 40.0f) sound_shutter();
        }
        if (p->act_t >= 0.0f) return;
        // A legend counts as photographed only if it is still in view when the time runs out.
        // Storing the shot and clearing the goal together is what stops person_plan from picking
        // another.
        if (a->legend && p->goal >= 0) {
            p->shot = p->goal;
            p->shot_h = clock_hour;
            p->goal = -1;
            if (person_dist_hiker(p) <= 90.0f)
                toast((p->name + " lowers the camera: \"Got " + legend_name(p->shot) + ".\"").c_str());
        }
    }
    // Cleared before planning, because the plan may set a new subject.
    p->subj = nullptr;
    person_plan(p);
}

void person_act_tick(Person* p, float dt) {
    p->act_t -= dt;
    turn_toward(p, p->fx, p->fz, 2.0f, dt);
    // Watching handles its own end, as it must look at the animal before any new plan; the other
    // activities simply run out.
    if (p->act == 2) {
        person_watch(p, dt);
        return;
    }
    if (p->act_t < 0.0f) person_plan(p);
}
