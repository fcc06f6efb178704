/*
 * Finds what the crosshair points at and turns it into an outline, a prompt and the object a key
 * press acts on. Each update resets one shared target, then tests things, vehicles and animals as
 * upright cylinders against the camera ray, and a candidate replaces the target only when its hit
 * is nearer. The outline and the prompt read that target, as do the lookups for the use key, which
 * fall back to a search by nearness when the crosshair gives no answer. Aiming is measured from
 * the camera, but reach and range from the hiker.
 */
#include "game/hiker/aim.h"

#include <cmath>
#include <cstdio>

#include "game/camp/camp.h"
#include "game/camp/thing_use.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "ui/theme.h"

AimTarget aim_target = {0, nullptr, nullptr, nullptr, 0.0f, 0, 1.0f, 10000.0f};

// The one Actor whose outline is switched on, or null. Later calls write through this pointer, so
// it has to be cleared before that Actor is freed.
static Actor* aim_outlined = nullptr;
static int aim_dbg = -1;             // R3D_AIMDBG, read once

static const int THING_TREE_PROXY = 29;
static const int ITEM_CAMERA = 18;

// Extra pick radius that grows with distance, so far bodies stay as easy to hit on screen as near
// ones, and shrinks as the view narrows. At 30 m with a half-angle tangent of 0.5 it adds 30 *
// 0.0222 * 0.5, about 0.33 m.
float pick_growth(float d) { return d * (12.0f / 540.0f) * std::tan(camera_state.fov * 0.5f); }

float hiker_distance_to(float x, float z) {
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    return std::sqrt(dx * dx + dz * dz);
}

float thing_use_reach(const Thing* t) { return t ? std::fmax(t->reach, 3.0f) : 3.0f; }

static const Model* actor_model(const Actor* a) { return a ? a->model : nullptr; }

// The tree proxy has no model to measure, so it gets a fixed trunk size. The 0.3 m floor keeps
// thin models from being nearly impossible to point at.
float thing_pick_radius(const Thing* t) {
    if (t->kind == THING_TREE_PROXY) return 0.55f;
    const Model* m = actor_model(t->actor);
    return m ? std::fmax(m->radius, 0.3f) : 0.35f;
}

float thing_pick_height(const Thing* t) {
    if (t->kind == THING_TREE_PROXY) return 7.0f;
    const Model* m = actor_model(t->actor);
    return m ? std::fmax(m->height, 0.5f) : 0.8f;
}

static float vehicle_pick_radius(const Vehicle* v) {
    const Model* m = actor_model(v->actor);
    return m ? std::fmax(m->radius, 0.6f) : 0.9f;
}

static float vehicle_pick_height(const Vehicle* v) {
    const Model* m = actor_model(v->actor);
    return m ? std::fmax(m->height, 1.0f) : 1.4f;
}

// The scale is applied before the floor, so a small animal never drops below 0.3 m: a 0.25 m model
// at scale 0.8 gives 0.2 and is raised to 0.3.
static float animal_pick_radius(const Animal* a) {
    const Model* m = actor_model(a->actor);
    return m ? std::fmax(m->radius * a->scale, 0.3f) : 0.5f;
}

static float animal_pick_height(const Animal* a) {
    const Model* m = actor_model(a->actor);
    return m ? std::fmax(m->height * a->scale, 0.4f) : 1.0f;
}


// Solves the ray against an endless upright cylinder in the horizontal plane, then cuts the result
// to the heights y0 to y1. Returns -1 for a miss and 0 when the camera is inside the body. Looking
// level along x at a body 10 m ahead with r = 1: a = 1, b = -20, c = 99, disc = 4, so the ray
// enters at 9 and leaves at 11.
float ray_body_distance(float x, float y0, float y1, float z, float r) {
    const Vec3 e = camera_state.position, f = camera_state.forward;
    const float ex = e.x - x, ez = e.z - z;
    const float a = f.x * f.x + f.z * f.z;
    const float b = 2.0f * (ex * f.x + ez * f.z);
    const float c = ex * ex + ez * ez - r * r;
    const float disc = b * b - 4.0f * a * c;
    // A ray straight up or down has a = 0 and counts as a miss; this must be settled before the
    // divisions by a.
    if (a == 0.0f || disc < 0.0f) return -1.0f;
    const float s = std::sqrt(disc);
    float t_in = (-b - s) / (2.0f * a), t_out = (-b + s) / (2.0f * a);
    if (f.y != 0.0f) {
        const float ta = (y0 - e.y) / f.y, tb = (y1 - e.y) / f.y;
        t_in = std::fmax(t_in, std::fmin(ta, tb));
        t_out = std::fmin(t_out, std::fmax(ta, tb));
    } else if (e.y < y0 || e.y > y1) {
        return -1.0f;
    }
    // An empty overlap misses the body's height span, and a negative exit puts the whole body
    // behind the camera.
    if (t_out < t_in || t_out < 0.0f) return -1.0f;
    return t_in < 0.0f ? 0.0f : t_in;
}

bool line_of_sight(float x, float y, float z) {
    const Vec3 e = camera_state.position;
    const float dx = x - e.x, dz = z - e.z;
    // Within 3 m horizontally the ground is not tested at all.
    if (dx * dx + dz * dz < 9.0f) return true;
    // Samples the line at tenths from 0.1 to 0.9, leaving out both ends. Only terrain blocks it,
    // and only where it rises more than 0.35 m above the line.
    for (int i = 1; i <= 9; ++i) {
        const float k = (float)i / 10.0f;
        const float px = e.x + dx * k, py = e.y + (y - e.y) * k, pz = e.z + dz * k;
        if (py < terrain_height(px, pz) - 0.35f) return false;
    }
    return true;
}

float aim_off_centre(float x, float z, float r) {
    const Vec3 e = camera_state.position, f = camera_state.forward;
    const float len = std::sqrt(f.x * f.x + f.z * f.z);
    if (len < 0.0001f) return 0.0f;
    const float ex = e.x - x, ez = e.z - z;
    // Distance along the view to the point beside the body; what remains by Pythagoras is the
    // sideways miss, given as a share of r. A body 10 m ahead and 0.5 m aside with r = 1 gives
    // 0.5. The clamp at zero stops rounding from feeding a negative number to the root.
    const float t = (ex * f.x + ez * f.z) / len;
    return std::sqrt(std::fmax(ex * ex + ez * ez - t * t, 0.0f)) / std::fmax(r, 0.01f);
}

Actor* aim_outline_clear() {
    Actor* a = aim_outlined;
    if (a) a->outline = 0.0f;
    aim_outlined = nullptr;
    return a;
}

static Actor* aim_target_actor() {
    switch (aim_target.kind) {
    case 1: return aim_target.thing ? aim_target.thing->actor : nullptr;
    case 2: return aim_target.animal ? aim_target.animal->actor : nullptr;
    case 3: return aim_target.vehicle ? aim_target.vehicle->actor : nullptr;
    default: return nullptr;
    }
}

void aim_highlight() {
    // Width follows distance so the line stays visible far off: 0.04 at 5 m, and the 0.09 cap from
    // 11.25 m on.
    float w = std::fmin(std::fmax(aim_target.distance * 0.008f, 0.012f), 0.09f);
    float r = 0.55f, g = 0.58f, b = 0.62f;
    if (aim_target.in_reach) {
        r = ui_palette[3][0];
        g = ui_palette[3][1];
        b = ui_palette[3][2];
    } else {
        w *= 0.7f;
    }
    // The tree proxy stands on a tree: the tree instance itself is outlined.
    if (aim_target.kind == 1 && aim_target.thing && aim_target.thing->kind == THING_TREE_PROXY && tree_near >= 0) {
        aim_outline_clear();
        tree_outline(tree_near, w, r, g, b);
        return;
    }
    Actor* a = aim_target_actor();
    if (!a) {
        aim_outline_clear();
        return;
    }
    // Switch off the previous Actor first, or two would stay outlined when the aim moves directly
    // between them.
    if (aim_outlined && aim_outlined->id != a->id) aim_outlined->outline = 0.0f;
    // The outline colour is the actor's own: actor_free deletes it with the actor.
    if (!a->ocol) a->ocol = new float[3];
    a->ocol[0] = r;
    a->ocol[1] = g;
    a->ocol[2] = b;
    a->outline = w;
    aim_outlined = a;
}

// One candidate body against the current target; true when it won.
static bool aim_try(float x, float y, float z, float r0, float h, float d, float* ray_out, float* radius_out) {
    const float r = r0 + pick_growth(d);
    const float v = ray_body_distance(x, y, y + h, z, r);
    // The caller stores each winner's distance in the target, so the limit tightens as the loops
    // run, and a tie keeps the earlier candidate.
    if (v < 0.0f || v >= aim_target.ray) return false;
    if (!line_of_sight(x, y + h * 0.5f, z)) return false;
    *ray_out = v;
    *radius_out = r;
    return true;
}

std::string aim_prompt_text() {
    switch (aim_target.kind) {
    case 3: return aim_target.in_reach ? vehicle_prompt(aim_target.vehicle) : "too far away";
    case 2:
        if (held_item.kind == ITEM_CAMERA)
            return std::string("[") + binding_text(ACT_PHOTO) + "] Photograph the " + animal_name(aim_target.animal);
        return animal_name(aim_target.animal);
    case 1:
        if (aim_target.in_reach) return thing_prompt(aim_target.thing);
        return thing_display_name(aim_target.thing) + " - too far away";
    default: return "";
    }
}

void aim_update() {
    // The starting ray limit of 10000 lets the first real hit win.
    aim_target = AimTarget{0, nullptr, nullptr, nullptr, 0.0f, 0, 1.0f, 10000.0f};
    if (screen_id != 1) {
        aim_outline_clear();
        return;
    }
    float v = 0.0f, r = 0.0f;
    for (Thing* t : thing_list) {
        // A reach of exactly zero makes a Thing impossible to aim at, even while active.
        if (!t->active || t->reach == 0.0f) continue;
        const float d = hiker_distance_to(t->x, t->z);
        if (d > 30.0f) continue;
        if (!aim_try(t->x, t->y, t->z, thing_pick_radius(t), thing_pick_height(t), d, &v, &r)) continue;
        aim_target = AimTarget{1, t, nullptr, nullptr, d, d < thing_use_reach(t), aim_off_centre(t->x, t->z, r), v};
    }
    if (ride_mode == 0) {
        for (Vehicle* c : vehicle_list) {
            const float d = hiker_distance_to(c->x, c->z);
            if (d > 30.0f) continue;
            if (!aim_try(c->x, c->y, c->z, vehicle_pick_radius(c), vehicle_pick_height(c), d, &v, &r)) continue;
            aim_target = AimTarget{3, nullptr, nullptr, c, d, d < 3.2f, aim_off_centre(c->x, c->z, r), v};
        }
    }
    const float arange = gear_lens_reach();
    for (Animal* a : animal_list) {
        if (!a->alive || !a->actor || !a->actor->visible) continue;
        const float d = hiker_distance_to(a->x, a->z);
        if (d > arange) continue;
        if (!aim_try(a->x, a->y, a->z, animal_pick_radius(a), animal_pick_height(a), d, &v, &r)) continue;
        // For animals the reach flag means that the camera is held, not that the hiker is close.
        aim_target = AimTarget{2, nullptr, a, nullptr, d, held_item.kind == ITEM_CAMERA, aim_off_centre(a->x, a->z, r), v};
    }
    aim_highlight();
    if (aim_dbg < 0) aim_dbg = dev_switch_set("R3D_AIMDBG") ? 1 : 0;
    if (aim_dbg) {
        std::string what = "nothing";
        if (aim_target.kind == 1) what = "thing kind " + std::to_string(aim_target.thing->kind);
        if (aim_target.kind == 2) what = animal_name(aim_target.animal);
        if (aim_target.kind == 3) what = "vehicle";
        printf("aim: %s  d %d m  %d%% h %d  prompt '%s'\n", what.c_str(), (int)aim_target.distance,
               (int)(aim_target.off_centre * 100.0f), aim_target.in_reach, aim_prompt_text().c_str());
    }
}

Thing* aim_thing() {
    if (aim_target.kind == 1 && aim_target.in_reach) return aim_target.thing;
    // A Thing aimed at under 10 m but out of reach yields null, so the key does not act on some
    // other object nearby. At 15 m the aim is ignored and the nearness search decides.
    if (aim_target.kind == 1 && aim_target.distance < 10.0f) return nullptr;
    // The crosshair on a horse or boat in reach: that is what the use key acts on, not a Thing nearby.
    if (aim_target.kind == 3 && aim_target.in_reach) return nullptr;
    return usable_thing();
}

Vehicle* aim_vehicle() {
    if (aim_target.kind == 3 && aim_target.in_reach) return aim_target.vehicle;
    if (aim_target.kind == 3 && aim_target.distance < 10.0f) return nullptr;
    return vehicle_nearest();
}

// Same filters as the aim update, but it leaves the shared target and outline alone. With
// need_sight, a nearer Thing hidden by terrain does not block a visible one behind it.
Thing* thing_on_ray(bool forgiving, bool need_sight) {
    Thing* best = nullptr;
    float best_v = 10000.0f;
    for (Thing* t : thing_list) {
        if (!t->active || t->reach == 0.0f) continue;
        const float d = hiker_distance_to(t->x, t->z);
        if (d > 30.0f) continue;
        float r = thing_pick_radius(t);
        if (forgiving) r += pick_growth(d);
        const float h = thing_pick_height(t);
        const float v = ray_body_distance(t->x, t->y, t->y + h, t->z, r);
        if (v < 0.0f || v >= best_v) continue;
        if (need_sight && !line_of_sight(t->x, t->y + h * 0.5f, t->z)) continue;
        best = t;
        best_v = v;
    }
    return best;
}

// The nearest active Thing passing the test, closer than 1000 m; ties keep the earlier.
template <class Pred>
static Thing* thing_nearest_where(Pred pred) {
    Thing* best = nullptr;
    float best_d = 1000.0f;
    for (Thing* t : thing_list) {
        if (!t->active || !pred(t)) continue;
        const float d = hiker_distance_to(t->x, t->z);
        if (d < best_d) {
            best = t;
            best_d = d;
        }
    }
    return best;
}

Thing* thing_nearest_of_kind(int kind) {
    return thing_nearest_where([kind](const Thing* t) { return t->kind == kind; });
}

Thing* thing_nearest_plant(int plant_type) {
    return thing_nearest_where([plant_type](const Thing* t) { return t->kind == 23 && t->used == plant_type; });
}

// Returns the first match in list order; a negative id accepts any. Ids repeat across kinds, as
// the fire ring and the first trail sign both have 0, so the kind is needed too. Hidden Things are
// not found.
Thing* thing_find(int kind, int id) {
    for (Thing* t : thing_list)
        if (t->active && t->kind == kind && (id < 0 || t->id == id)) return t;
    return nullptr;
}
