/*
 * Poses the hiker or the bare camera, runs the aim there, and either keeps the most central view
 * or counts how well the aim agrees with ray and terrain tests. Each pose must be complete before
 * aim_target is read: camera set, camera_update, tree_aim_update, then aim_update. The functions
 * work on the live hiker_state, camera_state and aim_target and do not put the earlier values
 * back.
 */
#include "game/hiker/aim_probe.h"

#include <cmath>
#include <cstdio>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/scene/terrain_height.h"

Vec3 view_point = {0.0f, 0.0f, 0.0f};

static const float PI = 3.14159265358979f;
static float deg(float r) { return r * 180.0f / PI; }

// The camera follows the hiker's eye and view angles, so that the aim sees what the hiker faces.
static void camera_at_hiker() {
    // A step of 1 s snaps the smoothed camera target to the hiker; camera_set then replaces the
    // orbit view with one from 1.6 m above hiker_state.y. The hiker's angles are in radians,
    // camera_set takes degrees.
    camera_orbit_update(1.0f);
    camera_set(hiker_state.x, hiker_state.y + 1.6f, hiker_state.z, deg(hiker_state.yaw), deg(hiker_state.cam_pitch));
    camera_update();
}

static void view_try(float sx, float sz, float yaw, float pitch) {
    hiker_state.cam_pitch = pitch;
    hiker_place(sx, sz, yaw);
    // Written again so that the view has this pitch whatever hiker_place leaves there.
    hiker_state.cam_pitch = pitch;
    camera_at_hiker();
    tree_aim_update();
    aim_update();
}

void aim_find_view(float x, float z, float distance, int kind) {
    const float hx = hiker_state.x - x, hz = hiker_state.z - z;
    const float d = std::fmax(std::sqrt(hx * hx + hz * hz), 0.01f);
    // The stand lies on the line from the target through the hiker: target (0, 0), hiker (3, 4)
    // and distance 10 give d = 5 and a stand at (6, 8). The 0.01 floor on d prevents a division by
    // zero when the hiker is on the target.
    const float sx = x + hx * distance / d, sz = z + hz * distance / d;
    const float base = std::atan2(-(x - sx), -(z - sz));
    float best_off = 9.0f, best_pitch = hiker_state.cam_pitch, best_yaw = base;
    static const float pitches[] = {-5.0f, -13.0f, -21.0f, -29.0f, -37.0f, -45.0f};
    for (float p : pitches) {
        const float pitch = p * PI / 180.0f;
        // 17 yaws 4.5 degrees apart, up to 36 degrees to either side of the target, for each of 6
        // pitches. A tie keeps the earlier view; with no fit the final view uses the straight yaw
        // and the pitch held on entry.
        for (int j = -8; j <= 8; ++j) {
            const float yaw = base + (float)j * PI / 40.0f;
            view_try(sx, sz, yaw, pitch);
            const bool fits = kind == 0 ? aim_target.kind != 0
                                        : aim_target.kind == 1 && aim_target.thing && aim_target.thing->kind == kind;
            if (fits && aim_target.off_centre < best_off) {
                best_off = aim_target.off_centre;
                best_pitch = pitch;
                best_yaw = yaw;
            }
        }
    }
    // The loop ends on its last try, so the winner is posed again to leave hiker, camera and aim
    // on it.
    view_try(sx, sz, best_yaw, best_pitch);
}

void hiker_place_beside(const Thing* thing) {
    if (thing) hiker_place(thing->x + 0.9f, thing->z + 0.9f, hiker_state.yaw);
}

float view_point_ahead(float d) {
    hiker_place(campsite.x, campsite.z, campsite.yaw);
    camera_at_hiker();
    const Vec3 p = camera_state.position, f = camera_state.forward;
    view_point = Vec3{p.x + f.x * d, p.y + f.y * d, p.z + f.z * d};
    return view_point.z;
}

int aim_probe() {
    const float px = campsite.x + 1.5f, pz = campsite.z + 1.5f;
    hiker_place(px, pz, hiker_state.yaw);
    const float eye_y = terrain_height(px, pz) + 1.5f;
    int views = 0, agreed = 0, wrong = 0, ray_no_pick = 0, forgiven = 0, hidden_on_ray = 0, pick_no_ray = 0,
        nothing = 0;
    // 720 yaws half a degree apart by 9 pitches from -25 to 15 degrees make 6480 views.
    for (int y = 0; y < 720; ++y) {
        const float yaw = 1.0f + 0.5f * (float)y;
        for (int k = 0; k < 9; ++k) {
            const float pitch = -25.0f + 5.0f * (float)k;
            camera_set(px + 0.4f, eye_y, pz, yaw, pitch);
            camera_update();
            tree_aim_update();
            aim_update();
            ++views;
            const Thing* q = thing_on_ray(true, true);
            const Thing* picked = aim_target.kind == 1 ? aim_target.thing : nullptr;
            if (q) {
                if (!thing_on_ray(false, true)) ++forgiven;
                if (picked && picked->uid == q->uid) ++agreed;
                else if (picked) ++wrong;
                else ++ray_no_pick;
            } else {
                if (thing_on_ray(true, false)) ++hidden_on_ray;
                if (picked) ++pick_no_ray;
                else ++nothing;
            }
        }
    }
    int lines = 0, hidden_lines = 0, disagreements = 0;
    for (int c = 0; c < 9; ++c) {
        float cx = px, cz = pz;
        if (c > 0) {
            const float b = (float)(c - 1) * 45.0f * PI / 180.0f;
            cx += 250.0f * std::sin(b);
            cz += 250.0f * std::cos(b);
        }
        const float ground = terrain_height(cx, cz);
        if (ground < (map_current ? water_level_at(cx, cz) : 0.0f)) continue;
        const Vec3 e = {cx, ground + 1.6f, cz};
        for (float r : {60.0f, 120.0f, 200.0f}) {
            for (int b = 0; b < 36; ++b) {
                const float a = (float)b * 10.0f * PI / 180.0f;
                const float tx = cx + r * std::sin(a), tz = cz + r * std::cos(a);
                const float ty = terrain_height(tx, tz) + 0.4f;
                bool hidden = false, grazing = false;
                // Samples run from 5 to 92.5 percent of the line, leaving out both ends. Ground
                // more than 0.5 m above the line hides it; a line that comes within 0.5 m of the
                // ground and is hidden nowhere is not counted.
                for (int i = 2; i <= 37; ++i) {
                    const float s = (float)i / 40.0f;
                    const float lx = e.x + (tx - e.x) * s, ly = e.y + (ty - e.y) * s, lz = e.z + (tz - e.z) * s;
                    const float g = terrain_height(lx, lz);
                    if (ly + 0.5f < g) hidden = true;
                    if (g - ly >= -0.5f && g - ly <= 0.5f) grazing = true;
                }
                if (grazing && !hidden) continue;
                camera_set(e.x, e.y, e.z, deg(std::atan2(-(tx - e.x), -(tz - e.z))), 0.0f);
                camera_update();
                const bool visible = line_of_sight(tx, ty, tz);
                ++lines;
                if (!visible) ++hidden_lines;
                // hidden should be the opposite of visible, so equal values mean the two tests
                // differ.
                if (visible == hidden) ++disagreements;
            }
        }
    }
    printf("aimprobe: the forgiveness around a body is %d cm at 5 m and %d cm at 25 m\n",
           (int)(pick_growth(5.0f) * 100.0f), (int)(pick_growth(25.0f) * 100.0f));
    printf("aimprobe: %d of %d views agree\n", nothing + agreed, views);
    printf("aimprobe: picked with no ray behind it %d, ray but no pick %d, picked the wrong thing %d\n", pick_no_ray,
           ray_no_pick, wrong);
    printf("aimprobe: %d of those views were the forgiveness at work - the ray passed just outside the body\n",
           forgiven);
    printf("aimprobe: %d views had a thing on the ray that the ground was in front of\n", hidden_on_ray);
    printf("aimprobe: %d lines round the camp, the ground hides %d, the aim disagrees with the ground on %d\n", lines,
           hidden_lines, disagreements);
    // The minimum counts stop a scene with nothing to aim at or no hiding ground from passing. Up
    // to one line in 50 may disagree, rounded down: 500 lines allow 10, 49 allow none.
    return hidden_lines >= 1 && disagreements <= lines / 50 && wrong == 0 && pick_no_ray == 0 && ray_no_pick == 0 &&
           forgiven > 0 && agreed > 99;
}
