/*
 * Turns hiker_state into the renderer's camera. camera_orbit_update is the way in and hands over
 * to the first-person update when that view is chosen and allowed; both write camera_state and
 * then call camera_update. They share cam_target, which the orbit eases toward the hiker and first
 * person sets to the eye, so a switch back starts from there. The orbit leaves the first_person
 * flag alone while riding, sitting or the viewfinder bars that view, so it returns on its own
 * afterwards.
 */
#include "game/hiker/cameras.h"

#include <cmath>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/trip/toast.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"

static float cam_clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float camera_shoulder_offset() { return cam_clamp(0.3f * hiker_state.cam_dist, 0.6f, 1.9f); }

int view_first_person_allowed() {
    return !(camera_is_up() || ride_mode != 0 || hiker_state.sitting);
}

int camera_first_person_update(float dt) {
    HikerState& h = hiker_state;
    float eye = h.diving ? 0.3f : (h.swimming ? 0.42f : 1.62f);
    // The bob runs from 0 to 0.07 m, twice 0.035, and reaches full size at speed 5.
    float bob = 0.035f * cam_clamp(h.speed / 5.0f, 0.0f, 1.0f) * (1.0f - std::cos(2.0f * h.gait));
    // Capped at 1 so that a long step lands on the goal and does not overshoot; at 60 steps a
    // second it is 0.2.
    float e = 12.0f * dt < 1.0f ? 12.0f * dt : 1.0f;
    h.fp_bob += (bob - h.fp_bob) * e;
    float y = h.y + eye + h.fp_bob;
    float floor = terrain_height(h.x, h.z) + 0.3f;
    if (y < floor) y = floor;
    if (h.cam_target) vec3_set(h.cam_target, h.x, y, h.z);
    vec3_set(&camera_state.position, h.x, y, h.z);
    camera_state.yaw = h.cam_yaw;
    camera_state.pitch = h.cam_pitch;
    // The hiker's own model is hidden; its shadow stays.
    if (h.actor) h.actor->visible = 0;
    camera_update();
    return 1;
}

int camera_orbit_update(float dt) {
    HikerState& h = hiker_state;
    if (h.first_person && view_first_person_allowed()) return camera_first_person_update(dt);
    if (!viewfinder_state.up && screen_id == 1 && h.actor) h.actor->visible = 1;
    if (!h.cam_target) return 0;
    float e = 10.0f * dt < 1.0f ? 10.0f * dt : 1.0f;
    Vec3& t = *h.cam_target;
    float th = h.y + (h.swimming ? 0.9f : 1.45f);
    t.x += (h.x - t.x) * e;
    t.y += (th - t.y) * e;
    t.z += (h.z - t.z) * e;
    float psi = h.cam_yaw, theta = h.cam_pitch;
    float dx = -std::sin(psi) * std::cos(theta), dz = -std::cos(psi) * std::cos(theta);
    float o = camera_shoulder_offset();
    // (cos psi, -sin psi) points to the right of the view. The camera is placed from this shifted
    // point, so the view direction stays the same.
    float lx = t.x + o * std::cos(psi), lz = t.z - o * std::sin(psi);
    float px = lx - dx * h.cam_dist, pz = lz - dz * h.cam_dist;
    float py = t.y - std::sin(theta) * h.cam_dist;
    float ground = terrain_height(px, pz) + 0.55f;
    if (py < ground) py = ground;
    if (h.swimming && !h.diving && py < h.water_here + 0.35f) py = h.water_here + 0.35f;
    // Lift the camera until the middle of the sight line clears the ground between.
    float mx = (px + lx) * 0.5f, mz = (pz + lz) * 0.5f;
    float U = terrain_height(mx, mz) + 0.4f, V = (py + t.y) * 0.5f;
    // py counts for half of the middle's height, so a middle 0.3 m too low needs the camera 0.6 m
    // higher.
    if (V < U) py += 2.0f * (U - V);
    vec3_set(&camera_state.position, px, py, pz);
    // Yaw and pitch are taken from the final position, as the lifts above change the angle to the
    // target.
    camera_state.yaw = std::atan2(-(lx - px), -(lz - pz));
    float hd = std::sqrt((lx - px) * (lx - px) + (lz - pz) * (lz - pz));
    camera_state.pitch = std::atan2(t.y - py, hd);
    camera_update();
    return 1;
}

void view_toggle() {
    HikerState& h = hiker_state;
    // Only the way into first person is barred; leaving it works in any state.
    if (!h.first_person) {
        if (h.sitting) {
            toast("Stand up first.");
            return;
        }
        if (ride_mode != 0 || camera_is_up()) {
            toast("Not while you are riding.");
            return;
        }
    }
    h.first_person = !h.first_person;
    settings_first_person = h.first_person;
    if (settings_save())
        toast(h.first_person ? "First person." : "Over the shoulder.");
    else
        toast(h.first_person ? "First person, for now: the settings could not be saved."
                             : "Over the shoulder, for now: the settings could not be saved.");
    sound_click();
}
