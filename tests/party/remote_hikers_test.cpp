// The other party members' figures on a host: placing and smoothing, hiding, the down pose, the held
// tool and torch flame (models from the run folder's kit), the light of the nearest remote torch, and
// the name plates as the HUD records them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/hud_fixture.h"
#include "game/items/hand_tools.h"
#include "game/life/people.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "party/remote_hikers.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "render3d/scene/ibl.h"

namespace {

using hudtest::recs;

void party_on() {
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    ply_init();
    ply_clear();
}

void party_off() {
    net_role = 0;
    remote_hikers_update(0.016f);  // hides every figure
    party_mode = 0;
    net_self_pid = 0;
    ply_clear();
}

// A member standing at (x, z), facing yaw 0.
Player& member(int pid, float x, float z) {
    const int s = ply_add(pid);
    Player& p = *ply_table[(size_t)s];
    ply_set_pose(s, x, 0.0f, z, 0.0f, 0.0f, 0);
    p.name = "Deniz";
    return p;
}

struct RemoteHikersTest : ::testing::Test {
    void SetUp() override {
        hiker_state = {};
        held_item = {-1, 0, 0};
        party_on();
    }
    void TearDown() override { party_off(); }
    static Person* fig(int pid) { return remote_hikers.fig[ply_find(pid)]; }
    static bool shown(const Actor* a) { return a && a->visible; }
};

TEST_F(RemoteHikersTest, FiguresFollowTheirMembers) {
    Player& p = member(2, 10.0f, 10.0f);
    remote_hikers_update(0.016f);
    Person* f = fig(2);
    if (!f->actor) GTEST_SKIP() << "no figure models in this folder";
    ASSERT_TRUE(f->active);
    EXPECT_EQ(f->actor->visible, 1);
    EXPECT_FLOAT_EQ(f->x, 10.0f) << "placed where the member stands";
    EXPECT_EQ(remote_hikers.key[ply_find(2)], "none");
    // A move within 30 m glides by 10 dt of what is left; beyond 30 m the figure is placed at once.
    struct Move {
        float to_x;
        float expect_x;
    };
    for (Move m : {Move{30.0f, 10.0f + 20.0f * 0.16f}, Move{80.0f, 80.0f}, Move{79.0f, 80.0f - 0.16f}}) {
        const float from = f->x;
        p.x = m.to_x;
        remote_hikers_update(0.016f);
        EXPECT_NEAR(f->x, m.expect_x, 1e-3f) << from << " -> " << m.to_x;
    }
    // Activity: walking above 0.2 m/s, mounted, riding, otherwise standing.
    struct Act {
        float speed;
        int still, ride, act;
    };
    for (Act c : {Act{1.2f, 0, 0, 0}, Act{0.2f, 0, 0, 1}, Act{1.2f, 2, 0, 6}, Act{0.0f, 0, 3, 6}}) {
        p.speed = c.speed;
        p.still = c.still;
        p.ride = c.ride;
        remote_hikers_update(0.016f);
        EXPECT_EQ(f->act, c.act) << c.speed << " " << c.still << " " << c.ride;
    }
    // A look arriving rebuilds the figure once; the same look keeps it.
    const int seed_before = (int)f->seed;
    p.has_look = 1;
    for (int& v : p.look) v = 0;
    p.look[0] = 1;
    remote_hikers_update(0.016f);
    EXPECT_EQ(remote_hikers.key[ply_find(2)], "1,0,0,0,0,0,0,0,0,0,0,");
    EXPECT_EQ(seed_before, 6);
    Actor* dressed = f->actor;
    remote_hikers_update(0.016f);
    EXPECT_EQ(f->actor, dressed);
    // Absent, turned in, or still at exactly (0, 0): hidden until the row qualifies again.
    struct Hide {
        int on, sleeping;
        float x, z;
        bool active;
    };
    for (Hide h : {Hide{1, 0, 0.0f, 0.0f, false}, Hide{1, 0, 0.0f, 5.0f, true}, Hide{1, 1, 5.0f, 5.0f, false},
                   Hide{0, 0, 5.0f, 5.0f, false}, Hide{1, 0, 5.0f, 5.0f, true}}) {
        p.on = h.on;
        p.sleeping = h.sleeping;
        p.x = h.x;
        p.z = h.z;
        remote_hikers_update(0.016f);
        EXPECT_EQ(f->active, h.active) << h.on << h.sleeping << " " << h.x << "," << h.z;
        EXPECT_EQ(f->actor->visible, h.active ? 1 : 0);
    }
    // Outside a live party every figure goes.
    net_role = 0;
    remote_hikers_update(0.016f);
    EXPECT_FALSE(f->active);
    EXPECT_EQ(f->actor->visible, 0);
}

TEST_F(RemoteHikersTest, DownLiesWithoutFlameOrTool) {
    Player& p = member(2, 5.0f, 5.0f);
    p.torch = 1;
    p.hand = 14;
    remote_hikers_update(0.016f);
    Person* f = fig(2);
    const int s = ply_find(2);
    if (!f->actor || !f->sk || f->jt[PJ_HIPS] < 0) GTEST_SKIP() << "no figure models in this folder";
    if (!remote_hikers.flame[s] || !remote_hikers.tool[s]) GTEST_SKIP() << "no camp or town kit in this folder";
    EXPECT_TRUE(shown(remote_hikers.flame[s]));
    EXPECT_TRUE(shown(remote_hikers.tool[s]));
    EXPECT_NEAR(remote_hikers.flame[s]->y, 1.45f, 1e-4f);
    EXPECT_NEAR(remote_hikers.flame[s]->x, 5.32f, 1e-4f) << "0.32 m in front along yaw 0";
    const int hips = f->jt[PJ_HIPS];
    EXPECT_GT(f->sk->pose_t[3 * hips + 1], -0.5f) << "standing";
    p.down = 1;
    remote_hikers_update(0.016f);
    EXPECT_FALSE(shown(remote_hikers.flame[s]));
    EXPECT_FALSE(shown(remote_hikers.tool[s]));
    EXPECT_EQ(f->actor->visible, 1);
    EXPECT_NEAR(f->sk->pose_t[3 * hips + 0], 0.0f, 1e-5f);
    EXPECT_NEAR(f->sk->pose_t[3 * hips + 1], -0.8f, 1e-5f);
    EXPECT_NEAR(f->sk->pose_t[3 * hips + 2], -0.3f, 1e-5f);
    struct Bone {
        int slot;
        float ax, ay, az;
    };
    for (Bone b : {Bone{PJ_HIPS, -1.5f, 0, 0}, Bone{PJ_THIGH_R, 0, -0.15f, 0}, Bone{PJ_SHIN_L, -0.2f, 0, 0},
                   Bone{PJ_UPPER_ARM_L, 0.2f, 0, -1.1f}, Bone{PJ_UPPER_ARM_R, 0.2f, 0, 1.1f}}) {
        const int node = f->jt[b.slot];
        if (node < 0) continue;
        float q[4];
        quat_from_euler(q, b.ax, b.ay, b.az);
        const float* r = f->sk->pose_r + 4 * node;
        const float dot = q[0] * r[0] + q[1] * r[1] + q[2] * r[2] + q[3] * r[3];
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << "bone slot " << b.slot;
    }
    // Getting up brings the flame back.
    p.down = 0;
    remote_hikers_update(0.016f);
    EXPECT_TRUE(shown(remote_hikers.flame[s]));
}

TEST_F(RemoteHikersTest, TorchToRodReplacesTheTool) {
    Player& p = member(2, 5.0f, 5.0f);
    p.yaw = 0.7f;
    p.hand = 14;
    remote_hikers_update(0.016f);
    const int s = ply_find(2);
    Actor* torch = remote_hikers.tool[s];
    if (!fig(2)->actor || !torch) GTEST_SKIP() << "no figure or tool models in this folder";
    EXPECT_EQ(remote_hikers.tool_kind[s], 14);
    const int torch_id = torch->id;
    p.hand = 11;
    remote_hikers_update(0.016f);
    Actor* rod = remote_hikers.tool[s];
    ASSERT_NE(rod, nullptr);
    EXPECT_EQ(remote_hikers.tool_kind[s], 11);
    EXPECT_NE(rod->id, torch_id);
    for (const Actor* a : *actor_list) EXPECT_NE(a->id, torch_id) << "the torch's actor left the list";
    // Turned by the figure's yaw after a tilt about its own x axis: -0.9 for the rod, 0.3 otherwise.
    struct Tilt {
        int hand;
        float tilt;
    };
    for (Tilt t : {Tilt{11, -0.9f}, Tilt{13, 0.3f}}) {
        p.hand = t.hand;
        remote_hikers_update(0.016f);
        const Actor* a = remote_hikers.tool[s];
        ASSERT_TRUE(shown(a)) << t.hand;
        const float yaw = fig(2)->yaw;
        Mat4 ry, rx, m;
        mat4_rotate_y(&ry, yaw);
        mat4_rotate_x(&rx, t.tilt);
        mat4_mul(&m, &ry, &rx);
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(a->mat[i], m.m[i], 1e-4f) << t.hand << " entry " << i;
        EXPECT_NEAR(a->mat[12], fig(2)->x + std::cos(yaw) * 0.3f, 1e-4f);
        EXPECT_NEAR(a->mat[13], fig(2)->y + 0.95f, 1e-4f);
    }
    // Mounted, riding or empty-handed: no tool.
    for (int c = 0; c < 3; ++c) {
        p.still = c == 0 ? 2 : 0;
        p.ride = c == 1 ? 1 : 0;
        p.hand = c == 2 ? -1 : 13;
        remote_hikers_update(0.016f);
        EXPECT_FALSE(shown(remote_hikers.tool[s])) << c;
    }
}

// The light comes from the nearest shown remote flame nearer than 20 m, and never while the own light
// switch is on. Hand-made flames stand in for the kit's.
TEST_F(RemoteHikersTest, NearestTorchLights) {
    remote_figures_init();
    Actor flames[3]{};
    Actor* kept[PLY_SLOTS];
    for (int s = 0; s < PLY_SLOTS; ++s) {
        kept[s] = remote_hikers.flame[s];
        remote_hikers.flame[s] = nullptr;
    }
    struct Case {
        std::vector<float> at;  // a flame per distance (m) east of the hiker; < 0 hidden
        int light_on;
        float lit_x;  // < 0 none
    } const cases[] = {
        {{15.0f, 10.0f}, 0, 10.0f}, {{20.0f}, 0, -1.0f},  {{19.99f}, 0, 19.99f},
        {{10.0f}, 1, -1.0f},        {{-10.0f, 15.0f}, 0, 15.0f}, {{}, 0, -1.0f},
    };
    for (const Case& c : cases) {
        for (int s = 0; s < 3; ++s) remote_hikers.flame[s + 1] = nullptr;
        for (size_t i = 0; i < c.at.size(); ++i) {
            flames[i] = Actor{};
            flames[i].x = std::fabs(c.at[i]);
            flames[i].y = 2.0f;
            flames[i].visible = c.at[i] >= 0.0f;
            remote_hikers.flame[i + 1] = &flames[i];
        }
        held_item = {14, c.light_on, 0};
        hand_light_set(0.0f, -1000.0f, 0.0f, 0.0f, 0.0f, 1.0f, -2.0f, 12.0f, 0.0f, 0.0f, 0.0f);
        const bool lit = remote_torch_light();
        EXPECT_EQ(lit, c.lit_x >= 0.0f) << c.at.size() << " flames, first at " << (c.at.empty() ? 0 : c.at[0]);
        if (lit) {
            EXPECT_FLOAT_EQ(hand_pos.x, c.lit_x);
            EXPECT_FLOAT_EQ(hand_pos.y, 2.15f);
            EXPECT_FLOAT_EQ(hand_reach, 12.0f);
            EXPECT_FLOAT_EQ(hand_cone, -2.0f);
            EXPECT_GT(hand_color.x, 6.0f * 0.69f);
        } else {
            EXPECT_FLOAT_EQ(hand_pos.y, -1000.0f);
        }
    }
    // Outside a live party no remote torch lights.
    flames[0] = Actor{};
    flames[0].x = 5.0f;
    flames[0].visible = 1;
    remote_hikers.flame[1] = &flames[0];
    held_item = {14, 0, 0};
    net_role = 0;
    EXPECT_FALSE(remote_torch_light());
    net_role = 1;
    for (int s = 0; s < PLY_SLOTS; ++s) remote_hikers.flame[s] = kept[s];
}

struct PlateTest : hudtest::Hud {
    void SetUp() override {
        Hud::SetUp();
        party_on();
        remote_figures_init();
        camera_init(1920.0f / 1080.0f);
        camera_set(0.0f, 1.7f, 0.0f, 0.0f, 0.0f);
        hiker_state.x = hiker_state.z = 0.0f;
    }
    void TearDown() override {
        for (int s = 1; s < PLY_SLOTS; ++s) remote_hikers.fig[s]->active = false;
        party_off();
        Hud::TearDown();
    }
    // An active figure of a member d metres ahead (-z), a little to the side.
    Person* ahead(int pid, const char* name, float d, float side) {
        const int s = ply_add(pid);
        Player& p = *ply_table[(size_t)s];
        p.name = name;
        p.tent = pid;
        Person* f = remote_hikers.fig[s];
        f->active = true;
        f->act = 1;
        f->x = side;
        f->y = 0.0f;
        f->z = -d;
        return f;
    }
    int text_y(const std::string& t) const {
        const int i = find_text(t);
        return i < 0 ? -1 : (int)recs[(size_t)i].y0;
    }
};

TEST_F(PlateTest, FadeWithDistanceAndMarkTheDowned) {
    ahead(2, "Ana", 30.0f, 0.0f);
    ahead(3, "Bo", 100.0f, 0.0f);
    ahead(4, "Cyd", 120.5f, 0.0f);
    ahead(5, "Dee", 60.0f, 0.0f);
    ahead(6, "Eve", 20.0f, 0.0f);
    struct Case {
        const char* name;
        float alpha;  // < 0: no plate
    } const cases[] = {{"Ana", 1.0f}, {"Bo", 0.3f}, {"Cyd", -1.0f}, {"Dee", 0.7f}, {"Eve", 1.0f}};
    party_tags_draw();
    // Centred on the figure: the text starts past the swatch, half the plate's width left of it.
    ASSERT_TRUE(world_to_screen(0.0f, 2.05f, -30.0f));
    const int A = ui_px(16), F = ui_px(12), W = ui_px(22) + F + text_width(A, "Ana");
    ASSERT_GE(find_text("Ana"), 0);
    EXPECT_EQ((int)recs[(size_t)find_text("Ana")].x0, (int)hud_projected.x - W / 2 + F + ui_px(14));
    EXPECT_EQ(recs[(size_t)find_text("Ana")].size, A);
    for (const Case& c : cases) {
        const int i = find_text(c.name);
        if (c.alpha < 0.0f) {
            EXPECT_LT(i, 0) << c.name;
            continue;
        }
        ASSERT_GE(i, 0) << c.name;
        EXPECT_NEAR(recs[(size_t)i].a, c.alpha, 1e-3f) << c.name;
        EXPECT_TRUE(hudtest::is_pal(recs[(size_t)i], 4)) << c.name;
        // The plate's swatch (a square of the tent colour) sits left of the text at the same alpha.
        bool swatch = false;
        for (const OverlayRecord& r : recs)
            if (r.kind == OVERLAY_REC_QUAD && std::fabs(r.a - c.alpha) < 1e-3f && r.x1 - r.x0 == (float)ui_px(12) &&
                r.y1 - r.y0 == (float)ui_px(12) && r.x1 < recs[(size_t)i].x0)
                swatch = true;
        EXPECT_TRUE(swatch) << c.name;
    }
    // Down: 0.75 m up (below the mounted 1.35 m and the standing 2.05 m), " - down" in palette 7.
    Person* dee = remote_hikers.fig[ply_find(5)];
    struct Anchor {
        int act, down;
        float up;
        const char* text;
        int pal;
    } const anchors[] = {{1, 0, 2.05f, "Dee", 4}, {6, 0, 1.35f, "Dee", 4}, {6, 1, 0.75f, "Dee - down", 7},
                         {1, 1, 0.75f, "Dee - down", 7}};
    for (const Anchor& a : anchors) {
        clear();
        dee->act = a.act;
        ply_table[(size_t)ply_find(5)]->down = a.down;
        party_tags_draw();
        const int i = find_text(a.text);
        ASSERT_GE(i, 0) << a.text << " " << a.act;
        ASSERT_TRUE(world_to_screen(dee->x, dee->y + a.up, dee->z));
        EXPECT_EQ(text_y(a.text), (int)hud_projected.y) << a.text << " " << a.act;
        EXPECT_TRUE(hudtest::is_pal(recs[(size_t)i], a.pal)) << a.text;
    }
    // An absent member or a hidden figure has no plate; nor has anyone outside a live party.
    clear();
    ply_table[(size_t)ply_find(2)]->on = 0;
    remote_hikers.fig[ply_find(3)]->active = false;
    party_tags_draw();
    EXPECT_LT(find_text("Ana"), 0);
    EXPECT_LT(find_text("Bo"), 0);
    EXPECT_GE(find_text("Dee - down"), 0);
    clear();
    net_role = 0;
    party_tags_draw();
    EXPECT_TRUE(recs.empty());
    net_role = 1;
}

}  // namespace
