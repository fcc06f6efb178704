/*
 * Each pose is worked out anew from an animal's phase, speed, state and the hiker's clock, so one
 * pose does not depend on the last. animals_pose_drawn picks the marked animals and animal_pose
 * sets their joints. It first calls pose_joint_map, which makes one species' table current,
 * because the later lookups by bone name go through that shared pointer. A table is built once per
 * species and kept until pose_bones_init clears the flags.
 */
#include "game/life/poses.h"

#include <cmath>
#include <cstring>
#include <string>

#include "game/hiker/hiker.h"
#include "game/life/species.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/models/skin.h"

// The position in this list is the column in pose_maps. The list must hold POSE_BONES names, since
// a shorter one leaves null entries that pose_joint would pass to strcmp.
const char* const pose_bone_names[POSE_BONES] = {
    "wing_l",   "wing_r",   "body",     "head",     "tail",     "spine",    "chest",
    "neck",     "hips",     "leg_fl_u", "leg_fl_l", "leg_fl_f", "leg_fr_u", "leg_fr_l",
    "leg_fr_f", "leg_bl_u", "leg_bl_l", "leg_bl_f", "leg_br_u", "leg_br_l", "leg_br_f"};

static int pose_maps[SPECIES_COUNT][POSE_BONES];
static int pose_map_built[SPECIES_COUNT];
static const int* pose_map_cur = nullptr;

static const float PI_F = 3.14159265358979f;

void pose_bones_init() {
    for (int sp = 0; sp < SPECIES_COUNT; ++sp) pose_map_built[sp] = 0;
    pose_map_cur = nullptr;
}

const int* pose_joint_map(int species, const Skin* skin) {
    if (species < 0 || species >= SPECIES_COUNT || !skin) return nullptr;
    if (!pose_map_built[species]) {
        // The first skin seen fills the row for its whole species, so skins of one species must
        // share their node numbering.
        for (int b = 0; b < POSE_BONES; ++b) pose_maps[species][b] = skin_joint_find(skin, pose_bone_names[b]);
        pose_map_built[species] = 1;
    }
    pose_map_cur = pose_maps[species];
    return pose_map_cur;
}

int pose_joint(const char* name) {
    if (!pose_map_cur || !name) return -1;
    for (int b = 0; b < POSE_BONES; ++b)
        if (std::strcmp(pose_bone_names[b], name) == 0) return pose_map_cur[b];
    return -1;
}

static void rot(Skin* s, const char* bone, float rx, float ry, float rz) {
    const int node = pose_joint(bone);
    // A bone the skin lacks is skipped, which lets one pose routine serve skeletons with fewer
    // bones.
    if (node >= 0) skin_set_joint_euler(s, node, rx, ry, rz);
}

// With swing 0.35 and bend 0.45, p = 0 gives upper 0, lower about -0.47 and foot about 0.24; at p
// = pi/2 the upper is 0.35 and the lower only about -0.02. The foot takes back half of the summed
// angles.
void pose_leg(Skin* skin, const char* leg, float p, float swing, float bend) {
    const std::string n = leg;
    const float upper = swing * std::sin(p);
    // The cosine is positive while the upper angle rises, so the lower bone folds on that half of
    // the cycle and stays nearly straight on the other.
    const float c = std::fmax(std::cos(p), 0.0f);
    const float lower = -bend * (c * c + q16(0.05));
    rot(skin, (n + "_u").c_str(), upper, 0.0f, 0.0f);
    rot(skin, (n + "_l").c_str(), lower, 0.0f, 0.0f);
    rot(skin, (n + "_f").c_str(), -(upper + lower) / 2.0f, 0.0f, 0.0f);
}

static float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void animal_pose(Animal* a) {
    if (!a || !a->sk || a->sp < 0 || a->sp >= SPECIES_COUNT) return;
    Skin* s = a->sk;
    if (!pose_joint_map(a->sp, s)) return;
    const float T = hiker_state.clock, t = a->phase;
    const float u = a->speed > q16(0.05) ? 1.0f : 0.0f;
    const float walk = species_table.walk_speed[a->sp], run = species_table.run_speed[a->sp];
    // 0 at walking speed, 1 at running speed: walk 1, run 5 and speed 3 give 0.5. The floor on the
    // divisor covers species whose two speeds are equal.
    const float w = clamp01((a->speed - walk) / std::fmax(run - walk, q16(0.1)));
    if (species_table.bird[a->sp]) {
        // State 7 beats the wings at 9 to 16 radians per clock unit, state 8 holds them at a fixed
        // angle. The two wings get opposite signs to mirror each other.
        const float M = a->state == 7 ? q16(0.9) * std::sin(T * (9.0f + 7.0f * w)) : 0.0f;
        const float F = a->state == 8 ? q16(1.2) : 0.0f;
        rot(s, "wing_l", 0.0f, 0.0f, F - M);
        rot(s, "wing_r", 0.0f, 0.0f, M - F);
        rot(s, "body", 0.0f, 0.0f, a->bank * std::sin(q16(0.7) * T));
        rot(s, "head", q16(0.15) * std::sin(q16(2.1) * T), 0.0f, 0.0f);
        rot(s, "tail", q16(0.1) * std::sin(q16(1.3) * T), 0.0f, 0.0f);
        skin_pose_update(s);
        return;
    }
    // 1.
    const float L = (q16(0.35) + q16(0.35) * w) * u, K = (q16(0.45) + q16(0.45) * w) * u;
    // 2..3.
    auto blend = [w](float walk_p, float run_p) { return walk_p + (run_p - walk_p) * w; };
    // Walking spaces the four legs a quarter cycle apart; running brings the front pair and the
    // hind pair each close together. Halfway, leg_bl runs at t + pi/2.
    pose_leg(s, "leg_fl", blend(t + PI_F / 2.0f, t + q16(0.3)), L, K);
    pose_leg(s, "leg_fr", blend(t + 1.5f * PI_F, t + q16(0.5)), L, K);
    pose_leg(s, "leg_bl", blend(t, t + PI_F), L, K);
    pose_leg(s, "leg_br", blend(t + PI_F, t + PI_F + q16(0.2)), L, K);
    // 4.
    const float b = q16(0.04) * std::sin(2.0f * t) * u;
    rot(s, "spine", b + q16(0.12) * w * std::sin(t), 0.0f, 0.0f);
    rot(s, "chest", q16(0.08) * w * std::sin(t + q16(0.5)), 0.0f, 0.0f);
    // 5.
    float g = 0.0f;
    if (a->state == 0 || a->state == 4) g = q16(0.55) + q16(0.15) * std::sin(q16(0.9) * T);
    else if (a->state == 5) g = q16(0.2);
    float U = 0.0f;
    if (a->state == 12) U = q16(0.55);
    else if (a->state == 13) U = q16(0.78);
    // A raised neck cancels the lowered one, so the two angles are not added together.
    if (U > 0.0f) g = 0.0f;
    float W = q16(0.25) * std::sin(q16(0.5) * T);
    if (U > 0.0f) W *= q16(0.15);
    // 6..7.
    rot(s, "neck", U - g + b / 2.0f, W * (1.0f - u), 0.0f);
    rot(s, "head", q16(0.5) * U - q16(0.4) * g, W / 2.0f, 0.0f);
    rot(s, "tail", q16(0.15) * std::sin(3.0f * T), q16(0.3) * std::sin(q16(1.7) * T), 0.0f);
    // 8.
    const int hips = pose_joint("hips");
    if (hips >= 0)
        skin_set_joint_offset(s, hips, 0.0f, -q16(0.03) * (1.0f + w) * 0.5f * (1.0f - std::cos(2.0f * t)) * u, 0.0f);
    skin_pose_update(s);
}

void animals_pose_drawn() {
    for (Animal* a : animal_list) {
        if (!a || !a->pose_due) continue;
        // The mark is cleared for hidden and dead animals too, so an old mark cannot pose them
        // later.
        a->pose_due = 0;
        if (a->alive && a->actor && a->actor->visible) animal_pose(a);
    }
}
