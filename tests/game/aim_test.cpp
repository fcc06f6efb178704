// Aim and pick: the view ray against widened cylinders, the ground's sight test, the candidate order
// and the outline, the use key's target rule and the Thing queries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/outline.h"
#include "render3d/models/scatter.h"
#include "ui/theme.h"
#include "tests/support/ground.h"

namespace {

const float PI = 3.14159265358979f;

// An eye 0.5 m above flat ground at the origin looking along -z, on the play screen.
struct AimWorld : testing::Test {
    std::vector<Thing> things;
    Vehicle boat{};
    Actor boat_actor{};
    float* saved_field = nullptr;
    void SetUp() override {
        saved_field = height_field;
        height_field = nullptr;  // flat ground at 0
        camera_state.position = Vec3{0.0f, 0.5f, 0.0f};
        camera_state.forward = Vec3{0.0f, 0.0f, -1.0f};
        camera_state.fov = 60.0f * PI / 180.0f;
        hiker_state = HikerState{};
        screen_id = 1;
        ride_mode = 0;
        held_item = HeldItem{-1, 0, 0};
        gear_tiers[1] = 1;
        thing_list.clear();
        vehicle_list.clear();
        animal_list.clear();
        things.reserve(16);
        aim_outline_clear();
    }
    void TearDown() override {
        thing_list.clear();
        vehicle_list.clear();
        height_field = saved_field;
    }
    Thing* add_thing(int kind, float x, float z, float reach = 2.0f) {
        Thing t{};
        t.kind = kind;
        t.x = x;
        t.z = z;
        t.active = 1;
        t.reach = reach;
        things.push_back(t);
        thing_list.push_back(&things.back());
        return &things.back();
    }
};

TEST_F(AimWorld, PickGrowthIsTwelvePixelsOfA1080View) {
    // At 25 m with a 60 degree view: 25 x 12/540 x tan(30 deg).
    EXPECT_NEAR(pick_growth(25.0f), 25.0f * 12.0f / 540.0f * std::tan(PI / 6.0f), 1e-5f);
    EXPECT_NEAR(pick_growth(0.0f), 0.0f, 1e-9f);
    EXPECT_NEAR(pick_growth(10.0f) * 2.0f, pick_growth(20.0f), 1e-5f);
}

TEST_F(AimWorld, RayBodyDistanceCases) {
    struct Case {
        const char* what;
        Vec3 forward;
        float x, z, y0, y1, r, want;
        float eye_y = 0.5f;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, -1}, 0, -10, 0, 2, 0.5f, 9.5f},
        {"beside the ray", {0, 0, -1}, 2, -10, 0, 2, 0.5f, -1.0f},
        {"above the body's top", {0, 0, -1}, 0, -10, 1, 2, 0.5f, -1.0f},
        {"behind the eye", {0, 0, -1}, 0, 10, 0, 2, 0.5f, -1.0f},
        {"eye inside", {0, 0, -1}, 0.1f, 0, 0, 2, 0.5f, 0.0f},
        {"straight down has no horizontal part", {0, -1, 0}, 0, 0, 0, 2, 0.5f, -1.0f},
        {"looking down onto it", {0, -0.16f, -1}, 0, -10, 0, 0.2f, 0.5f, 9.5f, 1.6f},
    };
    for (const Case& c : cases) {
        camera_state.forward = c.forward;
        camera_state.position.y = c.eye_y;
        const float got = ray_body_distance(c.x, c.y0, c.y1, c.z, c.r);
        if (c.want < 0.0f)
            EXPECT_EQ(got, -1.0f) << c.what;
        else
            EXPECT_NEAR(got, c.want, 0.02f) << c.what;
    }
}

TEST_F(AimWorld, SmallThingFarAwayIsHitWhenTheCrosshairIsJustOffItsEdge) {
    // A 0.35 m Thing 25 m away; the ray passes 10 pixels' width beside its edge.
    const float off = 0.35f + pick_growth(25.0f) * 10.0f / 12.0f;
    Thing* t = add_thing(1, off, -25.0f);
    aim_update();
    EXPECT_EQ(aim_target.kind, 1);
    EXPECT_EQ(aim_target.thing, t);
    EXPECT_EQ(aim_target.in_reach, 0);
    EXPECT_GT(aim_target.off_centre, 0.5f);
    // Twice as far off: missed.
    things.back().x = 0.35f + pick_growth(25.0f) * 2.0f;
    aim_update();
    EXPECT_EQ(aim_target.kind, 0);
}

TEST_F(AimWorld, GroundHidesFarThingsButNeverCloseOnes) {
    // A ridge 2 m high halfway along z = -10.
    tvtest::Ground ridge(512, 0.0f, 0.0f, [](float, float z) { return std::fabs(z + 10.0f) < 2.0f ? 4.0f : 0.0f; });
    EXPECT_FALSE(line_of_sight(0.0f, 0.4f, -20.0f));
    EXPECT_TRUE(line_of_sight(0.0f, 0.4f, -2.9f));
    EXPECT_TRUE(line_of_sight(0.0f, 20.0f, -20.0f));
    add_thing(1, 0.0f, -20.0f);
    aim_update();
    EXPECT_EQ(aim_target.kind, 0);
}

TEST_F(AimWorld, CandidateOrderTiesKeepTheEarlier) {
    // A Thing and a boat on the same spot with the same cylinders: the Thing wins the tie.
    Thing* t = add_thing(1, 0.0f, -8.0f);
    boat = Vehicle{};
    boat.kind = 3;
    boat.z = -8.0f;
    boat.owner = boat.rider = -1;
    vehicle_list.push_back(&boat);
    // The boat's default cylinder (0.9 m) is wider than the Thing's (0.35 m): it is entered first.
    aim_update();
    EXPECT_EQ(aim_target.kind, 3);
    // The same radius for both: the tie keeps the Thing.
    t->actor = nullptr;
    boat.actor = &boat_actor;
    Model m{};
    m.radius = 0.35f;
    m.height = 0.8f;
    boat_actor.model = &m;
    Actor ta{};
    Model tm{};
    tm.radius = 0.6f;
    tm.height = 1.0f;
    ta.model = &tm;
    t->actor = &ta;
    // Thing r0 0.6 and h 1.0 equals the vehicle's floor of 0.6 and 1.0.
    aim_update();
    EXPECT_EQ(aim_target.kind, 1);
    EXPECT_EQ(aim_target.thing, t);
    // Never a vehicle while riding.
    t->active = 0;
    ride_mode = 1;
    aim_update();
    EXPECT_EQ(aim_target.kind, 0);
    boat_actor.model = nullptr;
    t->actor = nullptr;
}

TEST_F(AimWorld, PickGrowthByDistanceAndView) {
    struct Case {
        float d, fov_deg, want;
    };
    // 12 pixels of a 1080-pixel-high view: d x 12/540 x tan(fov / 2).
    const Case cases[] = {
        {0.0f, 60.0f, 0.0f},
        {25.0f, 60.0f, 0.320750f},
        {50.0f, 60.0f, 0.641500f},
        {25.0f, 90.0f, 0.555556f},
        {9.0f, 40.0f, 0.072794f},
    };
    for (const Case& c : cases) {
        camera_state.fov = c.fov_deg * PI / 180.0f;
        EXPECT_NEAR(pick_growth(c.d), c.want, 1e-4f) << c.d << " m at " << c.fov_deg << " degrees";
    }
}

// Things, then vehicles, then animals: the body the ray enters first wins, and a tie keeps the
// earlier kind.
TEST_F(AimWorld, CandidateOrderTable) {
    struct Case {
        const char* what;
        float thing_z, vehicle_z, animal_z;  // 0: absent
        int want;
    };
    const Case cases[] = {
        {"Thing and vehicle tie", -8, -8, 0, 1},
        {"vehicle and animal tie", 0, -8, -8, 3},
        {"Thing and animal tie", -8, 0, -8, 1},
        {"all three tie", -8, -8, -8, 1},
        {"a nearer vehicle beats a Thing", -12, -8, 0, 3},
        {"a nearer animal beats a vehicle", 0, -12, -8, 2},
        {"a nearer animal beats a Thing", -12, 0, -8, 2},
        {"a nearer Thing beats both", -6, -8, -8, 1},
    };
    // One cylinder for every kind: radius 0.6 m and height 1 m.
    Model m{};
    m.radius = 0.6f;
    m.height = 1.0f;
    Actor thing_actor{}, vehicle_actor{}, deer_actor{};
    thing_actor.model = vehicle_actor.model = deer_actor.model = &m;
    deer_actor.visible = 1;
    Animal deer{};
    deer.actor = &deer_actor;
    deer.alive = 1;
    deer.scale = 1.0f;
    boat = Vehicle{};
    boat.kind = 3;
    boat.owner = boat.rider = -1;
    boat.actor = &vehicle_actor;
    for (const Case& c : cases) {
        thing_list.clear();
        vehicle_list.clear();
        animal_list.clear();
        things.clear();
        if (c.thing_z != 0.0f) add_thing(1, 0.0f, c.thing_z)->actor = &thing_actor;
        if (c.vehicle_z != 0.0f) {
            boat.z = c.vehicle_z;
            vehicle_list.push_back(&boat);
        }
        if (c.animal_z != 0.0f) {
            deer.z = c.animal_z;
            animal_list.push_back(&deer);
        }
        aim_update();
        EXPECT_EQ(aim_target.kind, c.want) << c.what;
        EXPECT_EQ(aim_target.thing != nullptr, c.want == 1) << c.what;
        EXPECT_EQ(aim_target.vehicle != nullptr, c.want == 3) << c.what;
        EXPECT_EQ(aim_target.animal != nullptr, c.want == 2) << c.what;
    }
    aim_outline_clear();
    animal_list.clear();
}

TEST_F(AimWorld, OutlineFollowsTheTargetAndClearsOnNothing) {
    Actor a{}, b{};
    a.id = 1;
    b.id = 2;
    Thing* near = add_thing(1, 0.0f, -2.0f, 2.5f);
    near->actor = &a;
    aim_update();
    EXPECT_GT(a.outline, 0.0f);
    ASSERT_NE(a.ocol, nullptr);
    EXPECT_FLOAT_EQ(a.ocol[0], ui_palette_r(3));
    near->active = 0;
    Thing* far = add_thing(1, 0.0f, -12.0f);
    far->actor = &b;
    aim_update();
    EXPECT_EQ(a.outline, 0.0f);
    EXPECT_GT(b.outline, 0.0f);
    // Each outlined actor owns its colour, which actor_free deletes with it: a shared array would be
    // freed once per actor when a map switch frees them all.
    ASSERT_NE(b.ocol, nullptr);
    EXPECT_NE(b.ocol, a.ocol);
    delete[] a.ocol;
    delete[] b.ocol;
    a.ocol = b.ocol = nullptr;
    far->active = 0;
    aim_update();
    EXPECT_EQ(b.outline, 0.0f);
    // Off the play screen nothing is aimed.
    far->active = 1;
    screen_id = 2;
    aim_update();
    EXPECT_EQ(aim_target.kind, 0);
    EXPECT_EQ(b.outline, 0.0f);
}

TEST_F(AimWorld, TheTreeProxyOutlinesItsTree) {
    Model model{};
    Layer layer{};
    layer.model = &model;
    layer.count = 1;
    layer.inst = {0.0f, 0.0f, -5.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    tree_index_init();
    tree_layer_add(&layer);
    tree_add(0.0f, -5.0f, 0, 0);
    Actor proxy_actor{}, other{};
    proxy_actor.id = 7;
    other.id = 8;
    // Another body outlined first, then the proxy on the tree in front.
    Thing* before = add_thing(1, 0.0f, -2.0f, 2.5f);
    before->actor = &other;
    aim_update();
    ASSERT_GT(other.outline, 0.0f);
    before->active = 0;
    Thing* proxy = add_thing(29, 0.0f, -5.0f, 2.5f);
    proxy->actor = &proxy_actor;
    tree_near = 0;
    outline_drawn = 1;  // the last frame's requests were drawn
    aim_update();
    ASSERT_EQ(aim_target.thing, proxy);
    EXPECT_EQ(other.outline, 0.0f) << "the previous body's outline is cleared";
    EXPECT_EQ(proxy_actor.outline, 0.0f) << "the tree, not the proxy's own actor";
    ASSERT_EQ(outline_count, 1);
    const OutlineReq& q = *outline_list[0];
    EXPECT_EQ(q.model, &model);
    // 5 m out of reach: grey at 0.7 of 5 x 0.008, times the instance's scale.
    EXPECT_NEAR(q.width, 0.04f * 0.7f * 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(q.r, 0.55f);
    // With no tree under the proxy its own actor carries the outline.
    tree_near = -1;
    outline_drawn = 1;
    aim_update();
    EXPECT_GT(proxy_actor.outline, 0.0f);
    tree_index_init();
}

TEST_F(AimWorld, UseTargetRule) {
    // In reach: the aimed Thing. Out of reach under 10 m: none, even with another usable nearby.
    Thing* t = add_thing(1, 0.0f, -2.0f, 2.5f);
    aim_update();
    EXPECT_EQ(aim_thing(), t);
    t->reach = 1.0f;
    t->z = -5.0f;
    aim_update();
    ASSERT_EQ(aim_target.kind, 1);
    EXPECT_EQ(aim_target.in_reach, 0);
    EXPECT_EQ(aim_thing(), nullptr);
}

TEST_F(AimWorld, AnimalsNeedTheCameraForReachAndTheTierForRange) {
    Actor act{};
    act.visible = 1;
    Animal deer{};
    deer.actor = &act;
    deer.alive = 1;
    deer.scale = 1.0f;
    deer.z = -100.0f;
    animal_list.push_back(&deer);
    aim_update();
    EXPECT_EQ(aim_target.kind, 0);
    gear_tiers[1] = 2;
    aim_update();
    EXPECT_EQ(aim_target.kind, 2);
    EXPECT_EQ(aim_target.in_reach, 0);
    held_item.kind = 18;
    aim_update();
    EXPECT_EQ(aim_target.in_reach, 1);
    EXPECT_NE(aim_prompt_text().find("Photograph the "), std::string::npos);
    animal_list.clear();
}

TEST_F(AimWorld, ThingQueries) {
    add_thing(5, 0.0f, -30.0f);
    Thing* b = add_thing(5, 0.0f, -3.0f);
    Thing* p = add_thing(23, 1.0f, 0.0f);
    p->used = 4;
    Thing* c = add_thing(5, 3.0f, 0.0f);  // the same distance as b: b is earlier
    c->id = 7;
    EXPECT_EQ(thing_nearest_of_kind(5), b);
    EXPECT_EQ(thing_nearest_of_kind(9), nullptr);
    EXPECT_EQ(thing_nearest_plant(4), p);
    EXPECT_EQ(thing_nearest_plant(3), nullptr);
    EXPECT_EQ(thing_find(5, 7), c);
    EXPECT_EQ(thing_find(5, -1), &things[0]);
    things[0].active = 0;
    EXPECT_EQ(thing_find(5, -1), b);
}

}  // namespace
