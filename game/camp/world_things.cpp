#include "game/camp/world_things.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/camp/camp.h"
#include "game/camp/camp_objects.h"
#include "game/camp/camp_layout.h"
#include "game/camp/gatherables.h"
#include "game/camp/pitches.h"
#include "game/camp/stations.h"
#include "game/camp/tree_index.h"
#include "game/hiker/hiker.h"
#include "game/quests/house.h"
#include "game/trip/maps.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/grass.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"

std::vector<Thing*> thing_list;
int thing_serial = 0;
GatherableIds gatherable_ids = {0, 1000, 2000, 6000};
const char* trail_sign_names[4] = {"Lakeshore", "Overlook", "Far Shore", "Summit"};
CampSpawn camp_spawn = {0.0f, 0.0f, 0.0f};
Thing* pcrate_thing = nullptr;
Thing* tree_proxy = nullptr;
int lakeside_flag = 0;
int& shore_sign_water = lakeside_flag;

// Kit folders, node names and their models (null for a failed load), in the order first asked for.
// Every build of the world places the same kinds again, so each node is loaded once and its model
// shared by every Actor made from it.
struct KitModelCache {
    std::vector<std::string> dirs;
    std::vector<std::string> names;
    std::vector<Model*> models;
};
static KitModelCache kit_model_cache;

static const float PI = 3.14159265358979f;
static const char* const CAMP_KIT_DIR = "assets/kit/camp";
static const char* const TOWN_KIT_DIR = "assets/kit/town";

static float deg(float d) { return d * PI / 180.0f; }

static Model* kit_model(const char* dir, const char* file, const char* name) {
    const std::string key = name ? name : "";
    for (size_t i = 0; i < kit_model_cache.names.size(); ++i)
        if (kit_model_cache.dirs[i] == dir && kit_model_cache.names[i] == key) return kit_model_cache.models[i];
    Model* m = gltf_load(dir, file, key);
    kit_model_cache.dirs.push_back(dir);
    kit_model_cache.names.push_back(key);
    kit_model_cache.models.push_back(m);
    return m;
}

Model* camp_model(const char* name) { return kit_model(CAMP_KIT_DIR, "camp.gltf", name); }

Model* town_model(const char* name) { return kit_model(TOWN_KIT_DIR, "town.gltf", name); }

// The model of a kind's node: from the town kit or the camp kit.
static Model* thing_model(int kind, const char* name) {
    const bool ring = std::strcmp(name, "firering") == 0, log = std::strcmp(name, "log") == 0;
    switch (kind) {
    case 7: case 8: case 9: case 13: case 15: case 16: case 17: case 35: case 36: case 38:
        return town_model(name);
    case 33:
        return ring ? camp_model(name) : town_model(name);
    case 18: case 19: case 20: case 21: case 22:
        return log ? camp_model(name) : town_model(name);
    default:
        return camp_model(name);
    }
}

static void thing_actor_place(Thing* t) {
    if (!t->actor) return;
    actor_place(t->actor, t->x, t->y, t->z, t->yaw);
}

const ThingKindRow thing_kind_table[THING_KIND_COUNT] = {
    {1, "party tent"},
    {2, "fire ring"},
    {3, "log seat"},
    {4, "firewood branch"},
    {5, "huckleberry bush"},
    {6, "trail sign"},
    {7, "feed"},
    {8, "lure"},
    {9, "snare"},
    {10, "splitting stump"},
    {11, "vendor's post"},
    {12, "side job marker"},
    {13, "side job crate"},
    {14, "lost hiker"},
    {15, "tarp"},
    {16, "bear box"},
    {17, "far cabin"},
    {18, "seat"},
    {19, "cooking pot"},
    {20, "flat stone"},
    {21, "smoker"},
    {22, "work bench"},
    {23, "wild plant"},
    {24, "bedroll"},
    {25, "water or rest spot"},
    {26, "feeding spot"},
    {27, "droppings"},
    {28, "crushed grass"},
    {29, "tree proxy"},
    {30, "hiker's talk spot"},
    {31, "house"},
    {32, "route debris"},
    {33, "yard thing"},
    {34, "legend's sign"},
    {35, "stash crate"},
    {36, "dock berth"},
    {37, "hitching rail"},
    {38, "party crate"},
};

bool thing_kind_known(int kind) {
    for (const ThingKindRow& r : thing_kind_table)
        if (r.kind == kind) return true;
    return false;
}

Thing* thing_new(int kind, const char* model, float x, float z, float yaw, float sink, float reach, int id) {
    if (!thing_kind_known(kind)) printf("things: a thing of unknown kind %d\n", kind);
    Thing* t = new Thing{};
    t->kind = kind;
    t->x = x;
    t->z = z;
    t->yaw = yaw;
    t->id = id;
    t->reach = reach;
    t->active = 1;
    t->owner = -1;
    t->rep = 0;
    t->uid = ++thing_serial;
    t->y = terrain_height(x, z) - sink;
    if (model && model[0]) {
        Model* m = thing_model(kind, model);
        if (m) {
            t->actor = actor_new(m);
            thing_actor_place(t);
        }
    }
    thing_list.push_back(t);
    return t;
}

Thing* thing_new_seat(const char* model, float x, float z, float yaw, float sink, float look_x, float look_z) {
    Thing* t = thing_new(18, model, x, z, yaw, sink, q16(2.2), 0);
    const float dx = look_x - x, dz = look_z - z;
    float len = std::sqrt(dx * dx + dz * dz);
    if (len < q16(0.01)) len = q16(0.01);
    t->sx = x + dx / len * q16(0.3);
    t->sz = z + dz / len * q16(0.3);
    t->syaw = std::atan2(-dx, -dz);
    return t;
}

void thing_hide(Thing* t) {
    if (!t) return;
    t->active = 0;
    if (t->actor) t->actor->visible = 0;
}

void thing_show(Thing* t) {
    if (!t) return;
    t->active = 1;
    if (t->actor) t->actor->visible = 1;
}

void thing_move(Thing* t, float x, float z, float yaw, float sink) {
    if (!t) return;
    t->x = x;
    t->z = z;
    t->yaw = yaw;
    t->y = terrain_height(x, z) - sink;
    thing_actor_place(t);
}

bool world_xz_ok(float x, float z) {
    return std::isfinite(x) && std::isfinite(z) && std::fabs(x) <= WORLD_XZ_MAX && std::fabs(z) <= WORLD_XZ_MAX;
}

bool dry_ground(float x, float z) { return terrain_height(x, z) > water_level_at(x, z) + q16(0.9); }

float heading_point_x(float x, float yaw, float d) { return x - std::sin(yaw) * d; }
float heading_point_z(float z, float yaw, float d) { return z - std::cos(yaw) * d; }

bool tarp_shelters_hiker() {
    if (!hide_pitched || hiker_state.jumping) return false;
    for (const Thing* t : thing_list) {
        if (!t || t->kind != 15 || t->id != 1 || !t->active) continue;
        const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z;
        return dx * dx + dz * dz < 4.0f;
    }
    return false;
}

bool safe_ground_ok(float x, float z, float radius) {
    if (terrain_height(x, z) < water_level_at(x, z) + q16(1.2)) return false;
    if (ground_slope_factor(x, z) > q16(0.42)) return false;
    return !collider_overlap(x, z, radius, -COLLIDER_COLUMN, COLLIDER_COLUMN);
}

bool safe_spot_find(float x, float z, float r0, float r1, float radius) {
    if (r0 < 1.0f && safe_ground_ok(x, z, radius)) {
        safe_spot_x = x;
        safe_spot_z = z;
        return true;
    }
    for (float r = r0; r < r1; r += 2.0f)
        for (int i = 0; i < 16; ++i) {
            const float u = (float)i * 2.0f * PI / 16.0f;
            const float px = x + std::cos(u) * r, pz = z + std::sin(u) * r;
            if (!safe_ground_ok(px, pz, radius)) continue;
            safe_spot_x = px;
            safe_spot_z = pz;
            return true;
        }
    return false;
}

static void column(float x, float z, float r) { collider_add(x, z, r, -COLLIDER_COLUMN, COLLIDER_COLUMN); }

// A trail sign facing back along the search line, with its post's collider.
static Thing* trail_sign(int id, float x, float z, float yaw) {
    Thing* t = thing_new(6, "sign", x, z, yaw, q16(0.02), q16(2.6), id);
    column(x, z, q16(0.3));
    return t;
}

// Pushes a point out of the colliders; the corrected point when anything overlapped.
static void push_out(float* x, float* z, float radius) {
    if (collider_overlap(*x, *z, radius, -COLLIDER_COLUMN, COLLIDER_COLUMN)) {
        *x = collider_out[0];
        *z = collider_out[1];
    }
}

// From the spawn the first 58 m ahead show the ground: every line from eye height (1.45 m) to a body
// 0.8 m over the ground 8 to 58 m out dips no more than 0.35 m under the ground between (as much as a
// photograph's line of sight allows), and no tree stands within 2 m of the way. Water hides nothing.
static bool spawn_view_open(float x, float z, float yaw) {
    const float fx = -std::sin(yaw), fz = -std::cos(yaw);
    const float eye = terrain_height(x, z) + 1.45f;
    for (int s = 1; s <= 58; ++s)
        if (tree_nearest(x + fx * (float)s, z + fz * (float)s, 2.0f) >= 0) return false;
    for (int d = 8; d <= 58; d += 2) {
        const float body = terrain_height(x + fx * (float)d, z + fz * (float)d) + 0.8f;
        for (int s = 1; s < d; ++s) {
            const float t = (float)s / (float)d;
            const float ground = terrain_height(x + fx * (float)s, z + fz * (float)s);
            if (ground > eye + (body - eye) * t + q16(0.35)) return false;
        }
    }
    return true;
}

// The spawn's facing: the start yaw, or when the ground ahead of the spawn falls away over a brow, the
// nearest whole degree to it (left before right) with an open view; the start yaw when none within 90.
static float spawn_facing(float x, float z, int degrees) {
    for (int k = 0; k <= 90; ++k)
        for (int side = 1; side >= (k ? -1 : 1); side -= 2) {
            const float yaw = (float)(degrees + side * k) * PI / 180.0f;
            if (!spawn_view_open(x, z, yaw)) continue;
            if (k)
                printf("camp: the spawn faces %d degrees, the start yaw %d looks over a brow\n", degrees + side * k,
                       degrees);
            return yaw;
        }
    return (float)degrees * PI / 180.0f;
}

void world_things_place(float a, float b, int degrees) {
    const float g = (float)degrees * PI / 180.0f;
    // 1. Tables the build fills.
    stations_init();
    plants_table_init();
    bearbox_collider = -1;
    campobj_forget();
    yard_forget();

    // 2..3. A new list whose first Thing is the tree proxy.
    thing_list = std::vector<Thing*>();
    thing_list.reserve(8);
    Thing* proxy = new Thing{};
    proxy->kind = 29;
    proxy->owner = -1;
    proxy->reach = q16(2.8);
    proxy->active = 0;
    proxy->uid = ++thing_serial;
    thing_list.push_back(proxy);
    tree_proxy = proxy;
    deadwood_reset_all();

    // 4..5. The camp and its pitches.
    camp_spawn = {a, b, g};
    if (!camp_ring.has_camp) camp_layout_choose(a, b, degrees);
    camp_pitches_init();
    camp_spawn.x = camp_pitch_front_x(camp_own_pitch());
    camp_spawn.z = camp_pitch_front_z(camp_own_pitch());
    camp_spawn.yaw = spawn_facing(camp_spawn.x, camp_spawn.z, degrees);
    // Rescue, unstuck, the night and the trip start measure from the same spot.
    campsite = Campsite{camp_spawn.x, camp_spawn.z, camp_spawn.yaw};

    // 6. The camp's fire ring.
    const float rx = camp_ring.x, rz = camp_ring.z, ry = camp_ring.yaw;
    Thing* ring = thing_new(2, "firering", rx, rz, 0.0f, q16(0.04), q16(2.2), 0);
    camp_ring.thing = ring;
    column(rx, rz, q16(0.8));
    // The ground round the camp is trodden bare of tall grass.
    grass_clear[0] = rx;
    grass_clear[1] = rz;
    grass_clear[2] = 6.5f;

    // 7. The flame, hidden until the fire burns.
    camp_ring.flame = nullptr;
    if (Model* fm = camp_model("flame")) {
        Actor* f = actor_new(fm);
        f->cutout = 1;
        f->emissive = q16(1.8);
        f->casts = 0;
        f->visible = 0;
        actor_place(f, rx, ring->y + q16(0.02), rz, 0.0f);
        camp_ring.flame = f;
    }

    // 8. The party crate on the camp's facing.
    pcrate_thing = thing_new(38, "crate", rx - q16(3.4) * std::sin(ry), rz - q16(3.4) * std::cos(ry), ry + PI,
                             q16(0.02), 2.0f, 0);
    pcrate_thing->owner = -1;
    column(pcrate_thing->x, pcrate_thing->z, q16(0.45));

    // 9. The log seats round the ring.
    camp_ring_seats();

    // 10. Lakeshore: out along the start facing to the first wet point.
    const float fx = -std::sin(g), fz = -std::cos(g);
    int w = 140;
    for (int d = 6; d < 140; d += 2)
        if (!dry_ground(a + fx * (float)d, b + fz * (float)d)) {
            w = d;
            break;
        }
    lakeside_flag = 0;
    for (int k = 0; k <= 20; k += 2) {
        const float px = a + fx * (float)(w + k), pz = b + fz * (float)(w + k);
        if (terrain_height(px, pz) < water_level_at(px, pz) - q16(0.3)) lakeside_flag = 1;
    }
    Thing* lake = trail_sign(0, a + fx * (float)(w - 5), b + fz * (float)(w - 5), g + PI);

    // 11. Overlook: the highest gentle point to the right of the start.
    const float rgx = std::cos(g), rgz = -std::sin(g);
    float ox = a, oz = b, oh = -1.0e30f;
    for (int d = 90; d <= 178; d += 8) {
        const float px = a + rgx * (float)d, pz = b + rgz * (float)d;
        if (!(ground_slope_factor(px, pz) < q16(0.45))) continue;
        const float h = terrain_height(px, pz);
        if (h > oh) {
            oh = h;
            ox = px;
            oz = pz;
        }
    }
    Thing* over = trail_sign(1, ox, oz, g + PI);

    // 12. Far Shore: inward from 230 m to the first dry point, 38 m at the least.
    const float h = g + deg(42.0f);
    const float hx = -std::sin(h), hz = -std::cos(h);
    int fd = 230;
    while (fd > 40 && !dry_ground(a + hx * (float)fd, b + hz * (float)fd)) fd -= 4;
    trail_sign(2, a + hx * (float)fd, b + hz * (float)fd, h + PI);

    // 13. Summit: the highest dry, not too steep point of a fan behind the start's left.
    const float c = std::atan2(-std::cos(g), std::sin(g));
    float mx = ox, mz = oz, mh = -1.0e30f;
    for (int d = 260; d <= 380; d += 8)
        for (int j = -1; j <= 1; ++j) {
            const float phi = c + deg(14.0f * (float)j);
            const float px = a - (float)d * std::sin(phi), pz = b - (float)d * std::cos(phi);
            if (!(ground_slope_factor(px, pz) < q16(0.55)) || !dry_ground(px, pz)) continue;
            const float ht = terrain_height(px, pz);
            if (ht > mh) {
                mh = ht;
                mx = px;
                mz = pz;
            }
        }
    trail_sign(3, mx, mz, g + PI);

    // 14. The work bench behind the ring.
    Thing* bench = thing_new(22, "workbench", rx + q16(4.6) * std::sin(ry), rz + q16(4.6) * std::cos(ry), ry + PI,
                             q16(0.04), q16(2.4), 0);
    station_thing_set(5, bench);
    column(bench->x, bench->z, q16(0.7));

    // 15. The flat stone beside it.
    const float stone_yaw = seed_unit() * 2.0f * PI;
    Thing* stone = thing_new(20, "flatstone", rx + q16(1.35) * std::cos(g), rz - q16(1.35) * std::sin(g), stone_yaw,
                             q16(0.03), 2.0f, 0);
    station_thing_set(3, stone);

    // 16..17. Log seats by the Lakeshore and Overlook signs, looking out along the start facing.
    {
        const float px = lake->x + q16(2.5) * std::cos(g), pz = lake->z - q16(2.5) * std::sin(g);
        if (dry_ground(px, pz))
            thing_new_seat("log", px, pz, g + deg(95.0f), q16(0.06), px + fx * 40.0f, pz + fz * 40.0f);
    }
    {
        const float px = over->x + 3.0f * fx, pz = over->z + 3.0f * fz;
        if (dry_ground(px, pz))
            thing_new_seat("log", px, pz, g + deg(60.0f), q16(0.06), px + fx * 300.0f, pz + fz * 300.0f);
    }

    // 18. Firewood round the camp.
    rnd_state = 41;
    for (int tries = 0, made = 0; tries < 400 && made < 16; ++tries) {
        const float u = seed_unit() * 2.0f * PI;
        const float d = 12.0f + seed_unit() * 65.0f;
        float px = a + std::cos(u) * d, pz = b + std::sin(u) * d;
        if (!dry_ground(px, pz) || ground_slope_factor(px, pz) > q16(0.5) || camp_contains(px, pz, 1.0f)) continue;
        push_out(&px, &pz, q16(0.6));
        Thing* t = thing_new(4, "branch", px, pz, seed_unit() * 2.0f * PI, q16(0.01), q16(1.9), gatherable_ids.branch);
        t->timer = 5.0f + seed_unit() * 5.0f;
        gatherable_ids.branch += 1;
        made += 1;
    }

    // 19. Berry bushes, on the same sequence.
    for (int tries = 0, made = 0; tries < 300 && made < 6; ++tries) {
        const float u = seed_unit() * 2.0f * PI;
        const float d = 14.0f + seed_unit() * 50.0f;
        float px = a + std::cos(u) * d, pz = b + std::sin(u) * d;
        if (!dry_ground(px, pz) || ground_slope_factor(px, pz) > q16(0.45) || camp_contains(px, pz, 2.0f)) continue;
        push_out(&px, &pz, q16(1.2));
        thing_new(5, "bush", px, pz, seed_unit() * 2.0f * PI, q16(0.02), q16(2.2), gatherable_ids.bush);
        column(px, pz, q16(0.55));
        gatherable_ids.bush += 1;
        made += 1;
    }

    // 20. Dogbane in the open round the camp.
    rnd_state = 53;
    for (int tries = 0, made = 0; tries < 300 && made < 5; ++tries) {
        const float u = seed_unit() * 2.0f * PI;
        const float d = 16.0f + seed_unit() * 55.0f;
        float px = a + std::cos(u) * d, pz = b + std::sin(u) * d;
        if (!dry_ground(px, pz) || !plant_spot_ok(12, px, pz)) continue;
        push_out(&px, &pz, q16(0.6));
        plant_new(12, px, pz);
        made += 1;
    }

    // 21. The valley's gatherables.
    gatherables_place(a, b);

    // 22. The pitches.
    camp_pitches_rebuild();

    // 23.
    printf("gatherables: %d branches, %d bushes, %d other plants\n", gatherable_ids.branch,
           gatherable_ids.bush - 1000, gatherable_ids.plant - 2000);
}
