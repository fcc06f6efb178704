// The valley's other hikers: how many are about, who leaves when, names, placing, the ground
// searches, walking into a lake, resting away from the camp, photographers after the legends, anglers
// at the shore, the poses, what they say and the reputation it brings; then many game hours of the
// people step on the generated "tavrin".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/rnd.h"
#include "support/ground.h"
#include "trip_fixture.h"
#include "ui/bindings.h"

namespace {

const float PI = 3.14159265358979f;

// Height 10 west of x = 41, falling 0.5 m a metre into a lake (level 5) from x = 51.
float lake_ground(float x, float) { return x < 41.0f ? 10.0f : 10.0f - (x - 41.0f) * 0.5f; }

struct People : TripTest {
    MapDef def;
    tvtest::Ground* ground = nullptr;
    void SetUp() override {
        TripTest::SetUp();
        use_ground([](float, float) { return 10.0f; });
        def.sea = 5.0f;
        map_current = &def;
        ortho_release();
        cover_image_release();
        if (ply_table.empty()) ply_init();
        model_kit_dir = "assets/kit";
        looks_init();
        species_init();
        animal_list.clear();
        legend_spots = {};
        legend_state = {nullptr, nullptr, nullptr};
        wildlife_masks = {0, 0, 0, 0, 0};
        people_clear();
        people_init();
        // The camp and the store well away from where the tests walk.
        camp_spawn = {-800.0f, -800.0f, 0.0f};
        town_point = {600.0f, 600.0f, 0.0f};
        hiker_state.x = hiker_state.z = 0.0f;
        hiker_state.y = 10.0f;
        rep = party_rep = 0;
        clock_day = 1;
        clock_hour = 12.0f;
        rnd_seed(0x12345678u);
    }
    void TearDown() override {
        people_clear();
        people_frozen = 0;
        animal_list.clear();
        legend_state = {nullptr, nullptr, nullptr};
        legend_spots = {};
        town_point = {0.0f, 0.0f, 0.0f};
        camp_spawn = {0.0f, 0.0f, 0.0f};
        delete ground;
        map_current = nullptr;
    }
    template <class Fn>
    void use_ground(Fn h) {
        delete ground;
        ground = nullptr;
        ground = new tvtest::Ground(1024, 0.0f, 0.0f, h);
    }
    // A person of the kind, then stood at (x, z) with a long spell of standing about.
    Person* stand(int kind, float x, float z) {
        Person* p = person_spawn(kind);
        if (!p) return nullptr;
        p->x = x;
        p->z = z;
        p->y = terrain_height(x, z);
        p->act = 1;
        p->act_t = 10000.0f;
        p->speed = 0.0f;
        return p;
    }
};

TEST_F(People, TargetFollowsHourDayAndWeather) {
    struct Case {
        int day;
        float hour;
        int wx;
        int want;
    } cases[] = {
        {1, 8.0f, 0, 6},  {5, 12.0f, 0, 7}, {1, 22.0f, 0, 1}, {6, 9.0f, 3, 4}, {1, 12.0f, 4, 1},
        {1, 6.0f, 0, 4},  {1, 20.0f, 0, 4}, {1, 5.9f, 0, 1},  {1, 11.0f, 0, 4}, {6, 7.0f, 4, 3},
    };
    for (const Case& c : cases) {
        clock_day = c.day;
        clock_hour = c.hour;
        weather_state.state = c.wx;
        EXPECT_EQ(people_target(), c.want) << c.day << " " << c.hour << " " << c.wx;
    }
}

TEST_F(People, AtNineInTheEveningWalkersPastTheirHourLeaveAndCampersOnlyWhenSurplus) {
    clock_hour = 21.0f;
    people_topup_hour = 21.0f;  // no top-up this step
    ASSERT_EQ(people_target(), 1);
    Person* far_camper = stand(0, 200.0f, 0.0f);
    Person* near_camper = stand(0, 130.0f, 0.0f);
    Person* gone_hiker = stand(1, 0.0f, 125.0f);
    Person* near_hiker = stand(1, 0.0f, -110.0f);
    ASSERT_TRUE(far_camper && near_camper && gone_hiker && near_hiker);
    gone_hiker->out_h = near_hiker->out_h = 16.0f;
    people_tick(0.1f);
    EXPECT_FALSE(far_camper->active) << "surplus beyond 150 m";
    EXPECT_TRUE(near_camper->active) << "a camper has no leaving hour";
    EXPECT_FALSE(gone_hiker->active) << "past its hour beyond 120 m";
    EXPECT_TRUE(near_hiker->active) << "within 120 m it stays";
    EXPECT_EQ(person_live, 2);
    // A camper alone, at the target, stays however far it is.
    people_clear();
    Person* lone = stand(0, 400.0f, 0.0f);
    ASSERT_NE(lone, nullptr);
    people_topup_hour = 21.0f;
    people_tick(0.1f);
    EXPECT_TRUE(lone->active);
    // Late at night even a walker not yet at its hour goes beyond 70 m; a photographer with a goal stays.
    clock_hour = 23.0f;
    people_topup_hour = 23.0f;
    Person* night = stand(3, 80.0f, 0.0f);
    Person* snapper = stand(4, -80.0f, 0.0f);
    ASSERT_TRUE(night && snapper);
    night->out_h = 24.0f;
    snapper->goal = 2;
    people_tick(0.1f);
    EXPECT_FALSE(night->active);
    EXPECT_TRUE(snapper->active);
}

TEST_F(People, NamesAreNeverVendorsNeverTwiceAndRestAfterLeaving) {
    std::vector<Person*> live;
    for (int i = 0; i < 10; ++i) {
        Person* p = person_spawn(i % 5);
        ASSERT_NE(p, nullptr) << i;
        live.push_back(p);
    }
    EXPECT_EQ(person_live, 10);
    EXPECT_EQ(people_vendor_names_count(), 0);
    EXPECT_EQ(person_spawn(1), nullptr) << "ten are about";
    EXPECT_EQ(person_list.size(), 10u);
    // Photographers are not added above ten either.
    clock_hour = 13.0f;
    people_topup_hour = 0.0f;
    people_tick(0.01f);
    EXPECT_LE(person_live, 10);
    EXPECT_LE(person_list.size(), 10u);
    // Round after round of one leaving and one coming: a name that left stays unused until eight more left.
    std::vector<std::string> left;
    for (int round = 0; round < 300; ++round) {
        Person* out = nullptr;
        for (Person* p : person_list)
            if (p->active && (out == nullptr || (rnd_next() & 3) == 0)) out = p;
        ASSERT_NE(out, nullptr);
        person_despawn(out);
        left.push_back(out->name);
        Person* in = person_spawn(round % 5);
        ASSERT_NE(in, nullptr) << round;
        for (size_t k = left.size() > 8 ? left.size() - 8 : 0; k < left.size(); ++k)
            EXPECT_NE(in->name, left[k]) << "round " << round;
        EXPECT_NE(in->name, "Ada");
        EXPECT_NE(in->name, "Mateo");
        EXPECT_NE(in->name, "June");
        EXPECT_EQ(people_vendor_names_count(), 0) << round;
        ASSERT_LE(person_list.size(), 10u);
    }
    EXPECT_EQ(people_recent_names.size(), 8u);
    EXPECT_EQ(people_recent_names.back(), left.back());
}

TEST_F(People, StartSpotsBySignOrStore) {
    // No signs: an angler starts near the store, and so does a hiker.
    for (int kind : {2, 1, 3}) {
        Person* p = person_spawn(kind);
        ASSERT_NE(p, nullptr);
        EXPECT_LT(std::hypot(p->hx - town_point.x, p->hz - town_point.z), 30.5f) << kind;
        EXPECT_LT(std::hypot(p->x - town_point.x, p->z - town_point.z), 30.5f) << kind;
        person_despawn(p);
    }
    // With the Far Shore sign an angler's home is the sign itself and it starts within 25 m of it.
    Thing* sign = thing_new(6, nullptr, -300.0f, 200.0f, 0.0f, 0.0f, 2.6f, 2);
    Person* a = person_spawn(2);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->hx, sign->x);
    EXPECT_FLOAT_EQ(a->hz, sign->z);
    EXPECT_LE(std::hypot(a->x - sign->x, a->z - sign->z), 25.01f);
    // A camper pitches 125 to 160 m (and up to 15 more) from the camp spot, its ring and tent either
    // side of its home along the pitch angle.
    Person* c = person_spawn(0);
    ASSERT_NE(c, nullptr);
    const float d = std::hypot(c->hx - camp_spawn.x, c->hz - camp_spawn.z);
    EXPECT_GE(d, 110.0f);
    EXPECT_LE(d, 175.0f);
    ASSERT_NE(c->ring, nullptr);
    ASSERT_NE(c->tent, nullptr);
    EXPECT_TRUE(c->ring->visible && c->tent->visible);
    const float s = std::sin(c->pitch_ang), co = std::cos(c->pitch_ang);
    EXPECT_NEAR(c->rx, c->hx - 1.8f * s, 1e-3f);
    EXPECT_NEAR(c->tent->x, c->hx + 3.2f * s, 1e-3f);
    EXPECT_NEAR(c->tent->z, c->hz + 3.2f * co, 1e-3f);
    EXPECT_NEAR(c->tent->y, terrain_height(c->tent->x, c->tent->z) - 0.03f, 1e-3f);
    // Nobody starts within 45 m of the player's camp.
    camp_spawn = {0.0f, 0.0f, 0.0f};
    town_point = {30.0f, 0.0f, 0.0f};
    Person* h = person_spawn(1);
    ASSERT_NE(h, nullptr);
    EXPECT_GE(std::hypot(h->x, h->z), 45.0f);
}

TEST_F(People, CampTentColourKeepsTheRemaindersSign) {
    // Home at (-10, 0) with yaw 0: the tent at (-10, 3.2), truncated (-10, 3): |(39 - 70) rem 8| = 7.
    Person* p = stand(0, -10.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->hx = -10.0f;
    p->hz = 0.0f;
    person_camp_build(p, 0.0f);
    ASSERT_NE(p->tent, nullptr);
    camp_tent_colours_init();
    ASSERT_NE(p->tent->ptint, nullptr);
    const float* want = tent_colours[7].tint;
    bool found = false;
    const Model* m = p->tent->model;
    for (size_t i = 0; i < m->prims.size(); ++i)
        if (m->prims[i]->name && std::string(m->prims[i]->name) == "camp_fly") {
            found = true;
            EXPECT_TRUE(p->tent->ptint[i].on);
            EXPECT_FLOAT_EQ(p->tent->ptint[i].r, want[0]);
            EXPECT_FLOAT_EQ(p->tent->ptint[i].g, want[1]);
            EXPECT_FLOAT_EQ(p->tent->ptint[i].b, want[2]);
        }
    EXPECT_TRUE(found);
    // Other kinds hide the camp.
    p->kind = 1;
    person_camp_build(p, 1.0f);
    EXPECT_FALSE(p->tent->visible);
    EXPECT_FALSE(p->ring->visible);
}

TEST_F(People, GroundSearches) {
    use_ground(lake_ground);
    // The shore from 30 m inland: the last good point before the water on the bearing straight east.
    ASSERT_TRUE(person_shore_find(20.0f, 0.0f, 200.0f));
    EXPECT_NEAR(person_spot.x, 48.0f, 0.01f);
    EXPECT_NEAR(person_spot.z, 0.0f, 0.01f);
    EXPECT_NEAR(person_spot.wx, 52.0f, 0.01f);
    EXPECT_TRUE(person_spot_ok(person_spot.x, person_spot.z));
    // Water beyond the reach is not found.
    EXPECT_FALSE(person_shore_find(-100.0f, 0.0f, 140.0f));
    // Standing points: above the water by 0.6 m, not steep, not at the camp.
    struct Case {
        float x, z;
        bool ok;
    } cases[] = {{0, 0, true}, {48.5f, 0, true}, {50.0f, 0, false}, {60, 0, false}, {-800, -780, false}};
    for (const Case& c : cases) EXPECT_EQ(person_spot_ok(c.x, c.z), c.ok) << c.x << " " << c.z;
    // Paths: not through the water, not up a wall.
    EXPECT_TRUE(person_path_clear(0, 0, 45, 0));
    EXPECT_FALSE(person_path_clear(0, 0, 60, 0));
    {
        use_ground([](float x, float) { return x < 10.0f ? 10.0f : 13.0f; });
        EXPECT_FALSE(person_path_clear(0, 0, 20, 0));
        EXPECT_TRUE(person_path_clear(20, 0, 0, 0)) << "going down is fine";
    }
    use_ground(lake_ground);
    // Toward a point in the lake: the straight step is refused, a bearing beside it is taken.
    ASSERT_TRUE(person_toward_spot(40.0f, 0.0f, 100.0f, 0.0f, 12.0f));
    EXPECT_TRUE(person_spot_ok(person_spot.x, person_spot.z));
    EXPECT_NEAR(std::hypot(person_spot.x - 40.0f, person_spot.z), 12.0f, 0.01f);
    // A random spot stays within its ring.
    ASSERT_TRUE(person_random_spot(-100.0f, 0.0f, 20.0f, 30.0f));
    const float r = std::hypot(person_spot.x + 100.0f, person_spot.z);
    EXPECT_GE(r, 19.99f);
    EXPECT_LE(r, 30.01f);
}

TEST_F(People, WalkingIntoTheLakeStopsAtTheShoreDetoursAndReplans) {
    use_ground(lake_ground);
    Person* p = stand(1, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->yaw = -PI / 2;  // facing east
    person_go(p, 100.0f, 0.0f, 1, 10.0f);
    float max_x = 0.0f, last_better = 0.0f, replanned = -1.0f, best = p->best;
    int detours = 0;
    const float dt = 0.1f;
    for (int i = 0; i < 1200 && replanned < 0.0f; ++i) {
        const float t = (float)i * dt;
        person_walk(p, dt);
        if (p->best < best) {
            best = p->best;
            last_better = t;
        }
        detours = std::max(detours, p->detours);
        if (p->act != 0 || p->tx != 100.0f) replanned = t;
        max_x = std::max(max_x, p->x);
        ASSERT_GE(terrain_height(p->x, p->z), 5.0f + 0.4f - 1e-3f) << t;
    }
    EXPECT_GT(max_x, 45.0f) << "it reached the shore";
    EXPECT_LT(max_x, 50.3f);
    EXPECT_GT(detours, 0);
    EXPECT_GT(p->stall_max, 0.0f);
    ASSERT_GT(replanned, 0.0f) << "it gave up";
    EXPECT_GE(replanned - last_better, 20.0f);
    EXPECT_LT(replanned - last_better, 20.5f);
    EXPECT_EQ(p->fails, 1);
}

TEST_F(People, ThreeFailedWalksInARowWander) {
    Person* p = stand(1, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->fails = 2;
    person_go(p, 100.0f, 0.0f, 1, 10.0f);
    p->prog_t = 20.0f;
    person_walk(p, 0.5f);
    EXPECT_EQ(p->fails, 0);
    EXPECT_LT(std::hypot(p->tx, p->tz), 26.01f) << "a short walk nearby";
}

TEST_F(People, RestingNearTheCampWalksOffFirst) {
    camp_spawn = {0.0f, 0.0f, 0.0f};
    Person* p = stand(1, 10.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->fx = 11.0f;
    p->fz = 12.0f;
    person_activity(p, 6, 30.0f);
    ASSERT_EQ(p->act, 0);
    EXPECT_EQ(p->next_act, 6);
    EXPECT_FLOAT_EQ(p->next_t, 30.0f);
    const float d = std::hypot(p->tx, p->tz);
    EXPECT_GE(d, 53.0f);
    EXPECT_LE(d, 75.0f);
    EXPECT_FLOAT_EQ(p->fx, 11.0f) << "the facing point stays";
    for (int i = 0; i < 2000 && p->act == 0; ++i) person_walk(p, 0.1f);
    EXPECT_EQ(p->act, 6);
    EXPECT_FLOAT_EQ(p->act_t, 30.0f);
    EXPECT_GE(std::hypot(p->x, p->z), 51.5f);
    // Away from the camp it rests where it stands.
    person_activity(p, 6, 20.0f);
    EXPECT_EQ(p->act, 6);
    EXPECT_EQ(p->speed, 0.0f);
}

TEST_F(People, PhotographersPickByDayAndTakeAFilmedLegendOnTheSecondPass) {
    clock_day = 3;  // the order is elk, bear, fox
    clock_hour = 5.0f;
    legend_spots.x[1] = 300.0f;  // the elk
    legend_spots.z[1] = 0.0f;
    legend_spots.x[0] = -300.0f;  // the bear
    legend_spots.z[0] = 0.0f;
    EXPECT_EQ(photographer_pick_legend(), 1);
    wildlife_masks.legends_party = 1 << 1;  // the elk on film for the party
    EXPECT_EQ(photographer_pick_legend(), 0);
    legend_spots.x[0] = 0.0f;  // the bear has no spot
    EXPECT_EQ(photographer_pick_legend(), 1) << "second pass";
    Person* p = person_spawn(4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->goal, 1);
    EXPECT_EQ(person_hunting(1), p);
    const float d = std::hypot(p->x - 300.0f, p->z);
    EXPECT_GE(d, 99.9f);
    EXPECT_LE(d, 150.1f);
    // It stalks in: walking to 65 m of the spot, then waiting still.
    EXPECT_EQ(p->act, 0);
    EXPECT_EQ(p->next_act, 7);
    EXPECT_NEAR(std::hypot(p->tx - 300.0f, p->tz), 65.0f, 0.01f);
    EXPECT_EQ(photographer_pick_legend(), -1) << "taken";
    // Out of its hours it gives up the goal.
    clock_hour = 12.0f;
    EXPECT_FALSE(person_stalk_legend(p));
    EXPECT_EQ(p->goal, -1);
    // Hours of each legend.
    struct Case {
        int legend;
        float hour;
        bool on;
    } cases[] = {{0, 3.5f, true},   {0, 7.95f, false}, {0, 15.0f, true}, {0, 21.0f, false}, {1, 7.3f, true},
                 {1, 7.5f, false},  {2, 18.5f, true},  {2, 4.9f, true},  {2, 5.0f, false}};
    for (const Case& c : cases) {
        clock_hour = c.hour;
        EXPECT_EQ(legend_photo_hours(c.legend), c.on) << c.legend << " " << c.hour;
    }
}

TEST_F(People, TopUpBringsOnePhotographerMoreWhileALegendIsOpen) {
    clock_day = 3;
    clock_hour = 5.0f;
    people_topup_hour = 0.0f;
    ASSERT_EQ(people_target(), 1);
    people_tick(0.1f);
    EXPECT_EQ(person_live, 1) << "no legend open: the target";
    // With the elk's spot known at first light, a photographer comes after it, above the target.
    people_clear();
    legend_spots.x[1] = 300.0f;
    people_tick(0.1f);
    const Person* p = person_hunting(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, 4);
    int hunters = 0;
    for (const Person* q : person_list) hunters += q->active && q->goal == 1;
    EXPECT_EQ(hunters, 1);
    // Above the target, a newcomer without a goal this far from every hiker leaves at once.
    EXPECT_EQ(person_live, 1);
    // Before 07:00 and at night everyone else is a camper or a photographer.
    for (const Person* q : person_list) {
        if (!q->active) continue;
        EXPECT_TRUE(q->kind == 0 || q->kind == 4) << q->kind;
    }
}

TEST_F(People, AWatchedLegendEndsOnFilmWithTheToastsInReach) {
    clock_day = 3;
    clock_hour = 5.0f;
    legend_spots.x[1] = 300.0f;
    legend_spots.z[1] = 0.0f;
    Animal* elk = animal_new(1, 250.0f, 0.0f, 1, 0.0f, 0, 1.0f, 77);
    ASSERT_NE(elk, nullptr);
    legend_state.elk = elk;
    Person* p = stand(4, 200.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->goal = 1;
    // 50 m from the elk with the hiker 200 m away: watching, no toast.
    ASSERT_TRUE(person_stalk_legend(p));
    EXPECT_EQ(p->act, 2);
    EXPECT_FLOAT_EQ(p->act_t, 24.0f);
    EXPECT_EQ(p->subj, elk);
    EXPECT_TRUE(p->stalk);
    EXPECT_FALSE(p->told);
    EXPECT_EQ(toast_lines.count, 0);
    // The hiker comes within 90 m before the watch ends.
    hiker_state.x = 180.0f;
    for (int i = 0; i < 260 && p->act == 2; ++i) person_act_tick(p, 0.1f);
    EXPECT_EQ(p->shot, 1);
    EXPECT_EQ(p->goal, -1);
    EXPECT_FLOAT_EQ(p->shot_h, 5.0f);
    const std::vector<std::string> t = toast_texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), p->name + " lowers the camera: \"Got " + legend_name(1) + ".\"");
    // With its shot it picks no new legend.
    for (int i = 0; i < 20; ++i) {
        person_plan(p);
        EXPECT_EQ(p->goal, -1);
    }
    // Another photographer within 90 m of the hiker is told about once.
    toast_clear();
    Person* q = stand(4, 200.0f, 5.0f);
    ASSERT_NE(q, nullptr);
    q->goal = 1;
    ASSERT_TRUE(person_stalk_legend(q));
    ASSERT_TRUE(person_stalk_legend(q));
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], q->name + " has " + legend_name(1) + " in the viewfinder.");
}

TEST_F(People, AnglersFishAtTheShoreFacingTheWater) {
    use_ground(lake_ground);
    thing_new(6, nullptr, 30.0f, 0.0f, 0.0f, 0.0f, 2.6f, 2);
    Person* p = person_spawn(2);
    ASSERT_NE(p, nullptr);
    int fishing = 0;
    for (int k = 0; k < 60; ++k) {
        p->x = p->hx;
        p->z = p->hz;
        p->y = terrain_height(p->x, p->z);
        person_plan(p);
        if (p->act != 0 || p->next_act != 3) continue;
        ++fishing;
        EXPECT_GE(p->next_t, 120.0f);
        EXPECT_LE(p->next_t, 300.0f);
        EXPECT_GT(p->fx, 51.0f) << "the water point";
        EXPECT_LT(terrain_height(p->fx, p->fz), 5.0f);
    }
    ASSERT_GT(fishing, 30) << "eight times in ten";
    for (int k = 0; k < 50 && !(p->act == 0 && p->next_act == 3); ++k) person_plan(p);
    ASSERT_EQ(p->next_act, 3);
    for (int i = 0; i < 3000 && p->act == 0; ++i) {
        person_walk(p, 0.1f);
    }
    ASSERT_EQ(p->act, 3);
    const float spell = p->act_t;
    EXPECT_GE(spell, 120.0f);
    for (int i = 0; i < 30; ++i) person_act_tick(p, 0.1f);
    const float wx = p->fx - p->x, wz = p->fz - p->z, wl = std::hypot(wx, wz);
    EXPECT_GT((-std::sin(p->yaw) * wx - std::cos(p->yaw) * wz) / wl, 0.99f) << "facing the water";
    // Fishing until the spell is over, then something else.
    float t = 3.0f;
    while (p->act == 3 && t < 400.0f) {
        person_act_tick(p, 0.5f);
        t += 0.5f;
    }
    EXPECT_NEAR(t, spell, 0.6f);
}

TEST_F(People, SeekingAnimalsLeavesOutBirdsLegendsAndTheHorse) {
    Person* p = stand(1, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    Animal* horse = animal_new(9, 25.0f, 0.0f, 0, 0.0f, 0, 1.0f, 2);
    Animal* legend = animal_new(2, 30.0f, 0.0f, 1, 0.0f, 0, 1.0f, 3);
    ASSERT_TRUE(horse && legend);
    // A bird in sight: a jay's record with the deer's figure standing in for its own.
    Animal* jay = animal_new(0, 20.0f, 0.0f, 0, 0.0f, 0, 1.0f, 1);
    ASSERT_NE(jay, nullptr);
    jay->sp = 6;
    EXPECT_FALSE(person_seek_animal(p, 200.0f));
    Animal* deer = animal_new(0, 150.0f, 0.0f, 0, 0.0f, 0, 1.0f, 4);
    ASSERT_NE(deer, nullptr);
    ASSERT_TRUE(person_seek_animal(p, 200.0f));
    EXPECT_EQ(p->subj, deer);
    EXPECT_EQ(p->next_act, 2);
    EXPECT_NEAR(std::hypot(p->tx - 150.0f, p->tz), 35.0f, 0.01f);
    EXPECT_FALSE(person_seek_animal(p, 100.0f)) << "beyond the reach";
}

// An animal record without a figure, for the talk that reads only where it is.
Animal* raw_animal(int sp, float x, float z, int legend) {
    Animal* a = new Animal{};
    a->sp = sp;
    a->x = x;
    a->z = z;
    a->alive = 1;
    a->legend = legend;
    animal_list.push_back(a);
    return a;
}

// The pose rotation of a joint slot against the quaternion of the angles.
void expect_joint(const Person* p, int slot, float ax, float ay, float az, const char* what) {
    ASSERT_GE(p->jt[slot], 0) << what;
    float q[4];
    quat_from_euler(q, ax, ay, az);
    const float* r = p->sk->pose_r + 4 * p->jt[slot];
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], q[i], 1e-5f) << what << " " << i;
}

// The people step only marks the people near the party for posing; a drawn frame poses them at their
// state then. Steps without a drawn frame pose nothing; a far person keeps its pose; a marked person
// hidden before the frame is drawn is left as it was.
TEST_F(People, PeopleArePosedByTheDrawnFrameOnly) {
    clock_hour = 12.0f;
    people_topup_hour = 12.0f;  // no top-up in these steps
    Person* near = stand(0, 20.0f, 0.0f);
    Person* far = stand(0, 0.0f, 140.0f);  // posed within 260 m of the party only
    ASSERT_TRUE(near && far && near->sk && far->sk);
    far->x = 270.0f;
    far->z = 0.0f;
    auto bones = [](const Person* p) {
        const Skin* sk = p->sk;
        return std::vector<float>(sk->bones[0].m, sk->bones[0].m + 16 * sk->n_joints);
    };
    const std::vector<float> near_rest = bones(near), far_rest = bones(far);
    for (int i = 0; i < 10; ++i) people_tick(0.05f);
    ASSERT_TRUE(near->active && far->active);
    EXPECT_TRUE(near->pose_due);
    EXPECT_FALSE(far->pose_due);
    EXPECT_EQ(bones(near), near_rest) << "posed without a drawn frame";

    people_pose_drawn();
    EXPECT_FALSE(near->pose_due);
    const std::vector<float> shown = bones(near);
    EXPECT_NE(shown, near_rest);
    person_pose(near);
    EXPECT_EQ(bones(near), shown) << "the drawn pose is the pose of its state then";
    EXPECT_EQ(bones(far), far_rest);

    people_tick(0.05f);
    near->actor->visible = 0;
    people_pose_drawn();
    EXPECT_FALSE(near->pose_due);
    EXPECT_EQ(bones(near), shown) << "hidden: not posed";
}

TEST_F(People, PosesWriteTheJointsOfEachActivity) {
    Person* p = stand(1, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->sk, nullptr);
    for (int j = 0; j < PERSON_JOINTS; ++j) EXPECT_GE(p->jt[j], 0) << j;
    people_clock = 0.0f;
    p->seed = 0.0f;
    p->act = 0;
    p->stalk = false;
    p->phase = 0.0f;
    person_pose(p);
    expect_joint(p, PJ_THIGH_L, 0, 0, 0, "straight left thigh");
    expect_joint(p, PJ_THIGH_R, 0, 0, 0, "straight right thigh");
    expect_joint(p, PJ_SHIN_L, 0, 0, 0, "straight left shin");
    expect_joint(p, PJ_SHIN_R, 0, 0, 0, "straight right shin");
    p->phase = PI / 2;
    person_pose(p);
    expect_joint(p, PJ_THIGH_L, 0.55f, 0, 0, "left thigh forward");
    expect_joint(p, PJ_SHIN_R, -0.55f, 0, 0, "right shin bent");
    expect_joint(p, PJ_THIGH_R, -0.55f, 0, 0, "right thigh back");
    expect_joint(p, PJ_UPPER_ARM_L, 0.8f * -0.55f + 0.08f, 0, -0.14f, "left arm swings back");
    const int hips = p->jt[PJ_HIPS];
    EXPECT_FLOAT_EQ(p->sk->pose_t[3 * hips + 1], 0.0f);
    // Stalking: the crouch, shorter steps.
    p->stalk = true;
    p->phase = 0.0f;
    person_pose(p);
    expect_joint(p, PJ_THIGH_L, 0.35f, 0, 0, "crouched thigh");
    expect_joint(p, PJ_SPINE, 0.3f, 0, 0, "bent spine");
    EXPECT_NEAR(p->sk->pose_t[3 * hips + 1], -0.08f, 1e-5f);
    p->phase = PI / 2;
    person_pose(p);
    expect_joint(p, PJ_THIGH_L, 0.38f + 0.35f, 0, 0, "shorter step");
    // The still poses and their lowering.
    p->stalk = false;
    struct Case {
        int act;
        float lower;
        int slot;
        float ax, ay, az;
    } cases[] = {
        {6, 0.7f, PJ_SHIN_L, -2.55f, -0.55f, 0.0f},  {4, 0.52f, PJ_THIGH_R, 1.75f, -0.25f, 0.0f},
        {5, 0.45f, PJ_SHIN_R, -1.6f, 0.0f, 0.0f},    {3, 0.0f, PJ_FOREARM_R, 0.9f, 0.0f, 0.0f},
        {2, 0.0f, PJ_UPPER_ARM_L, -1.2f, 0.0f, -0.2f}, {1, 0.0f, PJ_HEAD, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        p->act = c.act;
        person_pose(p);
        EXPECT_NEAR(p->sk->pose_t[3 * hips + 1], -c.lower, 1e-5f) << c.act;
        expect_joint(p, c.slot, c.ax, c.ay, c.az, std::to_string(c.act).c_str());
    }
    // A figure missing joints still poses those it has.
    p->jt[PJ_HEAD] = -1;
    p->jt[PJ_THIGH_L] = -1;
    p->act = 0;
    p->phase = PI / 2;
    person_pose(p);
    expect_joint(p, PJ_SHIN_R, -0.55f, 0, 0, "with joints missing");
    person_rig_bind(p);
    EXPECT_GE(p->jt[PJ_HEAD], 0);
}

TEST_F(People, DeveloperRowStandsSixPosesInFrontOfTheHiker) {
    hiker_state.yaw = 0.0f;
    people_scenario_row();
    EXPECT_TRUE(people_frozen);
    static const int acts[6] = {6, 4, 5, 2, 3, 0};
    int i = 0;
    for (Person* p : person_list) {
        if (!p->active) continue;
        ASSERT_LT(i, 6);
        EXPECT_EQ(p->act, acts[i]);
        EXPECT_NEAR(p->x, (float)(2 * i - 5) * 0.75f, 1e-4f);
        EXPECT_NEAR(p->z, -4.0f, 1e-4f);
        EXPECT_NEAR(p->yaw, 2.6f, 1e-4f);
        EXPECT_FALSE(p->thing->active);
        ++i;
    }
    EXPECT_EQ(i, 6);
    // Frozen: posed, not moved, no top-up.
    clock_hour = 15.0f;
    const float x0 = person_list[5]->x;
    for (int k = 0; k < 100; ++k) people_tick(0.1f);
    EXPECT_EQ(person_list[5]->x, x0);
    EXPECT_EQ(person_live, 6);
}

TEST_F(People, WalkingNoiseCountsWalkersNotStalkers) {
    Person* a = stand(1, 45.0f, 0.0f);
    Person* b = stand(1, 0.0f, 100.0f);
    ASSERT_TRUE(a && b);
    a->speed = 1.2f;
    b->speed = 1.2f;
    EXPECT_NEAR(people_walking_near(0, 0), 8.0f, 1e-4f);
    a->stalk = true;
    EXPECT_FLOAT_EQ(people_walking_near(0, 0), 0.0f);
}

TEST_F(People, PromptAndArticles) {
    Person* p = stand(2, 5.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(person_prompt(p->thing), "[" + std::string(binding_text(6)) + "] Speak to " + p->name + ", an angler");
    p->kind = 3;
    EXPECT_EQ(person_prompt(p->thing), "[" + std::string(binding_text(6)) + "] Speak to " + p->name + ", a ranger");
    EXPECT_EQ(person_by_thing(p->thing), p);
    person_despawn(p);
    EXPECT_EQ(person_prompt(p->thing), "");
    struct Case {
        const char* word;
        const char* want;
    } cases[] = {{"elk", "an elk"}, {"Steller's jay", "a Steller's jay"}, {"angler", "an angler"},
                 {"hiker", "a hiker"}, {"", ""}, {"Elk", "a Elk"}, {"umbrella", "an umbrella"}};
    for (const Case& c : cases) EXPECT_EQ(with_article(c.word), c.want) << c.word;
    for (int k = -1; k <= 5; ++k) EXPECT_NE(std::string(person_kind_name(k)), "") << k;
    EXPECT_EQ(std::string(person_kind_name(7)), "hiker");
}

TEST_F(People, BearingWords) {
    struct Case {
        float deg;
        const char* want;
    } cases[] = {{22.9f, "north"},  {23.0f, "north-east"}, {337.9f, "north-west"}, {338.0f, "north"},
                 {0.0f, "north"},   {90.0f, "east"},       {180.0f, "south"},      {270.0f, "west"},
                 {-90.0f, "west"},  {67.9f, "north-east"}, {68.0f, "east"},        {247.0f, "south-west"},
                 {720.0f + 45.0f, "north-east"}};
    for (const Case& c : cases) EXPECT_STREQ(bearing_word(c.deg * PI / 180.0f), c.want) << c.deg;
}

TEST_F(People, SightingsReportTheNearestAnimalFrom80MetresWithItsTrueBearing) {
    EXPECT_EQ(person_wildlife_line(), "");
    raw_animal(0, 0.0f, -79.0f, 0);  // 79 m north: too near
    raw_animal(1, 0.0f, 95.0f, 1);   // a legend
    raw_animal(9, 0.0f, 90.0f, 0);   // the horse
    EXPECT_EQ(person_wildlife_line(), "");
    raw_animal(1, 200.5f, 0.0f, 0);  // due east
    EXPECT_EQ(person_wildlife_line(), "there is an elk about 200 m off, east of here");
    Animal* jay = raw_animal(6, -120.0f, 0.0f, 0);  // a bird, due west and nearer
    EXPECT_EQ(person_wildlife_line(), "there is a Steller's jay about 120 m off, west of here");
    jay->alive = 0;
    Animal* deer = raw_animal(0, 0.0f, 150.0f, 0);  // due south
    EXPECT_EQ(person_wildlife_line(), "there is a mule deer about 150 m off, south of here");
    deer->x = 100.0f;
    deer->z = -100.0f;  // north-east
    EXPECT_EQ(person_wildlife_line(), "there is a mule deer about 141 m off, north-east of here");
    hiker_state.x = 5000.0f;
    EXPECT_EQ(person_wildlife_line(), "") << "nothing within 900 m";
}

TEST_F(People, TalkLinesByWhatTheyDoAndKnow) {
    Person* p = stand(0, 5.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    rng_streams_init();
    // The kind lines come whatever the draw when nothing else applies.
    std::set<std::string> lines;
    fire_state.lit = 1;
    for (int i = 0; i < 200; ++i) lines.insert(person_talk_line(p));
    EXPECT_TRUE(lines.count("\"Saw your fire last night. Good spot you've got.\""));
    EXPECT_TRUE(lines.count("\"Clear as anything. Make the most of it.\""));
    EXPECT_TRUE(lines.count("\"Still morning. Everything's out.\""));
    for (const std::string& l : lines) {
        EXPECT_EQ(l.front(), '"') << l;
        EXPECT_EQ(l.back(), '"') << l;
    }
    // Busy about the camp: the chores line.
    p->act = 4;
    lines.clear();
    for (int i = 0; i < 100; ++i) lines.insert(person_talk_line(p));
    EXPECT_TRUE(lines.count("\"Wood before water, water before dark. That's the whole trick up here.\""));
    // A photographer on a legend says where it waits.
    p->kind = 4;
    p->goal = 2;
    EXPECT_EQ(person_talk_line(p), "\"I'm waiting on " + std::string(legend_name(2)) + ". It's usually " +
                                        legend_where(2) + ", and it comes out after dark. Stay behind me and keep quiet.\"");
    // Watching an ordinary animal.
    p->goal = -1;
    p->act = 2;
    p->subj = animal_new(4, 30.0f, 0.0f, 0, 0.0f, 0, 1.0f, 9);
    ASSERT_NE(p->subj, nullptr);
    EXPECT_EQ(person_talk_line(p), "\"Shhh - a marmot, just there. Don't move.\"");
    // The shot report two times in three.
    p->subj = nullptr;
    p->act = 1;
    p->shot = 1;
    p->shot_h = 6.5f;
    int reports = 0;
    for (int i = 0; i < 300; ++i) reports += person_talk_line(p).rfind("\"Got ", 0) == 0;
    EXPECT_GT(reports, 160);
    EXPECT_LT(reports, 240);
    // News of another photographer's goal.
    p->shot = -1;
    Person* q = stand(4, 9.0f, 0.0f);
    ASSERT_NE(q, nullptr);
    q->goal = 0;
    lines.clear();
    for (int i = 0; i < 200; ++i) lines.insert(person_talk_line(p));
    EXPECT_TRUE(lines.count("\"" + q->name + " went out after " + legend_name(0) +
                            ". Follow if you like, but keep well back.\""));
    // The hiker's line follows the reputation.
    p->kind = 1;
    q->goal = -1;
    struct Case {
        int rep;
        const char* line;
    } cases[] = {{0, "\"Morning.\""}, {40, "\"Morning. Saw you out on the meadow yesterday.\""},
                 {70, "\"You're the one Ada talks about. Good to put a face to it.\""}};
    for (const Case& c : cases) {
        rep = c.rep;
        lines.clear();
        for (int i = 0; i < 100; ++i) lines.insert(person_talk_line(p));
        EXPECT_TRUE(lines.count(c.line)) << c.rep;
    }
}

TEST_F(People, OnlyTheFirstTalkOfADayMayRaiseTheReputation) {
    Person* p = stand(1, 2.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    rep = party_rep = 50;
    person_talk(p->thing);
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0].rfind(p->name + ": \"", 0), 0u) << toast_lines.text[0];
    EXPECT_EQ(p->said, clock_day);
    const int after = rep;
    EXPECT_TRUE(after == 50 || after == 51);
    EXPECT_EQ(party_rep, after);
    for (int i = 0; i < 50; ++i) person_talk(p->thing);
    EXPECT_EQ(rep, after) << "a second talk the same day";
    // Day after day, now and then it rises.
    int raised = 0;
    for (int d = 0; d < 60; ++d) {
        clock_day += 1;
        const int before = rep;
        person_talk(p->thing);
        raised += rep - before;
    }
    EXPECT_GT(raised, 5);
    EXPECT_LT(raised, 30);
    // At 100 it never rises, and a party reputation at 100 stays there.
    rep = 100;
    party_rep = 100;
    for (int d = 0; d < 40; ++d) {
        clock_day += 1;
        person_talk(p->thing);
    }
    EXPECT_EQ(rep, 100);
    EXPECT_EQ(party_rep, 100);
}

// The generated valley with its camp, signs and animals, built the way the game builds it.
struct TavrinPeople : testing::Test {
    static void SetUpTestSuite() {
        maps_register();
        model_kit_dir = "assets/kit";
        if (ply_table.empty()) ply_init();
        map_current = nullptr;
        camp_ring = {};
        testing::internal::CaptureStdout();
        map_switch("tavrin");
        testing::internal::GetCapturedStdout();
        items_init();
    }
    void SetUp() override {
        party_mode = 0;
        for (Player* p : ply_table) p->on = 0;
        people_clear();
        people_frozen = 0;
        weather_state.state = 0;
        survey_state.arc = 0;
        survey_state.rule = 0;
        hiker_state.x = camp_spawn.x;
        hiker_state.z = camp_spawn.z;
        hiker_state.y = terrain_height(camp_spawn.x, camp_spawn.z);
    }
    void TearDown() override { people_clear(); }
};

TEST_F(TavrinPeople, ManyGameHoursOfPeople) {
    ASSERT_NE(map_current, nullptr);
    ASSERT_NE(trail_sign_find(0), nullptr);
    ASSERT_NE(trail_sign_find(2), nullptr);
    clock_day = 4;
    clock_hour = 5.0f;
    // No legend keeps a spot: the valley's own mix of kinds, without photographers drawn to a legend.
    legends_reset();
    const float dt = 0.5f;  // real seconds a step; 30 game seconds
    int kinds[5] = {0, 0, 0, 0, 0}, most = 0, walked = 0, left = 0;
    std::set<int> seen_nid;
    float max_stall = 0.0f;
    for (int step = 0; step < 40 * 120; ++step) {  // 40 game hours
        clock_hour += dt * 60.0f / 3600.0f;
        if (clock_hour >= 24.0f) {
            clock_hour -= 24.0f;
            clock_day += 1;
        }
        const size_t names_before = people_recent_names.size();
        people_tick(dt);
        if (people_recent_names.size() != names_before || people_recent_names.size() == 8) ++left;
        ASSERT_LE(person_live, 10);
        ASSERT_LE(person_list.size(), 10u);
        ASSERT_EQ(people_vendor_names_count(), 0) << step;
        int live = 0;
        for (const Person* p : person_list) {
            if (!p->active) continue;
            ++live;
            if (seen_nid.insert(p->nid).second) kinds[p->kind] += 1;
            ASSERT_TRUE(std::isfinite(p->x) && std::isfinite(p->z)) << step;
            ASSERT_GE(p->y, water_level_at(p->x, p->z) + 0.4f - 0.01f) << p->name << " in the water at step " << step;
            ASSERT_EQ(p->thing->x, p->x);
            ASSERT_TRUE(p->thing->active);
            ASSERT_TRUE(p->actor && p->actor->visible);
            if (p->phase > 0.0f) ++walked;
            max_stall = std::max(max_stall, p->stall_max);
            ASSERT_GE(p->act, 0);
            ASSERT_LE(p->act, 7);
        }
        ASSERT_EQ(live, person_live) << step;
        most = std::max(most, live);
    }
    printf("people: campers %d, hikers %d, anglers %d, rangers %d, photographers %d; at most %d about\n",
           kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], most);
    EXPECT_GE(most, 6);
    EXPECT_GT(kinds[0], 0);
    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(walked, 0);
    EXPECT_GT(left, 0) << "people leave again";
}

TEST_F(TavrinPeople, AnglersStartByTheFarShoreSign) {
    const Thing* sign = trail_sign_find(2);
    ASSERT_NE(sign, nullptr);
    clock_hour = 12.0f;
    for (int i = 0; i < 5; ++i) {
        Person* p = person_spawn(2);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->hx, sign->x);
        EXPECT_LE(std::hypot(p->x - sign->x, p->z - sign->z), 25.01f);
        EXPECT_TRUE(person_spot_ok(p->x, p->z));
    }
}

}  // namespace
