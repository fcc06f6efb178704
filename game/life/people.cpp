// The valley's other hikers: the records, how many are about, spawning and placing, the campers'
// camps, leaving, and the ground searches the walking uses.
#include "game/life/people.h"

#include <cmath>
#include <cstdlib>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

// Records stay here after their hiker leaves, with active false, until person_spawn takes them up
// again, so a walk over the list must test active.
std::vector<Person*> person_list;
int person_live = 0;
float people_topup_hour = 0.0f;
float people_clock = 0.0f;
int people_frozen = 0;
std::vector<std::string> people_recent_names;
// Result of the ground searches. person_spot_ok can write it and still return false, so read it
// only right after a search has returned true. The last two values are filled by
// person_shore_find, with the position of the water.
PersonSpot person_spot = {0.0f, 0.0f, 0.0f, 0.0f};

static const float PI_F = 3.14159265358979f;
static int people_names_made = 0;

const char* const person_names[2][28] = {
    {"Dev", "Cal", "Tom", "Amir", "Sol", "Gus", "Ozan", "Rafe", "Jonah", "Tobin", "Nils", "Theo", "Omar", "Luca",
     "Emil", "Ravi", "Hugo", "Felix", "Arlo", "Milo", "Ezra", "Kofi", "Bram", "Diego", "Soren", "Idris", "Joel", "Owen"},
    {"Nora", "Wren", "Ines", "Ruth", "Pia", "Bea", "Mira", "Hana", "Lena", "Esme", "Vera", "Iris", "Maya", "Leila",
     "Anya", "Tess", "Rosa", "Clara", "Noor", "Elif", "Freya", "Ivy", "Zoe", "Greta", "Suki", "Lucia", "Maren", "Priya"}};

static const char* const person_joint_names[PERSON_JOINTS] = {
    "hips",   "spine",  "chest",  "head",        "thigh_l",     "thigh_r",   "shin_l",
    "shin_r", "foot_l", "foot_r", "upper_arm_l", "upper_arm_r", "forearm_l", "forearm_r"};

static float frac() { return rand_unit(); }
static int draw() { return rnd_next(); }

void person_names_init() { people_names_made = 1; }

void people_init() {
    people_clear();
    person_list.clear();
    people_recent_names.clear();
    person_live = 0;
    people_topup_hour = 0.0f;
    people_clock = 0.0f;
    people_frozen = 0;
    person_names_init();
}

static void person_hide_all(Person* p) {
    if (p->actor) p->actor->visible = 0;
    if (p->tent) p->tent->visible = 0;
    if (p->ring) p->ring->visible = 0;
    if (p->thing) p->thing->active = 0;
}

void people_clear() {
    for (Person* p : person_list) {
        p->active = false;
        person_hide_all(p);
    }
    person_live = 0;
    people_topup_hour = 0.0f;
    people_recent_names.clear();
}

const char* person_kind_name(int kind) {
    switch (kind) {
    case 0: return "camper";
    case 1: return "hiker";
    case 2: return "angler";
    case 3: return "ranger";
    case 4: return "photographer";
    default: return "hiker";
    }
}

// Day 5 at 8.0 gives 7 + 2 = 9; weather 3 halves that to 4, and weather 4 makes it 9 * 86 / 256 =
// 3. Integer division brings the single night hiker to 0 in either weather.
int people_target() {
    const float h = clock_hour;
    int n = 1;
    if (h >= 6.0f && h <= 20.0f) n = (clock_day % 7 == 5 || clock_day % 7 == 6) ? 7 : 4;
    if (h > 6.0f && h < 11.0f) n += 2;
    if (weather_state.state == 3) n /= 2;
    else if (weather_state.state == 4) n = n * 86 / 256;
    return n;
}

float person_dist_hiker(const Person* p) {
    const float dx = p->x - hiker_state.x, dz = p->z - hiker_state.z;
    return std::sqrt(dx * dx + dz * dz);
}

float person_dist_party(const Person* p) { return ply_near_dist(p->x, p->z); }

static int people_count_live() {
    int n = 0;
    for (const Person* p : person_list) n += p->active ? 1 : 0;
    return n;
}

// Looks at active people and the last few to leave. The record being filled in person_spawn is not
// active yet, so its provisional name does not block itself.
static bool name_taken(const char* name) {
    const std::string n = name;
    if (n == "Ada" || n == "Mateo" || n == "June") return true;
    for (const Person* p : person_list)
        if (p->active && p->name == n) return true;
    for (const std::string& r : people_recent_names)
        if (r == n) return true;
    return false;
}

void person_rig_bind(Person* p) {
    for (int i = 0; i < PERSON_JOINTS; ++i) p->jt[i] = p->sk ? skin_joint_index(p->sk, person_joint_names[i]) : -1;
}

Person* person_blank_new() {
    Person* p = new Person{};
    p->said = -1;
    // Legend 0, the bear, is a real goal, so having none needs -1.
    p->goal = -1;
    p->shot = -1;
    p->sent_nid = -1;
    p->sent_active = -1;
    p->lact = -1;
    for (int& j : p->jt) j = -1;
    return p;
}

Person* person_record_new() {
    Person* p = person_blank_new();
    p->thing = thing_new(30, nullptr, camp_spawn.x, camp_spawn.z, 0.0f, 0.0f, 3.0f, 0);
    return p;
}

// A world rebuild makes a new thing list; a reused record's talk spot goes back into it.
static void person_thing_relist(Person* p) {
    for (const Thing* t : thing_list)
        if (t == p->thing) return;
    thing_list.push_back(p->thing);
}

// Returns null when the valley is full or no figure can be made; in the second case the record
// stays in the list, inactive, for a later call. The order of steps matters: body before name,
// goal and leg before person_place, which reads both, and person_plan last, once the position is
// known.
Person* person_spawn(int kind) {
    if (people_count_live() >= PEOPLE_MAX) return nullptr;
    // 2. A free record.
    Person* p = nullptr;
    for (Person* q : person_list)
        if (!q->active) {
            p = q;
            break;
        }
    if (!p) {
        if (person_list.size() >= (size_t)PEOPLE_MAX) return nullptr;
        p = person_record_new();
        person_list.push_back(p);
    } else {
        person_thing_relist(p);
    }
    // 3. The look and figure.
    p->look_seed = draw() % 99999 + 1;
    const Look look = look_random(p->look_seed);
    Actor* old = p->actor;
    p->actor = look_actor(p->actor, look);
    if (!p->actor) {
        p->thing->active = 0;
        return nullptr;
    }
    // 4. The joints of a new figure.
    Skin* sk = p->actor->skin;
    // Joint numbers belong to one skin, and a reused record may get another with its new look, so
    // a change of actor or skin needs a new binding.
    if (p->actor != old || p->sk != sk || p->jt[0] < 0) {
        p->sk = sk;
        person_rig_bind(p);
    }
    // 5.
    p->body = look.body ? 1 : 0;
    p->kind = kind;
    p->nid = net_nid_next();
    // 6. A first name nobody about has, nor anyone who left lately.
    const char* const* names = person_names[p->body];
    // Used as an index, so draw must not be negative. The loop below goes once round the 28 names
    // from here, wrapping at the end; if all are taken, the name at start stands, duplicate or
    // not.
    const int start = draw() % 28;
    p->name = names[start];
    for (int i = 0; i < 28; ++i) {
        const char* n = names[(start + i) % 28];
        if (!name_taken(n)) {
            p->name = n;
            break;
        }
    }
    // 7.
    p->leg = draw() % 4;
    p->said = -1;
    p->goal = p->shot = -1;
    p->told = p->called = false;
    p->subj = nullptr;
    p->stalk = false;
    p->fails = 0;
    p->stall = p->stall_max = 0.0f;
    p->seed = frac() * 40.0f;
    p->out_h = 16.0f + frac() * 5.0f;
    // 8.
    if (kind == 4) p->goal = photographer_pick_legend();
    // 9.
    p->active = true;
    p->actor->visible = 1;
    person_place(p);
    p->thing->active = 1;
    p->thing->x = p->x;
    p->thing->y = p->y;
    p->thing->z = p->z;
    person_live += 1;
    actor_place(p->actor, p->x, p->y, p->z, p->yaw);
    person_plan(p);
    return p;
}

// Picks a centre by kind, searches round it for ground to stand on, then sets position, home, camp
// and a standing start. If the wanted trail sign is not found, the centre stays the town point.
void person_place(Person* p) {
    float cx = town_point.x, cz = town_point.z, rmin = 0.0f, rmax = 30.0f;
    const Thing* sign = nullptr;
    bool centred = false;
    switch (p->kind) {
    case 4:
        if (p->goal >= 0 && p->goal < 3) {
            cx = legend_spots.x[p->goal];
            cz = legend_spots.z[p->goal];
            rmin = 100.0f;
            rmax = 150.0f;
            centred = true;
        } else {
            sign = trail_sign_find(1);
            rmax = 25.0f;
        }
        break;
    case 2:
        sign = trail_sign_find(2);
        rmax = 25.0f;
        break;
    case 0: {
        // 125 to 160 from camp, and the search adds up to 15, so a camper's pitch lies 110 to 175
        // away, well outside the 45 that person_spot_clear keeps free. The bearing is 1.2 to 2.0
        // radians round from the map's starting yaw.
        const float d = 125.0f + frac() * 35.0f;
        const float start = map_current ? (float)map_current->start_yaw * PI_F / 180.0f : 0.0f;
        const float b = start + q16(1.2) + frac() * q16(0.8);
        cx = camp_spawn.x - std::sin(b) * d;
        cz = camp_spawn.z - std::cos(b) * d;
        rmax = 15.0f;
        centred = true;
        break;
    }
    default:
        sign = trail_sign_find(p->leg);
        rmax = 30.0f;
        break;
    }
    if (!centred && sign) {
        cx = sign->x;
        cz = sign->z;
    }
    // Up to 8 searches; the first spot out of sight of every hiker wins.
    bool found = false, far = false;
    float sx = 0.0f, sz = 0.0f;
    // Each success overwrites the one before, so if none of the eight is far enough, the latest
    // spot found is used.
    for (int k = 0; k < 8 && !far; ++k) {
        if (!person_random_spot(cx, cz, rmin, rmax)) continue;
        found = true;
        sx = person_spot.x;
        sz = person_spot.z;
        far = ply_near(sx, sz) > 3600.0f;
    }
    if (!found) {
        if (person_random_spot(town_point.x, town_point.z, 10.0f, 45.0f)) {
            sx = person_spot.x;
            sz = person_spot.z;
        } else {
            sx = town_point.x;
            sz = town_point.z;
        }
    }
    p->x = sx;
    p->z = sz;
    p->y = terrain_height(sx, sz);
    p->hx = sx;
    p->hz = sz;
    if (p->kind == 2 && sign) {
        p->hx = sign->x;
        p->hz = sign->z;
    }
    // Called whatever the kind, since for the others it hides the tent and ring that a reused
    // record may still have. It reads hx and hz, so they must be set first.
    person_camp_build(p, p->kind == 0 ? frac() * 2.0f * PI_F : 0.0f);
    p->yaw = frac() * 2.0f * PI_F;
    p->tx = sx;
    p->tz = sz;
    p->act = 1;
    p->act_t = 0.0f;
    p->speed = 0.0f;
    p->via_on = false;
}

void person_camp_build(Person* p, float yaw) {
    p->pitch_ang = yaw;
    if (p->tent) p->tent->visible = 0;
    if (p->ring) p->ring->visible = 0;
    if (p->kind != 0) return;
    const float s = std::sin(yaw), c = std::cos(yaw);
    // At yaw 0 the ring lies 1.8 towards -z from home and the tent 3.2 towards +z, so they stand 5
    // apart with home between them.
    p->rx = p->hx - q16(1.8) * s;
    p->rz = p->hz - q16(1.8) * c;
    const float tx = p->hx + q16(3.2) * s, tz = p->hz + q16(3.2) * c;
    if (!p->ring) {
        if (Model* m = camp_model("firering")) p->ring = actor_new(m);
    }
    if (!p->tent) {
        if (Model* m = camp_model("tent")) p->tent = actor_new(m);
    }
    if (p->ring) {
        actor_place(p->ring, p->rx, terrain_height(p->rx, p->rz) - q16(0.04), p->rz, 0.0f);
        p->ring->visible = 1;
    }
    if (p->tent) {
        actor_place(p->tent, tx, terrain_height(tx, tz) - q16(0.03), tz, yaw + PI_F);
        // The remainder keeps the dividend's sign; its size picks the colour.
        const int itx = (int)tx, itz = (int)tz;
        // Whole coordinates decide, so the same pitch gets the same colour: x -10 and z 3 give 39
        // - 70 = -31, remainder -7, colour 7.
        actor_tint_fly(p->tent, std::abs((13 * itz + 7 * itx) % 8));
        p->tent->visible = 1;
    }
}

// Nothing is erased from person_list, so people_tick can call this while walking it. The name goes
// to the recent list, where name_taken finds it until eight later leavers push it out.
void person_despawn(Person* p) {
    if (!p) return;
    p->active = false;
    person_hide_all(p);
    if (person_live > 0) person_live -= 1;
    people_recent_names.push_back(p->name);
    while (people_recent_names.size() > 8) people_recent_names.erase(people_recent_names.begin());
}

void people_tick(float dt) {
    people_clock += dt;
    if (people_clock > 100000.0f) people_clock = 0.0f;
    if (people_frozen) {
        for (Person* p : person_list) {
            if (!p->active) continue;
            person_pose(p);
            if (p->actor) actor_place(p->actor, p->x, p->y, p->z, p->yaw);
        }
        return;
    }
    const float h = clock_hour;
    // The size of the difference counts, so a clock passing midnight, say from 23.8 to 0.1, also
    // starts a top-up.
    if (std::fabs(h - people_topup_hour) > 0.5f) {
        people_topup_hour = h;
        person_live = people_count_live();
        const int target = people_target();
        bool failed = false;
        while (person_live < target && !failed) {
            // Of ten draws, two give a camper, four a hiker, one an angler, one a ranger and two a
            // photographer. The two tests after that override it in order: at 3.0 everyone becomes
            // a camper, then a draw of 7 or more turns photographer; at 6.5 a draw of 7 gives a
            // photographer instead of a ranger.
            const int r = draw() % 10;
            int kind = r <= 1 ? 0 : r <= 5 ? 1 : r == 6 ? 2 : r == 7 ? 3 : 4;
            if (h > 20.0f || h < 6.0f) kind = 0;
            if (h < 7.0f && r >= 7) kind = 4;
            // A failed spawn ends the loop; otherwise person_live would stay below the target and
            // the loop could go on without end.
            failed = person_spawn(kind) == nullptr;
        }
        // One more photographer, even above the target, while a legend is open to one.
        if (!failed && photographer_pick_legend() >= 0 && person_live <= 9) person_spawn(4);
    }
    const int target = people_target();
    // person_act_tick and person_walk must not add to person_list, as growing the vector would
    // break this loop.
    for (Person* p : person_list) {
        if (!p->active) continue;
        const float d = person_dist_party(p);
        // Campers and anyone after a legend are exempt. Others go only when well away from the
        // party: with out_h 17.5, at 18.0 one at 130 leaves and one at 100 stays; after 22.0
        // anything over 70 is enough.
        if (p->kind != 0 && p->goal < 0 &&
            ((h > p->out_h && d > 120.0f) || ((h > 22.0f || h < 4.0f) && d > 70.0f))) {
            person_despawn(p);
            continue;
        }
        // Thins the crowd when the hour or weather has lowered the target; campers go too.
        // person_live drops with each departure, so this stops at the target.
        if (p->goal < 0 && person_live > target && d > 150.0f) {
            person_despawn(p);
            continue;
        }
        if (p->act != 0) person_act_tick(p, dt);
        else person_walk(p, dt);
        if (!p->active) continue;
        if (d < 260.0f) p->pose_due = true;
        if (p->actor) actor_place(p->actor, p->x, p->y, p->z, p->yaw);
        if (p->thing) {
            p->thing->x = p->x;
            p->thing->y = p->y;
            p->thing->z = p->z;
        }
    }
}

// Sets up to six campers in a row 4 ahead of the hiker, 1.5 apart, from -3.75 to 3.75 sideways,
// each held in a fixed act. It overrides the places person_spawn chose, and freezing keeps
// people_tick from undoing that until people_init.
void people_scenario_row() {
    people_clear();
    const float h = hiker_state.yaw;
    static const int acts[6] = {6, 4, 5, 2, 3, 0};
    const float ax = hiker_state.x - 4.0f * std::sin(h), az = hiker_state.z - 4.0f * std::cos(h);
    for (int i = 0; i < 6; ++i) {
        Person* p = person_spawn(0);
        if (!p) break;
        const float side = (float)(2 * i - 5) * q16(0.75);
        p->x = ax + side * std::cos(h);
        p->z = az - side * std::sin(h);
        p->y = hiker_ground_height(p->x, p->z);
        p->yaw = h + q16(2.6);
        p->act = acts[i];
        p->act_t = 1000000.0f;
        p->speed = 0.0f;
        p->stalk = false;
        p->subj = nullptr;
        p->phase = q16(1.2);
        if (p->thing) p->thing->active = 0;
        if (p->actor) actor_place(p->actor, p->x, p->y, p->z, p->yaw);
    }
    people_frozen = 1;
    for (Person* p : person_list)
        if (p->active) person_pose(p);
}

// Each walker adds up to 16, falling in a straight line to 0 at 90: one at 45 adds 8. Standing and
// stalking people add nothing, and the sum has no upper limit.
float people_walking_near(float x, float z) {
    float sum = 0.0f;
    for (const Person* p : person_list) {
        if (!p->active || p->speed < q16(0.1) || p->stalk) continue;
        const float dx = p->x - x, dz = p->z - z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < 90.0f) sum += 16.0f * (1.0f - d / 90.0f);
    }
    return sum;
}

// Counts pairs, so three people of one name add 3, on top of one for each bearer of the three
// names that name_taken refuses outright. Zero means no clash.
int people_vendor_names_count() {
    int n = 0;
    for (size_t i = 0; i < person_list.size(); ++i) {
        const Person* p = person_list[i];
        if (!p->active) continue;
        if (p->name == "Ada" || p->name == "Mateo" || p->name == "June") ++n;
        for (size_t j = i + 1; j < person_list.size(); ++j)
            if (person_list[j]->active && person_list[j]->name == p->name) ++n;
    }
    return n;
}

Person* person_by_thing(const Thing* t) {
    if (!t) return nullptr;
    for (Person* p : person_list)
        if (p->active && p->thing && p->thing->uid == t->uid) return p;
    return nullptr;
}

Person* person_hunting(int legend) {
    for (Person* p : person_list)
        if (p->active && (legend == -1 ? p->goal >= 0 : p->goal == legend)) return p;
    return nullptr;
}

Thing* trail_sign_find(int id) {
    for (Thing* t : thing_list)
        if (t->kind == 6 && t->active && t->id == id) return t;
    return nullptr;
}

// Ground searches.

bool person_spot_clear(float x, float z) {
    float dx = x - camp_spawn.x, dz = z - camp_spawn.z;
    if (dx * dx + dz * dz < 45.0f * 45.0f) return false;
    if (const Thing* r = camp_ring.thing) {
        dx = x - r->x;
        dz = z - r->z;
        if (dx * dx + dz * dz < 45.0f * 45.0f) return false;
    }
    person_spot.x = x;
    person_spot.z = z;
    return true;
}

bool person_spot_ok(float x, float z) {
    if (!person_spot_clear(x, z)) return false;
    if (terrain_height(x, z) < water_level_at(x, z) + q16(0.6)) return false;
    if (ground_slope_factor(x, z) >= q16(0.75)) return false;
    return true;
}

bool person_path_clear(float x0, float z0, float x1, float z1) {
    const float dx = x1 - x0, dz = z1 - z0;
    const float dist = std::sqrt(dx * dx + dz * dz);
    // A path of 10 is cut into 6 steps of 1.67, each allowed to climb 1.67 * 1.3 = 2.17. Only
    // climbing is limited, so a path may be clear one way and not the other. The start itself is
    // not tested for water.
    int n = (int)(dist / q16(1.5));
    if (n < 1) n = 1;
    const float rise = dist / (float)n * q16(1.3);
    float prev = terrain_height(x0, z0);
    for (int i = 1; i <= n; ++i) {
        const float f = (float)i / (float)n;
        const float x = x0 + dx * f, z = z0 + dz * f;
        const float y = terrain_height(x, z);
        if (y < water_level_at(x, z) + q16(0.5)) return false;
        if (y - prev > rise) return false;
        prev = y;
    }
    return true;
}

bool person_random_spot(float cx, float cz, float rmin, float rmax) {
    for (int i = 0; i < 40; ++i) {
        const float a = frac() * 2.0f * PI_F;
        const float r = rmin + frac() * (rmax - rmin);
        const float x = cx + r * std::cos(a), z = cz + r * std::sin(a);
        if (person_spot_ok(x, z)) return true;
    }
    return false;
}

bool person_toward_spot(float fx, float fz, float tx, float tz, float step) {
    const float dx = tx - fx, dz = tz - fz;
    float d = std::sqrt(dx * dx + dz * dz);
    // Avoids dividing by zero when start and target coincide. The step is not shortened to the
    // distance, so it can go past a near target.
    if (d < q16(0.5)) d = q16(0.5);
    const float sx = fx + dx / d * step, sz = fz + dz / d * step;
    if (person_spot_ok(sx, sz)) return true;
    const float base = std::atan2(dz, dx);
    for (int i = 0; i < 12; ++i) {
        // 0, -1, +1, -2, +2, ... -6
        const int k = (i + 1) / 2 * (i % 2 ? -1 : 1);
        // Turns of 0.25 radians to either side, up to 1.5, are tried before settling for any good
        // spot within 14 of the straight one.
        const float b = base + (float)k * q16(0.25);
        if (person_spot_ok(fx + std::cos(b) * step, fz + std::sin(b) * step)) return true;
    }
    return person_random_spot(sx, sz, 0.0f, 14.0f);
}

bool person_shore_find(float x, float z, float reach) {
    bool found = false;
    float bx = 0.0f, bz = 0.0f, wx = 0.0f, wz = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float a = (float)i * 2.0f * PI_F / 16.0f;
        const float c = std::cos(a), s = std::sin(a);
        bool stand = false;
        float sx = 0.0f, sz = 0.0f, sd = 0.0f;
        for (float d = 2.0f; d < reach; d += 2.0f) {
            const float px = x + c * d, pz = z + s * d;
            if (terrain_height(px, pz) < water_level_at(px, pz)) {
                // Counts only if the last standing place is less than 12 back from the water.
                // Cutting reach to this distance makes later rays look for nearer water alone: a
                // hit at 20 leaves them 2 to 18.
                if (stand && d - sd < 12.0f) {
                    found = true;
                    bx = sx;
                    bz = sz;
                    wx = px;
                    wz = pz;
                    reach = d;
                }
                break;
            }
            if (person_spot_ok(px, pz)) {
                stand = true;
                sx = px;
                sz = pz;
                sd = d;
            }
        }
    }
    if (!found) return false;
    // Written last because the person_spot_ok calls above may have overwritten it.
    person_spot = PersonSpot{bx, bz, wx, wz};
    return true;
}
