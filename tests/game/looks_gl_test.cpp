// The generated hiker models with a GL context: every wardrobe piece is shown by its look, suits hide
// tops and bottoms, party actors swap bodies, the single-mesh fallback, joint binding and the pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/pose.h"
#include "game/items/items.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "support/gl_window.h"

namespace {

struct LooksGl : testing::Test {
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("looks", 64, 64)); }
    static void TearDownTestSuite() { tvtest::gl_close(); }
    void SetUp() override {
        ASSERT_NE(look_model(0), nullptr);
        ASSERT_NE(look_model(1), nullptr);
        hiker_state = HikerState{};
        held_item.kind = -1;
        current_look = CurrentLook{{0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0}, "Sam", 0, 0, 0};
        if (!player) player = actor_new(look_model(0));
        hiker_state.actor = player;
        hiker_bind_joints(player->model);
    }
    static Actor* player;
    // Names of the primitives an actor shows.
    static std::string shown(const Actor* a) {
        std::string s;
        for (size_t i = 0; i < a->model->prims.size(); ++i)
            if (!(a->hide && a->hide[i])) s += std::string(a->model->prims[i]->name) + " ";
        return s;
    }
};
Actor* LooksGl::player = nullptr;

TEST_F(LooksGl, EveryPieceIsShownByItsLook) {
    for (int body = 0; body < 2; ++body) {
        Model* m = look_model(body);
        ASSERT_NE(m->skin, nullptr);
        EXPECT_EQ(m->skin->n_joints, HIKER_JOINTS);
        // Both bodies stand at true scale: the soles on the ground, the head joint at the skull's base.
        EXPECT_NEAR(m->ymin, 0.0f, 0.01f);
        int head = skin_joint_find(m->skin, "head");
        ASSERT_GE(head, 0);
        EXPECT_NEAR(skin_node_matrix(m->skin, head)->m[13], body ? 1.47f : 1.555f, 0.02f);
        for (int type = 0; type < 5; ++type)
            for (int i = 0; i < WARDROBE_PIECES; ++i) {
                std::string mesh = look_part_name(body, type, i);
                EXPECT_EQ(look_part_check(m, mesh), 1) << mesh;
                Look l = {body, 0, 0, 0, -1, 0, 1, 2, 3, 4, 1};
                int* field[5] = {&l.hair, &l.top, &l.bottom, &l.suit, &l.shoes};
                *field[type] = i;
                current_look.look = l;
                look_apply();
                EXPECT_EQ(look_shown_check(), 1) << mesh;
                EXPECT_TRUE(model_same(player->model, m));
                // The chosen piece is visible, nothing of another piece of its type is.
                std::string s = shown(player);
                EXPECT_NE(s.find(mesh + "."), std::string::npos) << mesh;
                for (int j = 0; j < WARDROBE_PIECES; ++j)
                    if (j != i) {
                        std::string other = look_part_name(body, type, j) + ".";
                        EXPECT_EQ(s.find(other), std::string::npos) << mesh << " shows " << other;
                    }
            }
    }
}

TEST_F(LooksGl, SuitHidesTopAndBottomAndRepeatsAreStable) {
    current_look.look = Look{0, 1, 3, 2, 9, 0, 0, 0, 0, 0, 0};
    look_apply();
    std::string s = shown(player);
    EXPECT_NE(s.find("m.suit.poncho.top"), std::string::npos);
    EXPECT_EQ(s.find("m.top."), std::string::npos) << s;
    EXPECT_EQ(s.find("m.bottom."), std::string::npos) << s;
    look_apply();
    EXPECT_EQ(shown(player), s);
    // Out-of-range indices fall back to the first piece, a suit outside 0..9 to none.
    current_look.look = Look{0, 42, -3, 10, 12, 77, 9, 9, 9, 9, 9};
    look_apply();
    s = shown(player);
    EXPECT_NE(s.find("m.hair.short.hair"), std::string::npos);
    EXPECT_NE(s.find("m.top.jacket.top"), std::string::npos);
    EXPECT_NE(s.find("m.bottom.cargo.pants"), std::string::npos);
    EXPECT_EQ(look_shown_check(), 1);
}

TEST_F(LooksGl, DownJacketColoursEveryTop) {
    current_look.look = Look{1, 0, 4, 1, -1, 0, 0, 0, 2, 0, 0};
    current_look.down = 1;
    look_apply();
    int tops = 0;
    for (size_t i = 0; i < player->model->prims.size(); ++i) {
        const char* n = player->model->prims[i]->name;
        size_t len = strlen(n);
        if (player->hide[i] || len < 4 || strcmp(n + len - 4, ".top") != 0) continue;
        ++tops;
        EXPECT_TRUE(player->ptint[i].on);
        // (0.30, 0.52, 0.72) as the swatch shows it, in linear light.
        EXPECT_NEAR(player->ptint[i].r, 0.0732f, 1e-4f);
        EXPECT_NEAR(player->ptint[i].b, 0.4770f, 1e-4f);
    }
    EXPECT_GT(tops, 0);
    current_look.down = 0;
    look_apply();
    EXPECT_EQ(look_shown_check(), 1);
}

TEST_F(LooksGl, PartyActorSwapsBodies) {
    Look m = look_random(3), f = look_random(3);
    m.body = 0;
    f.body = 1;
    Actor* a = look_actor(nullptr, m);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->skin, nullptr) << "a party actor poses its own skin";
    EXPECT_EQ(look_actor(a, m), a);
    // The replaced actor is freed, so only its id is compared afterwards (its memory may be reused).
    const int old_id = a->id;
    Actor* b = look_actor(a, f);
    EXPECT_NE(b->id, old_id);
    EXPECT_TRUE(model_same(b->model, look_model(1)));
    int old_in_list = 0, new_in_list = 0;
    for (Actor* x : *actor_list) {
        old_in_list += x->id == old_id;
        new_in_list += x->id == b->id;
    }
    EXPECT_EQ(old_in_list, 0);
    EXPECT_EQ(new_in_list, 1);
}

TEST_F(LooksGl, SingleMeshFallbackTintsItsMaterials) {
    Model* legacy = gltf_load("assets/kit/hiker", "hiker.gltf", "hiker");
    ASSERT_NE(legacy, nullptr);
    ASSERT_NE(legacy->skin, nullptr);
    Actor* a = actor_new(legacy);
    hiker_state.actor = a;
    current_look.cap = 0;
    look_apply_legacy();
    EXPECT_EQ(look_shown_check(), 0) << "the two-body models exist, so the check wants one of them";
    for (const char* n : {"hk_skin", "hk_hair", "hk_jacket", "hk_pants", "hk_cap"}) EXPECT_EQ(actor_prim_tinted(a, n), 1) << n;
    EXPECT_EQ(actor_prim_live(a, "hk_cap"), 0);
    current_look.cap = 2;
    look_apply_legacy();
    EXPECT_EQ(actor_prim_live(a, "hk_cap"), 1);
    actor_remove(a);
}

TEST_F(LooksGl, MissingJointIsLoggedAndTheRestPoses) {
    Model* fig = gltf_load("assets/kit/fixture", "kit.gltf", "figure");
    ASSERT_NE(fig, nullptr);
    testing::internal::CaptureStdout();
    hiker_bind_joints(fig);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("skin: no joint chest in this skin"), std::string::npos) << out;
    EXPECT_EQ(out.find("no joint hips"), std::string::npos);
    EXPECT_GE(hiker_joints[J_HIPS], 0);
    EXPECT_EQ(hiker_joints[J_CHEST], -1);
    hiker_state.move_blend = 1.0f;
    hiker_state.gait = 1.0f;
    hiker_pose();  // poses hips, spine and head without touching the missing joints
    hiker_bind_joints(player->model);
}

// A start state that keeps the actor and its skin.
void fresh_state() {
    Actor* a = hiker_state.actor;
    Skin* s = hiker_state.skin;
    hiker_state = HikerState{};
    hiker_state.actor = a;
    hiker_state.skin = s;
}

// Rotation of a joint's pose as set by the pose.
void expect_euler(const Skin* s, int node, float x, float y, float z, const char* what) {
    float q[4];
    quat_from_euler(q, x, y, z);
    const float* p = s->pose_r + 4 * node;
    float d = std::fabs(q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3] * p[3]);
    EXPECT_NEAR(d, 1.0f, 1e-5f) << what;
}

TEST_F(LooksGl, StandingAndStridingDiffer) {
    look_apply();
    Skin* s = hiker_state.skin;
    ASSERT_NE(s, nullptr);
    auto bones = [&]() {
        std::vector<float> v;
        for (int i = 0; i < s->n_joints; ++i) v.insert(v.end(), s->bones[i].m, s->bones[i].m + 16);
        return v;
    };
    hiker_pose();
    std::vector<float> standing = bones();
    hiker_state.move_blend = 1.0f;
    hiker_state.speed = 3.2f;
    hiker_state.gait = 3.14159265f / 2;
    hiker_pose();
    std::vector<float> stride = bones();
    float diff = 0;
    for (size_t i = 0; i < standing.size(); ++i) diff = std::fmax(diff, std::fabs(standing[i] - stride[i]));
    EXPECT_GT(diff, 0.1f);
    // At s = 1 the left thigh swings forward by v = 0.4 and the right back.
    expect_euler(s, hiker_joints[J_THIGH_L], 0.4f, 0, 0, "left thigh");
    expect_euler(s, hiker_joints[J_THIGH_R], -0.4f, 0, 0, "right thigh");

    // Standing with something in the hand lifts the right arm; sneaking lowers the hips.
    fresh_state();
    held_item.kind = 3;
    hiker_state.sneaking = 1;
    hiker_pose();
    expect_euler(s, hiker_joints[J_UPPER_ARM_R], 0.25f - 0.05f, 0, 0.09f, "held item");
    expect_euler(s, hiker_joints[J_FOREARM_R], 0.14f + 0.5f, 0, 0, "held item forearm");
    EXPECT_NEAR(s->pose_t[3 * hiker_joints[J_HIPS] + 1], -0.112f, 1e-5f);
    expect_euler(s, hiker_joints[J_SPINE], -0.105f, 0, 0, "sneak spine");
    held_item.kind = -1;
    // Ground sitting, fully down.
    hiker_state.sneaking = 0;
    hiker_state.sitting = 1;
    hiker_state.sit_kind = 1;
    hiker_state.sit_blend = 1.0f;
    hiker_pose();
    expect_euler(s, hiker_joints[J_SHIN_L], -2.55f, -0.55f, 0, "ground sit shin");
    EXPECT_NEAR(s->pose_t[3 * hiker_joints[J_HIPS] + 1], -0.7f, 1e-5f);
    // The feet of a mid-stride hiker stay near the ground.
    fresh_state();
    hiker_pose();
    for (int j : {J_FOOT_L, J_FOOT_R}) {
        const Mat4* m = skin_node_matrix(s, hiker_joints[j]);
        EXPECT_NEAR(m->m[13], 0.085f, 0.01f);
    }
}

}  // namespace
