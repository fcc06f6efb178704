// The other hikers' procedural poses: the walk cycle, the crouched stalk and one still pose per
// activity, written straight into the figure's skin.
#include <cmath>

#include "game/life/people.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/models/skin.h"

// A slot out of range or a joint the skin lacks is skipped without complaint, so the poses can
// address the full set of joints on any figure.
void person_joint_set(Person* p, int slot, float ax, float ay, float az) {
    if (slot < 0 || slot >= PERSON_JOINTS) return;
    const int node = p->jt[slot];
    if (node < 0) return;
    skin_set_joint_euler(p->sk, node, ax, ay, az);
}

static void jx(Person* p, int slot, float ax) { person_joint_set(p, slot, ax, 0.0f, 0.0f); }

// Works in layers: a neutral start, the pose for the activity, then the drop of the hips and one
// update of the skin. Later calls on the same joint win, so the order matters.
void person_pose(Person* p) {
    if (!p || !p->sk) return;
    bool bound = false;
    for (int j : p->jt) bound = bound || j >= 0;
    if (!bound) return;
    // The seed shifts each person's clock, so that people doing the same thing don't move in
    // unison.
    const float t = people_clock + p->seed;
    float lower = 0.0f;
    // Common start.
    jx(p, PJ_HIPS, 0.0f);
    // Several poses leave some of these joints alone. Without the reset, the hip tilt of resting
    // or the bent spine of camp work would stay on when the person walks off.
    jx(p, PJ_SPINE, 0.0f);
    jx(p, PJ_HEAD, 0.0f);
    jx(p, PJ_FOOT_L, 0.0f);
    jx(p, PJ_FOOT_R, 0.0f);
    jx(p, PJ_CHEST, q16(0.02) * std::sin(q16(1.7) * t));
    switch (p->act) {
    case 0: {
        const float c = p->stalk ? q16(0.38) : q16(0.55);
        // The legs swing half a cycle apart, and further down each arm takes the swing of the
        // opposite leg at 0.8 of its size.
        const float L = c * std::sin(p->phase), R = c * std::sin(p->phase + 3.14159265358979f);
        const float d = p->stalk ? q16(0.35) : 0.0f;
        jx(p, PJ_THIGH_L, L + d);
        jx(p, PJ_THIGH_R, R + d);
        // The knee bends only while its thigh swings back: a swing of -0.4 bends the shin by -0.4,
        // one of +0.4 adds nothing. Stalking adds a constant bend of 1.6 times 0.35, or 0.56.
        jx(p, PJ_SHIN_L, -std::fmax(-L, 0.0f) - q16(1.6) * d);
        jx(p, PJ_SHIN_R, -std::fmax(-R, 0.0f) - q16(1.6) * d);
        jx(p, PJ_FOOT_L, d);
        jx(p, PJ_FOOT_R, d);
        person_joint_set(p, PJ_UPPER_ARM_L, q16(0.8) * R + q16(0.08), 0.0f, q16(-0.14));
        person_joint_set(p, PJ_UPPER_ARM_R, q16(0.8) * L + q16(0.08), 0.0f, q16(0.14));
        jx(p, PJ_FOREARM_L, q16(0.35));
        jx(p, PJ_FOREARM_R, q16(0.35));
        if (p->stalk) {
            jx(p, PJ_SPINE, q16(0.3));
            jx(p, PJ_CHEST, q16(0.1));
            // Tips the head back by as much as the spine leans forward, which keeps the gaze ahead
            // in the crouch.
            jx(p, PJ_HEAD, q16(-0.3));
            lower = q16(0.08);
        }
        break;
    }
    // A squat: thigh 1.75, shin -2.3 and foot 0.55 add up to zero, which keeps the soles level.
    // The arms work in turn, each swinging between 0.7 and 1.3 as the other goes the opposite way.
    case 4: {
        const float s = std::sin(q16(2.2) * t);
        person_joint_set(p, PJ_THIGH_L, q16(1.75), q16(0.25), 0.0f);
        person_joint_set(p, PJ_THIGH_R, q16(1.75), q16(-0.25), 0.0f);
        jx(p, PJ_SHIN_L, q16(-2.3));
        jx(p, PJ_SHIN_R, q16(-2.3));
        jx(p, PJ_FOOT_L, q16(0.55));
        jx(p, PJ_FOOT_R, q16(0.55));
        jx(p, PJ_SPINE, q16(0.45));
        jx(p, PJ_CHEST, q16(0.2));
        jx(p, PJ_HEAD, q16(0.25));
        person_joint_set(p, PJ_UPPER_ARM_L, 1.0f + q16(0.3) * s, 0.0f, q16(-0.1));
        person_joint_set(p, PJ_UPPER_ARM_R, 1.0f - q16(0.3) * s, 0.0f, q16(0.1));
        jx(p, PJ_FOREARM_L, q16(0.3));
        jx(p, PJ_FOREARM_R, q16(0.3));
        lower = q16(0.52);
        break;
    }
    // One knee down: the left thigh and shin cancel out at 1.5 and -1.5, setting that shin
    // upright, while the right shin folds back. Only the right arm moves.
    case 5: {
        const float s = std::sin(q16(1.4) * t);
        person_joint_set(p, PJ_THIGH_L, q16(1.5), q16(0.1), 0.0f);
        jx(p, PJ_SHIN_L, q16(-1.5));
        jx(p, PJ_THIGH_R, q16(0.1));
        jx(p, PJ_SHIN_R, q16(-1.6));
        jx(p, PJ_FOOT_R, q16(0.2));
        jx(p, PJ_SPINE, q16(0.45));
        jx(p, PJ_CHEST, q16(0.2));
        jx(p, PJ_HEAD, q16(0.25));
        person_joint_set(p, PJ_UPPER_ARM_L, q16(0.35), 0.0f, q16(-0.15));
        person_joint_set(p, PJ_UPPER_ARM_R, q16(1.1) + q16(0.2) * s, 0.0f, q16(0.1));
        jx(p, PJ_FOREARM_L, q16(0.8));
        jx(p, PJ_FOREARM_R, q16(0.2));
        lower = q16(0.45);
        break;
    }
    // Seated with the legs crossed, so the turns about the second axis are mirrored left to right.
    // Only the head and chest move.
    case 6:
        person_joint_set(p, PJ_THIGH_L, q16(1.3), q16(0.8), 0.0f);
        person_joint_set(p, PJ_THIGH_R, q16(1.3), q16(-0.8), 0.0f);
        person_joint_set(p, PJ_SHIN_L, q16(-2.55), q16(-0.55), 0.0f);
        person_joint_set(p, PJ_SHIN_R, q16(-2.55), q16(0.55), 0.0f);
        jx(p, PJ_FOOT_L, q16(0.45));
        jx(p, PJ_FOOT_R, q16(0.45));
        person_joint_set(p, PJ_UPPER_ARM_L, q16(0.72), 0.0f, q16(-0.3));
        person_joint_set(p, PJ_UPPER_ARM_R, q16(0.72), 0.0f, q16(0.3));
        jx(p, PJ_FOREARM_L, q16(0.62));
        jx(p, PJ_FOREARM_R, q16(0.62));
        jx(p, PJ_HIPS, q16(-0.12));
        jx(p, PJ_SPINE, q16(0.08));
        person_joint_set(p, PJ_HEAD, q16(-0.08), q16(0.3) * std::sin(q16(0.33) * t), 0.0f);
        lower = q16(0.7);
        break;
    // Activities 1, 2, 3 and 7 share this upright stance, with slightly bent knees while stalking.
    // The inner switch then changes the head or replaces the arms set just before it.
    default: {
        const float g = p->stalk ? q16(0.3) : 0.0f;
        jx(p, PJ_THIGH_L, g);
        jx(p, PJ_THIGH_R, g);
        jx(p, PJ_SHIN_L, q16(-1.6) * g);
        jx(p, PJ_SHIN_R, q16(-1.6) * g);
        jx(p, PJ_FOOT_L, g);
        jx(p, PJ_FOOT_R, g);
        if (p->stalk) lower = q16(0.07);
        person_joint_set(p, PJ_UPPER_ARM_L, q16(0.08), 0.0f, q16(-0.14));
        person_joint_set(p, PJ_UPPER_ARM_R, q16(0.08), 0.0f, q16(0.14));
        jx(p, PJ_FOREARM_L, q16(0.35));
        jx(p, PJ_FOREARM_R, q16(0.35));
        switch (p->act) {
        case 1: case 7: person_joint_set(p, PJ_HEAD, 0.0f, q16(0.45) * std::sin(q16(0.4) * t), 0.0f); break;
        case 3:
            person_joint_set(p, PJ_UPPER_ARM_R, q16(-0.5) + q16(0.06) * std::sin(q16(0.9) * t), 0.0f, q16(0.3));
            jx(p, PJ_FOREARM_R, q16(0.9));
            person_joint_set(p, PJ_UPPER_ARM_L, q16(-0.2), 0.0f, q16(-0.1));
            jx(p, PJ_FOREARM_L, q16(0.8));
            break;
        case 2:
            person_joint_set(p, PJ_UPPER_ARM_L, q16(-1.2), 0.0f, q16(-0.2));
            person_joint_set(p, PJ_UPPER_ARM_R, q16(-1.2), 0.0f, q16(0.2));
            jx(p, PJ_FOREARM_L, q16(1.5));
            jx(p, PJ_FOREARM_R, q16(1.5));
            break;
        default: break;
        }
        break;
    }
    }
    // Written on every pose, even when the drop is zero; otherwise someone getting up from a rest
    // would stay sunk by 0.7.
    if (p->jt[PJ_HIPS] >= 0) skin_set_joint_offset(p->sk, p->jt[PJ_HIPS], 0.0f, -lower, 0.0f);
    skin_pose_update(p->sk);
}

void people_pose_drawn() {
    for (Person* p : person_list) {
        if (!p || !p->pose_due) continue;
        // The mark is cleared before the visibility test, so a hidden person is not posed later
        // from an old mark but waits to be marked again.
        p->pose_due = false;
        if (p->active && p->actor && p->actor->visible) person_pose(p);
    }
}
