/*
 * Builds the hiker's pose each step from the movement state, without stored animation. hiker_pose
 * picks one pose function for riding, diving, swimming, walking or sitting; that function fills a
 * shared table of joint angles and a hips offset, which hiker_pose then copies to the skin. The
 * cycles run on the gait, stroke and clock that the movement step advances, so the pose must be
 * made after them.
 */
#include "game/hiker/pose.h"

#include <cmath>

#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "render3d/models/skin.h"

namespace {

// One joint's angles for this pose.
struct JointAngles {
    float x, y, z;
};
// Kept between calls, so a joint that a pose leaves out would hold the previous pose's angles. For
// that reason every pose function writes the same fourteen joints and the hips offset.
JointAngles pose_angles[HIKER_JOINTS];
float pose_hips[3];

void put(int j, float x, float y, float z) { pose_angles[j] = {x, y, z}; }

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void pose_ride(int mode) {
    float L = 0.55f, M = 1.3f, N = -1.4f, up = -0.32f, ax = 0.55f;
    // Mode 3 sits 0.12 m lower than the other modes, with the knees closer together and the arms
    // less raised.
    if (mode == 3) {
        L = 0.15f;
        M = 1.5f;
        N = -1.5f;
        up = -0.44f;
        ax = 0.35f;
    }
    put(J_THIGH_L, M, 0.1f, -L);
    put(J_THIGH_R, M, -0.1f, L);
    put(J_SHIN_L, N, 0, 0);
    put(J_SHIN_R, N, 0, 0);
    put(J_FOOT_L, 0, 0, 0);
    put(J_FOOT_R, 0, 0, 0);
    put(J_UPPER_ARM_L, ax, 0, -0.15f);
    put(J_UPPER_ARM_R, ax, 0, 0.15f);
    put(J_FOREARM_L, 0.8f, 0, 0);
    put(J_FOREARM_R, 0.8f, 0, 0);
    put(J_HIPS, 0, 0, 0);
    put(J_SPINE, -0.15f, 0, 0);
    put(J_CHEST, -0.05f, 0, 0);
    put(J_HEAD, 0.1f, 0, 0);
    pose_hips[0] = 0;
    pose_hips[1] = up;
    pose_hips[2] = 0;
}

void pose_dive(const HikerState& h) {
    // Both shins kick together, twice in each stroke cycle, swinging between about -0.8 and 0.1.
    float H = 0.45f * std::sin(2.0f * h.stroke);
    put(J_THIGH_L, 0.25f, 0.06f, 0);
    put(J_THIGH_R, 0.25f, -0.06f, 0);
    put(J_SHIN_L, -0.35f - H, 0, 0);
    put(J_SHIN_R, -0.35f - H, 0, 0);
    put(J_FOOT_L, 0.5f, 0, 0);
    put(J_FOOT_R, 0.5f, 0, 0);
    put(J_UPPER_ARM_L, -2.6f, 0, -0.12f);
    put(J_UPPER_ARM_R, -2.6f, 0, 0.12f);
    put(J_FOREARM_L, 0.1f, 0, 0);
    put(J_FOREARM_R, 0.1f, 0, 0);
    put(J_HIPS, -1.15f, 0, 0);
    put(J_SPINE, -0.12f, 0, 0);
    put(J_CHEST, -0.1f, 0, 0);
    put(J_HEAD, 0.35f, 0, 0);
    pose_hips[0] = 0;
    pose_hips[1] = -0.95f;
    pose_hips[2] = 0;
}

void pose_swim(const HikerState& h) {
    float m = h.swim_effort, k = std::sin(h.stroke), t = h.clock;
    auto lerp = [m](float a, float b) { return a + (b - a) * m; };
    float ta = lerp(2.2f * k, 0.1f), tb = lerp(-2.2f * k, 0.1f);
    float u = lerp(0.22f * k, 0.08f * std::sin(1.9f * t));
    float v = lerp(0.3f, 0.12f) * std::sin(2.0f * h.stroke);
    float w = lerp(0.12f, 1.05f);
    put(J_THIGH_L, 0.2f + v, 0.05f + 0.28f * w, 0);
    put(J_THIGH_R, 0.2f - v, -0.05f - 0.28f * w, 0);
    // The absolute value bends both knees the same way, whichever thigh is forward.
    put(J_SHIN_L, -0.3f - std::fabs(v), 0, 0);
    put(J_SHIN_R, -0.3f - std::fabs(v), 0, 0);
    put(J_FOOT_L, 0.45f, 0, 0);
    put(J_FOOT_R, 0.45f, 0, 0);
    put(J_UPPER_ARM_L, -ta, 0, -w);
    put(J_UPPER_ARM_R, -tb, 0, w);
    put(J_FOREARM_L, lerp(0.55f, 0.3f), 0, 0);
    put(J_FOREARM_R, lerp(0.55f, 0.3f), 0, 0);
    put(J_HIPS, lerp(-1.3f, -1.05f), 0.4f * u, u);
    put(J_SPINE, -0.06f, 0.5f * u, 0);
    put(J_CHEST, -0.04f, 0.6f * u, 0);
    put(J_HEAD, lerp(0.55f, 0.2f), (1.0f - m) * 0.6f * std::fmax(k, 0.0f), 0);
    pose_hips[0] = 0;
    pose_hips[1] = -0.95f;
    pose_hips[2] = 0;
}

// Works out the leg and arm swing from the gait, then lets later cases replace parts of it: held
// items, using a thing, and last a jump or landing. The order matters, since a jump must win over
// the arm poses before it.
void pose_walk(const HikerState& h) {
    float l = h.move_blend, m = h.run_blend, t = h.clock, ph = h.gait;
    float s = std::sin(ph), c = std::cos(ph);
    // Blends from the walking value a to the running value b, then scales by how far the hiker is
    // in motion, so standing gives 0. At full motion and half run, amp(0.4, 0.72) is 0.56.
    auto amp = [l, m](float a, float b) { return (a + (b - a) * m) * l; };
    float v = amp(0.4f, 0.72f), w = amp(0.85f, 1.45f), A = amp(0.3f, 0.78f), B = 0.14f + amp(0.25f, 1.15f);
    float C = amp(0.05f, 0.24f), D = 0.018f * std::sin(1.7f * t), E = 0.16f * std::sin(0.43f * t) * (1.0f - l);
    float I = v * s, H = -v * s;
    float cp = std::fmax(c, 0.0f), cn = std::fmax(-c, 0.0f);
    // Each knee bends in the half cycle in which its own thigh swings forward, and squaring eases
    // the bend in and out. The 0.08 leaves a slight bend for the rest of the cycle.
    float K = -w * (cp * cp + 0.08f), J = -w * (cn * cn + 0.08f);
    // Each arm swings against the leg on its own side.
    float b = -A * s, d = A * s;
    float cc = B + 0.12f * A * (1.0f - s), e = B + 0.12f * A * (1.0f + s);
    float F = 0.09f;
    if (fishing_state.state != 0) {
        d = 1.1f;
        e = 0.5f;
        b = 0.9f;
        cc = 0.9f;
    } else if (held_item.kind == 18 && camera_ready) {
        d = 1.4f;
        e = 1.5f;
        b = 1.3f;
        cc = 1.6f;
    } else if (held_item.kind >= 0) {
        // Added to the swing rather than replacing it, so the right arm still moves with the walk
        // while carrying.
        d += 0.25f;
        e += 0.5f;
    }
    float P = 0.0f;
    if (hold_use.thing) {
        if (held_item.kind == 13) {
            // For this kind both arms go up and down together; for the others below they
            // alternate.
            float g = std::sin(6.5f * t);
            d = 1.55f + 1.05f * g;
            b = 1.45f + 1.05f * g;
            e = 0.45f - 0.25f * g;
            cc = 0.55f - 0.25f * g;
            P = 0.1f - 0.14f * g;
        } else {
            float g = std::sin(5.0f * t);
            d = 2.25f + 0.35f * g;
            b = 2.05f - 0.35f * g;
            e = 0.55f + 0.35f * g;
            cc = 0.55f - 0.35f * g;
            P = -0.06f * std::fabs(g);
        }
        F = 0.18f;
    }
    float G = h.sneaking ? 0.07f : 0.0f;
    if (h.jumping) {
        // The legs follow the vertical speed: at take-off, 5 x 0.15 is cut to 0.6 and the left
        // thigh stands at 1.5; falling at 5 m/s brings it to 0.4.
        float Lj = clampf(h.vy * 0.15f, -0.5f, 0.6f);
        I = 0.9f + Lj;
        H = -0.3f;
        K = -1.5f;
        J = -0.9f;
        b = d = -0.6f;
        cc = e = 0.5f;
        F = 0.7f;
    } else if (h.land_timer > 0.0f) {
        // Starts at 0.14 on landing and fades to 0 with the timer, taking the place of the
        // sneaking crouch. At its peak the knees bend by a further 0.84 rad and the hips sink
        // about 0.22 m.
        G = (h.land_timer / 0.22f) * 0.14f;
        I += 3.5f * G;
        H += 3.5f * G;
        K -= 6.0f * G;
        J -= 6.0f * G;
    }
    float Lh = 0.09f * s * l;
    put(J_THIGH_L, I, 0, 0);
    put(J_THIGH_R, H, 0, 0);
    put(J_SHIN_L, K, 0, 0);
    put(J_SHIN_R, J, 0, 0);
    // The foot turns back by 0.55 of the leg's total angle, which keeps the sole nearer to level.
    put(J_FOOT_L, -(I + K) * 0.55f, 0, 0);
    put(J_FOOT_R, -(H + J) * 0.55f, 0, 0);
    put(J_UPPER_ARM_L, b - 0.05f, 0, -F);
    put(J_UPPER_ARM_R, d - 0.05f, 0, F);
    put(J_FOREARM_L, cc, 0, 0);
    put(J_FOREARM_R, e, 0, 0);
    put(J_HIPS, 0, -Lh, 0.03f * s * l);
    put(J_SPINE, -C - 1.5f * G - P, 0.6f * Lh, 0);
    put(J_CHEST, D - 0.4f * C, 0.9f * Lh, 0);
    put(J_HEAD, 0.9f * C - 0.04f, E, 0);
    pose_hips[0] = 0.012f * s * l;
    // The hips dip twice in each gait cycle, lowest when the thighs are furthest apart: 0.028 m
    // walking and 0.056 m at a full run.
    pose_hips[1] = -(0.028f * (1.0f + m) * 0.5f * (1.0f - std::cos(2.0f * ph)) * l + 1.6f * G);
    pose_hips[2] = 0;
}

// Scales the seated angles up from zero, so the same code serves sitting down, staying seated and
// getting up. The chest's breathing is not scaled. Kind 1 folds the legs and drops the hips 0.7 m,
// against 0.43 m for the others.
void pose_sit(const HikerState& h) {
    float l = smoothstep01(h.sit_blend), t = h.clock;
    if (h.sit_kind == 1) {
        put(J_THIGH_L, 1.3f * l, 0.8f * l, 0);
        put(J_THIGH_R, 1.3f * l, -0.8f * l, 0);
        put(J_SHIN_L, -2.55f * l, -0.55f * l, 0);
        put(J_SHIN_R, -2.55f * l, 0.55f * l, 0);
        put(J_FOOT_L, 0.45f * l, 0, 0);
        put(J_FOOT_R, 0.45f * l, 0, 0);
        put(J_UPPER_ARM_L, 0.72f * l, 0, -0.3f * l);
        put(J_UPPER_ARM_R, 0.72f * l, 0, 0.3f * l);
        put(J_FOREARM_L, 0.62f * l, 0, 0);
        put(J_FOREARM_R, 0.62f * l, 0, 0);
        put(J_HIPS, -0.12f * l, 0, 0);
        put(J_SPINE, 0.08f * l, 0, 0);
        put(J_CHEST, 0.06f * l + 0.022f * std::sin(1.5f * t), 0, 0);
        put(J_HEAD, -0.08f * l, 0.25f * l * std::sin(0.33f * t), 0);
        pose_hips[0] = 0;
        pose_hips[1] = -0.7f * l;
        pose_hips[2] = 0;
        return;
    }
    put(J_THIGH_L, 1.5f * l, 0.12f * l, 0);
    put(J_THIGH_R, 1.5f * l, -0.12f * l, 0);
    put(J_SHIN_L, -1.55f * l, 0, 0);
    put(J_SHIN_R, -1.55f * l, 0, 0);
    put(J_FOOT_L, 0, 0, 0);
    put(J_FOOT_R, 0, 0, 0);
    put(J_UPPER_ARM_L, 0.35f * l, 0, -0.1f * l);
    put(J_UPPER_ARM_R, 0.35f * l, 0, 0.1f * l);
    put(J_FOREARM_L, 0.7f * l, 0, 0);
    put(J_FOREARM_R, 0.7f * l, 0, 0);
    put(J_HIPS, 0, 0, 0);
    put(J_SPINE, -0.12f * l, 0, 0);
    put(J_CHEST, 0.018f * std::sin(1.7f * t), 0, 0);
    put(J_HEAD, 0.05f * l, 0.2f * l * std::sin(0.4f * t), 0);
    pose_hips[0] = 0;
    pose_hips[1] = -0.43f * l;
    pose_hips[2] = 0.05f * l;
}

}  // namespace

void hiker_pose() {
    const HikerState& h = hiker_state;
    Skin* skin = h.skin;
    if (!skin) return;
    // Riding wins over all else and water over sitting. Once the hiker has stood up and moves
    // faster than 0.4, walking takes over without waiting for the sitting blend to run out.
    if (ride_mode != 0) pose_ride(ride_mode);
    else if (h.swimming && h.dive_depth > 0.6f) pose_dive(h);
    else if (h.swimming) pose_swim(h);
    else if (h.sit_blend <= 0.002f || (!h.sitting && h.speed > 0.4f)) pose_walk(h);
    else pose_sit(h);
    for (int j = 0; j < HIKER_JOINTS; ++j) {
        // The neck and the right hand keep their rest rotation.
        if (j == J_NECK || j == J_HAND_R) continue;
        int node = hiker_joints[j];
        // A negative entry means that the skeleton has no node for this joint.
        if (node < 0) continue;
        skin_set_joint_euler(skin, node, pose_angles[j].x, pose_angles[j].y, pose_angles[j].z);
    }
    if (hiker_joints[J_HIPS] >= 0) skin_set_joint_offset(skin, hiker_joints[J_HIPS], pose_hips[0], pose_hips[1], pose_hips[2]);
    // Has to come after all the angles and the hips offset, so that the skin is updated from the
    // finished pose.
    skin_pose_update(skin);
}
