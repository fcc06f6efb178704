/*
 * Keeps the one hiker in hiker_state and gives it a model, a place, a seat and clear ground to
 * stand on. hiker_init finds a skinned model, makes the actor, binds the joint table and then
 * passes the start point to hiker_place; until then the actor and camera target are null, and the
 * code here checks for that. Placing and standing up both search with body_safe_spot, which leaves
 * its answer in safe_x and safe_z. hiker_place copies the new position to the actor itself, while
 * the sitting functions change only the state.
 */
#include "game/hiker/hiker.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hiker/cameras.h"
#include "game/hiker/looks.h"
#include "game/hiker/movement.h"
#include "game/hiker/pose.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/skin.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"

HikerState hiker_state = {};
int can_run = 1;
// Node 0 is a valid joint, so unbound entries must be -1; an entry left out of this list would
// become 0.
int hiker_joints[HIKER_JOINTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The order must match the HikerJoint enum, because hiker_bind_joints stores the node for name k
// in hiker_joints[k].
const char* const hiker_joint_names[HIKER_JOINTS] = {
    "hips",      "spine",  "chest",  "neck",    "head",   "upper_arm_l", "forearm_l", "upper_arm_r",
    "forearm_r", "thigh_l", "shin_l", "foot_l", "thigh_r", "shin_r",      "foot_r",    "hand_r",
};
int hiker_exists = 0;

static const float hiker_pi = 3.14159265358979f;

static void hiker_actor_sync() {
    HikerState& h = hiker_state;
    if (h.actor) actor_place(h.actor, h.x, h.y, h.z, h.yaw);
}

int skin_joint_find(const Skin* skin, const char* name) {
    if (!skin || !name) return -1;
    for (int k = 0; k < skin->n_joints; ++k) {
        int node = skin->joints[k];
        // A joint entry outside the node table is skipped before it can index the names.
        if (node >= 0 && node < skin->n_nodes && (*skin->names)[node] == name) return node;
    }
    return -1;
}

int skin_joint_index(const Skin* skin, const char* name) {
    int node = skin_joint_find(skin, name);
    if (node < 0) printf("skin: no joint %s in this skin\n", name ? name : "");
    return node;
}

// A null model clears the skin and sets every joint to -1, with a log line for each.
void hiker_bind_joints(Model* model) {
    hiker_state.skin = model ? model->skin : nullptr;
    for (int k = 0; k < HIKER_JOINTS; ++k) hiker_joints[k] = skin_joint_index(hiker_state.skin, hiker_joint_names[k]);
}

void hiker_set_model(Model* model) {
    Actor* a = hiker_state.actor;
    if (!a || !model || !model->skin) return;
    // An equal model returns early, so the tint and hide lists already on the actor survive.
    if (model_same(a->model, model)) return;
    a->model = model;
    // The larger measure plus a metre: radius 0.5 and height 1.8 give 2.8.
    a->radius = (model->radius > model->height ? model->radius : model->height) + 1.0f;
    // Per-primitive lists belong to the old model's primitive count.
    delete[] a->ptint;
    a->ptint = nullptr;
    delete[] a->hide;
    a->hide = nullptr;
    // Joint entries are node indices into one particular skin, so they must be looked up again.
    hiker_bind_joints(model);
}

int hiker_init(float x, float z, int yaw_degrees, float water_level) {
    HikerState& h = hiker_state;
    // The body of the current look comes first, and the plain kit hiker is the fallback. Failure
    // returns before any state is changed.
    Model* model = look_model(current_look.look.body);
    if (!model) model = gltf_load("assets/kit/hiker", "hiker.gltf", "hiker");
    if (!model || !model->skin) {
        printf("hiker: no skinned model (run tools/assetgen)\n");
        return 0;
    }
    h.actor = actor_new(model);
    h.actor->rough = 1.15f;
    h.actor->cast_hidden = 1;
    hiker_bind_joints(model);
    h.water_plane = h.water_here = water_level;
    h.walk_speed = 3.2f;
    h.run_speed = 6.8f;
    h.cam_pitch = -9.0f * hiker_pi / 180.0f;
    h.cam_dist = 4.2f;
    // Needed before hiker_place, which moves the target only if it exists.
    if (!h.cam_target) h.cam_target = vec3_new(0.0f, 0.0f, 0.0f);
    hiker_place(x, z, (float)yaw_degrees * hiker_pi / 180.0f);
    // The switches are read after hiker_place because that sets cam_yaw to the hiker's yaw and
    // would undo the override.
    if (dev_switch_set("R3D_ORBIT_YAW")) h.cam_yaw = (float)dev_switch_int("R3D_ORBIT_YAW", 0) * hiker_pi / 180.0f;
    if (dev_switch_set("R3D_ORBIT_PITCH"))
        h.cam_pitch = (float)dev_switch_int("R3D_ORBIT_PITCH", 0) * hiker_pi / 180.0f;
    if (dev_switch_set("R3D_ORBIT_DIST")) h.cam_dist = (float)dev_switch_int("R3D_ORBIT_DIST", 0);
    if (dev_switch_set("R3D_HIKER_WALK")) h.walk_script = dev_switch_int("R3D_HIKER_WALK", 0);
    if (dev_switch_set("R3D_ORBIT_LOCK")) h.orbit_lock = 1;
    h.walk_mode = 1;
    // hiker_place already posed the body and updated the camera, but before the switches were
    // read, so both run again.
    hiker_pose();
    hiker_actor_sync();
    camera_orbit_update(1.0f);
    return 1;
}

float hiker_ground_height(float x, float z) {
    float t = terrain_height(x, z), d = dock_deck_height(x, z);
    return t > d ? t : d;
}

float hiker_standing_height(float x, float z, float y) {
    float g = hiker_ground_height(x, z);
    // The search never starts below the ground: y 1.0 over ground at 1.4 is passed on as 1.4.
    return collider_floor(x, z, 0.35f, y > g ? y : g, HK_STEP, g);
}

void hiker_place(float x, float z, float yaw) {
    HikerState& h = hiker_state;
    // A spot inside a collider (a sign post, a trunk, a wall) gives way to the nearest clear one, so
    // no arrival leaves the body standing in a solid thing.
    const float g = hiker_ground_height(x, z);
    // The limit of 1000 m lets spots under water pass. If no clear spot turns up, the requested
    // one is kept.
    if (collider_overlap(x, z, 0.35f, g, g + 1.8f) && body_safe_spot(x, z, g, 1000.0f)) {
        x = h.safe_x;
        z = h.safe_z;
    }
    h.x = x;
    h.z = z;
    h.yaw = yaw;
    h.y = hiker_ground_height(x, z);
    h.speed = h.move_blend = h.run_blend = 0.0f;
    h.jumping = 0;
    h.vy = 0.0f;
    h.sitting = 0;
    h.swimming = h.diving = 0;
    h.dive_depth = 0.0f;
    h.swim_effort = h.swim_float = 0.0f;
    h.water_here = water_level_at(x, z);
    h.cam_yaw = yaw;
    if (h.cam_target) vec3_set(h.cam_target, x, h.y + 1.45f, z);
    hiker_pose();
    hiker_actor_sync();
    camera_orbit_update(1.0f);
}

// Reads both water levels again for the current map and ends any swim or dive, as the old depth
// means nothing against a new level.
void hiker_water_refresh() {
    HikerState& h = hiker_state;
    const MapDef* m = map_current;
    h.water_plane = m ? mapdef_reflect_level(m) : 0.0f;
    h.swimming = h.diving = 0;
    h.dive_depth = 0.0f;
    h.water_here = water_level_at(h.x, h.z);
}

// Only records the seat; hiker_sit_update then glides the body there over the next frames.
void hiker_sit_here(float x, float z, float yaw, int kind) {
    HikerState& h = hiker_state;
    h.sitting = 1;
    h.sit_kind = kind;
    h.speed = h.move_blend = h.run_blend = 0.0f;
    h.seat_x = x;
    h.seat_z = z;
    h.seat_yaw = yaw;
    h.water_here = water_level_at(h.x, h.z);
}

void hiker_sit_at(float x, float z, float yaw) { hiker_sit_here(x, z, yaw, 0); }

void hiker_sit_update(float dt) {
    HikerState& h = hiker_state;
    // Runs before the early return so that the blend also falls after standing up. A full change
    // takes a quarter of a second.
    h.sit_blend = approach(h.sit_blend, h.sitting ? 1.0f : 0.0f, 4.0f * dt);
    if (!h.sitting) return;
    // The cap stops a long frame from overshooting the seat: dt 0.05 moves 0.4 of the way, while
    // 0.2 would give 1.6 and is cut to 1.
    float f = 8.0f * dt < 1.0f ? 8.0f * dt : 1.0f;
    h.x += (h.seat_x - h.x) * f;
    h.z += (h.seat_z - h.z) * f;
    // Wrapping the difference turns the short way round: from 3.0 to -3.0 is about +0.28, not
    // -6.0.
    h.yaw += angle_wrap(h.seat_yaw - h.yaw) * f;
    h.y = hiker_ground_height(h.x, h.z);
    h.water_here = water_level_at(h.x, h.z);
}

// Moves a body that has just stood up to the nearest dry, clear spot. If none is found it stays
// where it is.
static void hiker_step_clear() {
    HikerState& h = hiker_state;
    if (!body_safe_spot(h.x, h.z, h.y, 0.0f)) return;
    h.x = h.safe_x;
    h.z = h.safe_z;
    h.y = hiker_ground_height(h.x, h.z);
}

int hiker_sit() {
    HikerState& h = hiker_state;
    if (h.sitting) {
        h.sitting = 0;
        hiker_step_clear();
        return 1;
    }
    if (ride_mode != 0) {
        toast("Get off first.");
        return 0;
    }
    if (h.jumping) return 0;
    if (ground_slope_factor(h.x, h.z) > 0.35f) {
        toast("Too steep to sit down here.");
        return 0;
    }
    // The feet must be at least 0.9 m above the water level: with water at 10.0, a height of 10.7
    // is refused and 11.0 passes.
    if (h.y < h.water_here + 0.9f) {
        toast("Not in the water.");
        return 0;
    }
    hiker_sit_here(h.x, h.z, h.yaw, 1);
    return 1;
}

void hiker_stand_up() {
    hiker_state.sitting = 0;
    hiker_step_clear();
}

int body_spot_ok(float x, float z, float y, float max_depth) {
    float g = hiker_ground_height(x, z);
    // Written as a negated comparison so that a NaN height is refused too.
    if (!(std::fabs(g - y) <= 1.5f)) return 0;
    if (!(water_level_at(x, z) - g <= max_depth)) return 0;
    if (collider_overlap(x, z, 0.4f, g, g + 1.8f)) return 0;
    // Compares the centre with four points 0.6 m away; heights from 9.5 to 10.8 spread 1.3 m and
    // fail.
    float lo = g, hi = g;
    for (int k = 0; k < 4; ++k) {
        float a = (float)k * 0.5f * hiker_pi;
        float s = hiker_ground_height(x + 0.6f * std::sin(a), z + 0.6f * std::cos(a));
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    return hi - lo <= 1.2f;
}

int body_safe_spot(float x, float z, float y, float max_depth) {
    HikerState& h = hiker_state;
    // Set before the search, so after a failure they hold the requested spot.
    h.safe_x = x;
    h.safe_z = z;
    if (body_spot_ok(x, z, y, max_depth)) return 1;
    for (int i = 0; i <= 8; ++i) {
        // Rings start at 0.8 m and grow by 1.1 m, nearest first. Each candidate is compared with
        // the original y, so the search cannot climb away from it.
        float r = 0.8f + 1.1f * (float)i;
        for (int j = 0; j < 16; ++j) {
            float a = (float)j * 22.5f * hiker_pi / 180.0f;
            float px = x + r * std::sin(a), pz = z + r * std::cos(a);
            if (!body_spot_ok(px, pz, y, max_depth)) continue;
            h.safe_x = px;
            h.safe_z = pz;
            return 1;
        }
    }
    return 0;
}

void hiker_hand_pos(Vec3* out) {
    const HikerState& h = hiker_state;
    int node = hiker_joints[J_HAND_R];
    const Mat4* m = h.skin ? skin_node_matrix(h.skin, node) : nullptr;
    if (!h.actor || !m) {
        vec3_set(out, h.x, h.y + 0.8f, h.z);
        return;
    }
    Mat4 am;
    memcpy(am.m, h.actor->mat, sizeof am.m);
    // The joint's translation is in model space, and the actor's matrix takes it to the world, so
    // the result is only as fresh as the last actor_place.
    mat4_transform_point(out, &am, m->m[12], m->m[13], m->m[14]);
}

float angle_wrap(float a) {
    const float two_pi = 2.0f * hiker_pi;
    // Infinity would leave fmod as NaN, and NaN passes both loops unchanged.
    if (!std::isfinite(a)) return 0.0f;
    // A far-wound angle is brought near the range first, so that the loops stay short.
    if (std::fabs(a) > 64.0f * hiker_pi) a = std::fmod(a, two_pi);
    while (a > hiker_pi) a -= two_pi;
    while (a < -hiker_pi) a += two_pi;
    return a;
}

// Both differences are negated because yaw 0 faces -z: a target straight along +x gives -pi/2.
float yaw_toward(float fx, float fz, float tx, float tz) { return std::atan2(-(tx - fx), -(tz - fz)); }

float smoothstep01(float a) {
    float t = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    return t * t * (3.0f - 2.0f * t);
}

// Moves a toward b by at most step without passing it: from 0.9 to 1.0 with step 0.25 lands on
// 1.0. The step must not be negative, or the two limits cross.
float approach(float a, float b, float step) {
    float d = b - a;
    if (d > step) d = step;
    if (d < -step) d = -step;
    return a + d;
}
