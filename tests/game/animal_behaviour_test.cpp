// Animal behaviour driven through the animal step: alert reactions of a deer a hiker walks at on
// "tavrin", the bear's charge by difficulty and its shove, snares, feed and lures, frozen far animals,
// blocked steps; droppings and crushed grass; the track rings and reading them; the procedural pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/camp/animal_sign.h"
#include "game/camp/camp.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/poses.h"
#include "game/life/ranges.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/models/skin.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/ortho.h"
#include "support/ground.h"
#include "tavrin_camp_fixture.h"
#include "trip_fixture.h"

namespace {

const float PI = 3.14159265358979f;

// A flat dry map at height 10, high summer noon, clear and still, the tracks set up.
struct Life : TripTest {
    MapDef def;
    tvtest::Ground* ground = nullptr;
    void SetUp() override {
        TripTest::SetUp();
        ground = new tvtest::Ground(4096, 0.0f, 0.0f, [](float, float) { return 10.0f; });
        def.sea = -100.0f;
        map_current = &def;
        ortho_release();
        cover_image_release();
        tree_index_init();
        if (ply_table.empty()) ply_init();
        model_kit_dir = "assets/kit";
        species_init();
        tracks_init();
        range_list.clear();
        animal_sign = {0, 0, 0};
        behaviour_state = {0, 0, 0.0f, -1};
        wildlife_masks = {0, 0, 0, 0, 0};
        rep = party_rep = 0;
        trip_fed = 0;
        trip_tracks = 0;
        hiker_state.x = hiker_state.z = 0.0f;
        hiker_state.y = 10.0f;
        clock_day = 25;
        clock_hour = 12.0f;
        weather_state.wind = 0.0f;
        weather_state.intensity = 0.0f;
        senses_life = {1000.0f, 1000.0f, 0};
    }
    void TearDown() override {
        delete ground;
        map_current = nullptr;
    }
    Animal* make(int sp, float x, float z) {
        Animal* a = animal_new(sp, x, z, 0, 0.0f, 0, 1.0f, 1);
        EXPECT_NE(a, nullptr) << sp;
        if (a) {
            a->thirst = a->hunger = 0.0f;
            a->scat_t = 1e6f;
        }
        return a;
    }
};

TEST_F(Life, BearChargesByDifficulty) {
    struct Case {
        int diff;
        float inside, outside;  // 0: never
    } cases[] = {{2, 13.9f, 14.1f}, {1, 8.9f, 9.1f}, {0, 5.9f, 6.1f}, {3, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        settings_diff = c.diff;
        for (int k = 0; k < 2; ++k) {
            const float d = k == 0 ? c.inside : c.outside;
            if (d <= 0.0f) continue;
            species_init();
            Animal* b = make(2, 0.0f, -d);
            b->timer = 100.0f;
            animal_update(b, 0.01f, 0.0f);
            EXPECT_EQ(b->state == 6, k == 0 && c.diff != 3) << c.diff << " at " << d;
        }
    }
    // The first charge of the process is toasted once; a bear that ate does not charge.
    EXPECT_EQ(behaviour_state.bear_warned, 1);
    settings_diff = 1;
    species_init();
    Animal* fed = make(2, 0.0f, -3.0f);
    fed->calm = 180.0f;
    animal_update(fed, 0.01f, 0.0f);
    EXPECT_NE(fed->state, 6);
}

// The alert's source among the party: the hiker it notices most over its calming, whether or not the
// nearest; the local hiker is weighed once even when it is the nearest.
TEST_F(Life, AlertComesFromTheHikerNoticedMost) {
    struct Case {
        const char* what;
        float rx, rz, noise;  // the other party member
        int hidden;
        float lx;  // the local hiker, on the line z = 0
        int from_remote;
    } cases[] = {
        {"a loud member nearer than the local hiker", 0.0f, -30.0f, 3.0f, 0, 10.0f, 1},
        {"a hidden, silent member nearer: the local hiker in sight", 0.0f, -30.0f, 0.01f, 1, 10.0f, 0},
        {"the local hiker nearest, a quiet member far behind", 0.0f, 60.0f, 0.01f, 0, 10.0f, 0},
        {"the local hiker nearest, a loud member just behind it", 14.0f, 4.0f, 3.0f, 0, 10.0f, 1},
    };
    for (const Case& c : cases) {
        species_init();
        ply_clear();
        const int slot = ply_add(2);
        ASSERT_GT(slot, 0);
        ply_set_pose(slot, c.rx, 10.0f, c.rz, 0.0f, 1.5f, 0);
        ply_set_senses(slot, c.noise, 1.0f, c.hidden);
        hiker_state.x = c.lx;
        hiker_state.z = 0.0f;
        hiker_state.speed = 0.0f;
        Animal* d = make(0, 0.0f, -50.0f);
        d->timer = 100.0f;
        d->sus_x = d->sus_z = -999.0f;  // set only where the source was noticed
        animal_update(d, 0.05f, 0.05f / 3600.0f);
        EXPECT_EQ(d->sus_x, c.from_remote ? c.rx : c.lx) << c.what;
        EXPECT_EQ(d->sus_z, c.from_remote ? c.rz : 0.0f) << c.what;
    }
    ply_clear();
}

TEST_F(Life, BearReachesAndShovesTheHiker) {
    settings_diff = 1;
    Animal* b = make(2, 0.0f, -2.5f);
    b->state = 6;
    b->timer = 2.0f;
    pack_counts[2] = 3;
    pack_counts[3] = 2;
    needs.energy = 50.0f;
    animal_update(b, 0.01f, 0.0f);
    // 6 m on along the line from the bear (which had just turned a little towards the hiker).
    EXPECT_NEAR(std::hypot(hiker_state.x, hiker_state.z), 6.0f, 1e-3f);
    EXPECT_NEAR(hiker_state.x, 6.0f * (0.0f - b->x) / std::hypot(b->x, b->z), 1e-2f);
    EXPECT_FLOAT_EQ(needs.energy, 35.0f);
    EXPECT_EQ(pack_counts[2], 0);
    EXPECT_EQ(pack_counts[3], 2);
    EXPECT_EQ(b->state, 1);
    EXPECT_NEAR(b->calm, 30.0f, 1e-3f);
    ASSERT_FALSE(toast_texts().empty());
    EXPECT_EQ(toast_texts().back(), "The bear shoved you off and took your fish!");
    needs.energy = 10.0f;
    const float x0 = hiker_state.x;
    bear_shove(hiker_state.x + 1.0f, hiker_state.z);
    EXPECT_FLOAT_EQ(needs.energy, 0.0f);
    EXPECT_NEAR(hiker_state.x, x0 - 6.0f, 1e-3f);
    EXPECT_EQ(toast_texts().back(), "The bear shoved you back and lost interest.");
}

TEST_F(Life, WhatDrawsWhom) {
    // item ids of feed (kind 7) and lures (kind 8) against the species they draw.
    struct Case {
        int kind, id;
        std::vector<int> draws;
    } cases[] = {
        {7, 1, {0, 1, 4, 5, 9}},  // huckleberries
        {7, 20, {9}},             // hay
        {7, 64, {}},              // birdseed
        {7, 2, {2, 3}},           // raw trout
        {8, 9, {2, 3}},           // fish scent
        {8, 8, {0, 1, 4, 5}},     // berry lure
    };
    const int ground[7] = {0, 1, 2, 3, 4, 5, 9};
    for (const Case& c : cases) {
        thing_list.clear();
        Thing* t = thing_new(c.kind, "", 20.0f, 0.0f, 0.0f, 0.0f, 1.5f, c.id);
        for (int sp : ground) {
            species_init();
            Animal* a = make(sp, 20.0f, -60.0f);
            const bool want = std::find(c.draws.begin(), c.draws.end(), sp) != c.draws.end();
            EXPECT_EQ(animal_find_bait(a) == t, want) << c.kind << "/" << c.id << " species " << sp;
        }
    }
    // Beyond 70 m nothing draws.
    thing_list.clear();
    thing_new(7, "", 0.0f, 80.0f, 0.0f, 0.0f, 1.5f, 1);
    Animal* far = make(0, 0.0f, 9.0f);
    EXPECT_EQ(animal_find_bait(far), nullptr);
}

// Through the animals' tick: feed laid between two ticks draws a resting deer in the next (the baits
// the tick looks among are the list's of that tick).
TEST_F(Life, FeedLaidBetweenTicksDrawsInTheNext) {
    thing_list.clear();
    thing_new(5, "", 200.0f, 260.0f, 0.0f, 0.0f, 1.5f, 0);  // a bush, never a bait
    Animal* d = make(0, 200.0f, 200.0f);
    d->state = 0;
    d->timer = 30.0f;
    animals_tick(0.05f, 0.05f / 60.0f);
    EXPECT_EQ(d->state, 0);
    Thing* feed = thing_new(7, "", 200.0f, 230.0f, 0.0f, 0.0f, 1.5f, 1);
    animals_tick(0.05f, 0.05f / 60.0f);
    EXPECT_EQ(d->state, 3);
    EXPECT_EQ(d->target, feed);
}

TEST_F(Life, SnaresHoldBySize) {
    thing_list.clear();
    Thing* snare = thing_new(9, "", 0.0f, -30.0f, 0.0f, 0.0f, 1.5f, 0);
    auto drawn = [&](int sp) {
        int n = 0;
        for (int i = 0; i < 40; ++i) {
            species_init();
            Animal* a = make(sp, 0.0f, -60.0f);
            n += animal_find_bait(a) == snare;
        }
        return n;
    };
    EXPECT_GT(drawn(4), 5);  // a marmot, about half the searches
    EXPECT_LT(drawn(4), 35);
    EXPECT_EQ(drawn(0), 0);  // a deer needs the padded snare
    EXPECT_EQ(drawn(1), 0);
    gear_tiers[7] = 2;
    EXPECT_GT(drawn(0), 5);
    EXPECT_EQ(drawn(1), 0);  // an elk never
    EXPECT_EQ(drawn(2), 0);
    // A hare walks in, is held, found by the snare and let go.
    species_init();
    Animal* h = make(5, 0.0f, -31.0f);
    h->state = 3;
    h->target = snare;
    animal_update(h, 0.05f, 0.0f);
    EXPECT_EQ(h->state, 5);
    EXPECT_EQ(snare->id, 6);
    EXPECT_FLOAT_EQ(h->x, snare->x);
    EXPECT_EQ(snare_animal(snare), h);
    animal_update(h, 0.05f, 0.0f);
    EXPECT_EQ(h->state, 5);
    animal_release(h);
    EXPECT_EQ(h->state, 2);
    EXPECT_FLOAT_EQ(h->timer, 4.0f);
    EXPECT_EQ(h->target, nullptr);
    EXPECT_EQ(snare_animal(snare), nullptr);
}

TEST_F(Life, FeedIsEatenAndThanked) {
    thing_list.clear();
    Thing* feed = thing_new(7, "", 0.0f, -30.0f, 0.0f, 0.0f, 1.5f, 1);
    Animal* d = make(0, 0.0f, -30.5f);
    d->state = 3;
    d->target = feed;
    animal_update(d, 0.05f, 0.0f);
    EXPECT_EQ(d->state, 4);
    EXPECT_FLOAT_EQ(d->timer, 14.0f);
    for (int i = 0; i < 15 && d->state == 4; ++i) animal_update(d, 1.0f, 0.0f);
    EXPECT_EQ(d->state, 1);
    EXPECT_EQ(feed->active, 0);
    EXPECT_FLOAT_EQ(d->calm, 180.0f);
    EXPECT_EQ(d->fed, 1);
    EXPECT_EQ(wildlife_masks.fed_mask, 1);
    EXPECT_EQ(trip_fed, 1);
    EXPECT_EQ(rep, 1);
    EXPECT_EQ(party_rep, 1);
    EXPECT_EQ(toast_texts().back(), "The mule deer ate what you left and settled.");
    // A guest's feed gives the host nothing.
    Thing* theirs = thing_new(7, "", 0.0f, -30.0f, 0.0f, 0.0f, 1.5f, 1);
    theirs->owner = 7;
    Animal* e = make(1, 0.0f, -30.5f);
    e->state = 3;
    e->target = theirs;
    for (int i = 0; i < 20 && e->state != 1; ++i) animal_update(e, 1.0f, 0.0f);
    EXPECT_EQ(theirs->active, 0);
    EXPECT_EQ(rep, 1);
    EXPECT_EQ(wildlife_masks.fed_mask, 1);
}

TEST_F(Life, FarAnimalsFreezeAndBlockedStepsTurn) {
    Animal* far = make(0, 0.0f, -1000.0f);
    far->state = 1;
    far->tx = 50.0f;
    far->tz = -1000.0f;
    far->timer = 5.0f;
    const float x = far->x, yaw = far->yaw;
    for (int i = 0; i < 60; ++i) animals_tick(0.05f, 0.05f / 60.0f);
    EXPECT_EQ(far->state, 1);
    EXPECT_FLOAT_EQ(far->x, x);
    EXPECT_FLOAT_EQ(far->yaw, yaw);
    EXPECT_FLOAT_EQ(far->timer, 5.0f);
    // Water up to 0.5 m under the ground: too wet to step on.
    Animal* a = make(0, 100.0f, 0.0f);
    a->yaw = -PI / 2.0f;
    a->speed = 2.0f;
    a->timer = 3.0f;
    def.sea = 9.5f;
    EXPECT_FALSE(animal_step(a, 0.1f));
    EXPECT_NEAR(a->yaw, -PI / 2.0f + 75.0f * PI / 180.0f, 1e-5f);
    EXPECT_FLOAT_EQ(a->timer, 0.0f);
    EXPECT_FLOAT_EQ(a->x, 100.0f);
    // An open step lays a hoof track every 2.8 m.
    def.sea = -100.0f;
    a->yaw = PI / 2.0f;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(animal_step(a, 0.1f));
    ASSERT_NE(track_rings[1].layer, nullptr);
    EXPECT_EQ(track_rings[1].layer->count, 1);
}

TEST_F(Life, WatchMovesOffAndFleeAtTheirAlerts) {
    Animal* d = make(0, 0.0f, -200.0f);  // nobody near: the notice is 0
    d->state = 1;
    d->timer = 10.0f;
    d->tx = 0.0f;
    d->tz = -260.0f;
    struct Case {
        float alert, seen;
        int state;
    } cases[] = {{30.0f, 0.0f, 12}, {30.0f, 40.0f, 1}, {70.0f, 0.0f, 13}, {70.0f, 80.0f, 1}, {97.0f, 99.0f, 2}};
    for (const Case& c : cases) {
        d->state = 1;
        d->timer = 10.0f;
        d->alert = c.alert;
        d->seen = c.seen;
        animal_update(d, 0.01f, 0.0f);
        EXPECT_EQ(d->state, c.state) << c.alert << " over " << c.seen;
    }
    // The flight: alert back to 70, 3 to 6 s at the run speed, then a wander from where it stands.
    EXPECT_FLOAT_EQ(d->alert, 70.0f);
    EXPECT_GE(d->timer, 3.0f - 0.02f);
    EXPECT_LE(d->timer, 6.0f);
    EXPECT_GE(d->spook, 120.0f);
    EXPECT_FLOAT_EQ(d->speed, species_table.run_speed[0]);
    d->seen = 100.0f;
    float t = 0.0f;
    while (d->state == 2 && t < 10.0f) {
        animal_update(d, 0.05f, 0.0f);
        t += 0.05f;
    }
    EXPECT_EQ(d->state, 1);
    EXPECT_GE(t, 2.9f);
    EXPECT_LE(t, 6.1f);
    EXPECT_FLOAT_EQ(d->home_x, d->x);
}

TEST_F(Life, NeedsSendToTheRangeSpots) {
    range_list.push_back(new Range{0, 0.0f, -100.0f, 150.0f, 0, 0.0f, -100.0f, 0.0f, -100.0f});
    Thing* water = thing_new(25, "", 30.0f, -100.0f, 0.0f, 0.0f, 0.0f, 0);
    water->n = 0;
    Thing* feed = thing_new(26, "", -30.0f, -100.0f, 0.0f, 0.0f, 0.0f, 0);
    feed->n = 0;
    Animal* d = make(0, 0.0f, -100.0f);
    d->rg = 0;
    d->thirst = 70.0f;
    d->hunger = 20.0f;
    animal_update(d, 0.01f, 0.0f);
    EXPECT_EQ(d->state, 9);
    EXPECT_EQ(d->spot, water);
    for (int i = 0; i < 2000 && d->state == 9; ++i) animal_update(d, 0.05f, 0.0f);
    EXPECT_EQ(d->state, 11);
    for (int i = 0; i < 2000 && d->state == 11; ++i) animal_update(d, 0.05f, 0.01f);
    EXPECT_EQ(d->state, 1);
    EXPECT_LT(d->thirst, 60.0f);
    // Hungry: the feeding spot, or a berry bush within 30 m of it for a deer.
    d->state = 0;
    d->hunger = 80.0f;
    d->thirst = 10.0f;
    Thing* bush = thing_new(5, "", -40.0f, -110.0f, 0.0f, 0.0f, 1.5f, 1000);
    animal_update(d, 0.01f, 0.0f);
    EXPECT_EQ(d->state, 10);
    EXPECT_EQ(d->spot, bush);
    // A spot that is gone sends it to rest.
    thing_hide(bush);
    animal_update(d, 0.01f, 0.0f);
    EXPECT_EQ(d->state, 0);
    EXPECT_FLOAT_EQ(d->timer, 2.0f);
}

TEST_F(Life, DroppingsAndCrushedGrass) {
    struct Age {
        float left, now;
        const char* text;
        float fresh;
    } ages[] = {
        {23.0f, 1.0f, "An hour or two old", 0.6667f}, {8.0f, 12.0f, "An hour or two old", 0.3333f},
        {8.0f, 12.1f, "Old and dry", 0.3167f},        {8.0f, 9.0f, "Still warm", 0.8333f},
    };
    for (const Age& a : ages) {
        clock_hour = a.left;
        Thing* t = scat_place(0.0f, -5.0f, 0.0f, 0, 1.0f, 0);
        ASSERT_NE(t, nullptr);
        clock_hour = a.now;
        EXPECT_STREQ(animal_sign_age_text(sign_age_hours(t)), a.text) << a.left << " read at " << a.now;
        EXPECT_NEAR(animal_sign_age(t), a.fresh, 1e-3f);
    }
    clock_hour = 9.0f;
    Thing* deer = scat_place(1.0f, -5.0f, 0.0f, 0, 1.0f, 0);
    clock_hour = 9.5f;
    const int tracks0 = trip_tracks;
    animal_sign_read(deer);
    EXPECT_EQ(toast_texts().back(),
              "mule deer droppings. Still warm, grass and willow - it has been at the creek. It went north.");
    EXPECT_EQ(animal_sign.read, 1);
    EXPECT_EQ(trip_tracks, tracks0 + 1);
    EXPECT_EQ(sign_heading_set, 1);
    EXPECT_EQ(species_sign_bits, 1);
    Thing* raven = scat_place(2.0f, -5.0f, PI / 2.0f, 7, 1.0f, 7);
    animal_sign_read(raven);
    EXPECT_NE(toast_texts().back().find("little enough to tell. It went west."), std::string::npos);
    // Sizes, and the host's numbers a guest may not trust.
    Animal* marmot = make(4, 0.0f, 0.0f);
    marmot->scale = 0.5f;
    Animal* elk = make(1, 3.0f, 0.0f);
    elk->scale = 1.2f;
    const size_t before = thing_list.size();
    animal_drop_scat(marmot, 4);
    animal_drop_scat(elk, 1);
    ASSERT_EQ(thing_list.size(), before + 2);
    Thing* ms = thing_list[before];
    Thing* es = thing_list[before + 1];
    ASSERT_NE(ms->actor, nullptr) << "no scat model in the camp kit";
    EXPECT_NEAR(ms->actor->scale, 0.4f, 1e-4f);
    EXPECT_NEAR(es->actor->scale, 0.84f, 1e-3f);
    EXPECT_LE(std::fabs(ms->x - marmot->x), 1.0f);
    EXPECT_EQ(ms->n, 4);
    EXPECT_EQ(scat_place(0.0f, 0.0f, 0.0f, 12, 1.0f, 0), nullptr);
    EXPECT_EQ(crushed_grass_place(0.0f, 0.0f, 0.0f, -1), nullptr);
    // At most 120 counted: the 121st hides the active one left earliest in the day.
    const int counted = animal_sign.scat;
    clock_hour = 3.0f;
    Thing* early = scat_place(5.0f, 5.0f, 0.0f, 0, 1.0f, 0);
    clock_hour = 10.0f;
    for (int i = counted + 1; i < 120; ++i) scat_place(5.0f, 5.0f, 0.0f, 0, 1.0f, 0);
    EXPECT_EQ(animal_sign.scat, 120);
    animal_drop_scat(elk, 1);
    EXPECT_EQ(animal_sign.scat, 120);
    EXPECT_EQ(early->active, 0);
    // Crushed grass: 24 in a run, the 25th not made.
    for (int i = 0; i < 24; ++i) EXPECT_NE(crushed_grass_place((float)i, 0.0f, 0.0f, 0), nullptr) << i;
    EXPECT_EQ(crushed_grass_place(30.0f, 0.0f, 0.0f, 0), nullptr);
    Thing* bed = nullptr;
    for (Thing* t : thing_list)
        if (t->kind == 28) bed = t;
    ASSERT_NE(bed, nullptr);
    crushed_grass_read(bed);
    EXPECT_EQ(toast_texts().back(), "A mule deer lay here. It went north.");
}

TEST_F(Life, TrackRingsAndReading) {
    ASSERT_NE(track_rings[1].layer, nullptr) << "no track_hoof in the town kit";
    ASSERT_NE(track_rings[2].layer, nullptr);
    ASSERT_NE(track_rings[3].layer, nullptr);
    Layer* hoof = track_rings[1].layer;
    for (int i = 0; i < 400; ++i) track_lay(1, 100.0f + (float)i, 0.0f, 0.0f, 0, 0);
    EXPECT_EQ(hoof->count, 400);
    EXPECT_FLOAT_EQ(hoof->inst[0], 100.0f);
    track_lay(1, 5.0f, 5.0f, 0.0f, 1, 1);
    EXPECT_EQ(hoof->count, 400);
    EXPECT_FLOAT_EQ(hoof->inst[0], 5.0f);
    EXPECT_NEAR(hoof->inst[3], 1.3f * 1.3f, 1e-3f);  // a legend elk
    EXPECT_NEAR(hoof->inst[1], 10.03f, 1e-3f);
    EXPECT_EQ(hoof->view_gen, -1);
    // Refused: kinds outside 1..3 and species a guest may be sent wrongly.
    track_lay(0, 0.0f, 0.0f, 0.0f, 0, 0);
    track_lay(2, 0.0f, 0.0f, 0.0f, 12, 0);
    EXPECT_EQ(track_rings[2].layer->count, 0);
    EXPECT_NEAR(track_size(4, 0), 0.45f, 1e-4f);
    EXPECT_NEAR(track_size(3, 0), 0.6f, 1e-4f);
    EXPECT_NEAR(track_size(2, 0), 0.9f, 1e-4f);
    // Reading: the only track near the hiker, laid at 23:00.
    tracks_init();
    track_lay_at(2, 0.0f, -2.1f, 0.0f, 3, 0, 23.0f);
    EXPECT_FALSE(track_nearest());
    hiker_state.z = -0.2f;
    ASSERT_TRUE(track_nearest());
    struct Read {
        float now;
        int guide, compass;
        const char* text;
    } reads[] = {
        {0.5f, 0, 0, "Recent animal tracks."},
        {23.5f, 1, 0, "Fresh red fox tracks."},
        {1.5f, 1, 1, "Recent red fox tracks, heading north."},
        {2.0f, 1, 0, "Old red fox tracks."},
    };
    for (const Read& r : reads) {
        clock_hour = r.now;
        gear_tiers[15] = r.guide;
        gear_tiers[0] = r.compass;
        track_read();
        EXPECT_EQ(toast_texts().back(), r.text);
    }
    EXPECT_EQ(trip_tracks, 4);
    EXPECT_EQ(sign_heading_set, 1);
    EXPECT_STREQ(track_age_word(0.5f), "Fresh");
    EXPECT_STREQ(track_age_word(2.5f), "Recent");
    // A legend elk's track by the field guide.
    tracks_init();
    track_lay_at(1, 0.0f, 0.0f, PI / 2.0f, 1, 1, 12.0f);
    clock_hour = 12.0f;
    gear_tiers[15] = 1;
    gear_tiers[0] = 1;
    ASSERT_TRUE(track_nearest());
    track_read();
    EXPECT_EQ(toast_texts().back(), "Fresh huge elk tracks, heading west.");
}

TEST_F(Life, StandingLegsStayStraightAndWalkingLegsSwing) {
    Animal* d = make(0, 0.0f, -50.0f);
    ASSERT_NE(d->sk, nullptr);
    pose_bones_init();
    const int* map = pose_joint_map(0, d->sk);
    ASSERT_NE(map, nullptr);
    for (const char* bone : {"hips", "spine", "chest", "neck", "head", "tail", "leg_fl_u", "leg_br_f"})
        EXPECT_GE(pose_joint(bone), 0) << bone;
    EXPECT_EQ(pose_joint("wing_l"), -1);
    EXPECT_EQ(pose_joint("nose"), -1);
    auto q = [&](const char* bone, int k) { return d->sk->pose_r[4 * pose_joint(bone) + k]; };
    d->speed = 0.0f;
    d->phase = 1.0f;
    d->state = 0;
    animal_pose(d);
    for (const char* bone : {"leg_fl_u", "leg_fl_l", "leg_fl_f", "leg_bl_u", "leg_br_l"}) {
        EXPECT_NEAR(q(bone, 0), 0.0f, 1e-6f) << bone;
        EXPECT_NEAR(q(bone, 3), 1.0f, 1e-6f) << bone;
    }
    EXPECT_LT(q("neck", 0), -0.1f);  // resting: the head down
    EXPECT_NEAR(d->sk->pose_t[3 * pose_joint("hips") + 1], 0.0f, 1e-6f);
    d->speed = 1.1f;
    d->state = 1;
    animal_pose(d);
    EXPECT_GT(std::fabs(q("leg_fl_u", 0)), 0.05f);
    EXPECT_LT(d->sk->pose_t[3 * pose_joint("hips") + 1], 0.0f);
    // Watching raises the head.
    d->speed = 0.0f;
    d->state = 12;
    animal_pose(d);
    EXPECT_GT(q("neck", 0), 0.1f);
}

// The animal step only marks the animals near a hiker for posing; a drawn frame poses them at their
// state then. Steps without a drawn frame pose nothing, a far animal keeps its last pose, and one that
// came near shows its current pose at the next drawn frame.
TEST_F(Life, AnimalsArePosedByTheDrawnFrameOnly) {
    pose_bones_init();
    Animal* near = make(0, 0.0f, -50.0f);
    Animal* far = make(0, 0.0f, -400.0f);
    ASSERT_NE(near->sk, nullptr);
    ASSERT_NE(far->sk, nullptr);
    auto bones = [](const Animal* a) {
        const Skin* s = a->sk;
        return std::vector<float>(s->bones[0].m, s->bones[0].m + 16 * s->n_joints);
    };
    auto step = [](int n) {
        for (int i = 0; i < n; ++i) animals_tick(0.05f, 0.05f / 60.0f);
    };
    const std::vector<float> rest = bones(near);
    ASSERT_EQ(bones(far), rest);
    step(40);
    EXPECT_EQ(near->pose_due, 1);
    EXPECT_EQ(far->pose_due, 0);
    EXPECT_EQ(bones(near), rest) << "posed without a drawn frame";

    animals_pose_drawn();
    EXPECT_EQ(near->pose_due, 0);
    const std::vector<float> shown = bones(near);
    EXPECT_NE(shown, rest);
    animal_pose(near);
    EXPECT_EQ(bones(near), shown) << "the drawn pose is the pose of its state then";
    EXPECT_EQ(bones(far), rest) << "far: never posed";

    // The hiker walks over to the far one: the near one falls 330 m behind and keeps its pose.
    hiker_state.z = -380.0f;
    step(40);
    far->state = 12;  // it watches the hiker
    far->speed = 0.0f;
    animals_pose_drawn();
    const std::vector<float> came_near = bones(far);
    EXPECT_NE(came_near, rest);
    animal_pose(far);
    EXPECT_EQ(bones(far), came_near);
    EXPECT_EQ(bones(near), shown);

    // A second drawn frame without a step poses nothing again.
    far->state = 0;
    animals_pose_drawn();
    EXPECT_EQ(bones(far), came_near);
}

// The real valley, put back as the flat test world for the suites after it.
struct LifeTavrin : testing::Test {
    void SetUp() override { tavrintest::valley_save(); }
    void TearDown() override { tavrintest::camp_leave(); }
};

// A hiker walks at a resting deer.
TEST_F(LifeTavrin, DeerWatchesMovesOffAndFlees) {
    maps_register();
    model_kit_dir = "assets/kit";
    if (ply_table.empty()) ply_init();
    map_current = nullptr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(map_switch("tavrin"), 1);
    testing::internal::GetCapturedStdout();
    settings_diff = 1;
    screen_id = 1;
    clock_day = 25;
    clock_hour = 12.0f;
    weather_state.wind = 0.0f;
    weather_state.intensity = 0.0f;
    // A deer with a clear view 70 m along open ground.
    Animal* deer = nullptr;
    float sx = 0, sz = 0;
    for (Animal* a : animal_list) {
        if (a->sp != 0) continue;
        for (int k = 0; k < 16 && !deer; ++k) {
            const float ang = 2.0f * PI * (float)k / 16.0f;
            sx = a->x + std::cos(ang) * 70.0f;
            sz = a->z + std::sin(ang) * 70.0f;
            bool clear = true;
            for (int s = 0; s <= 14 && clear; ++s) {
                const float px = a->x + (sx - a->x) * (float)s / 14.0f, pz = a->z + (sz - a->z) * (float)s / 14.0f;
                clear = dry_ground(px, pz) &&
                        animal_sight_line(a->x, a->y + 0.9f, a->z, px, terrain_height(px, pz) + 0.9f, pz);
            }
            if (clear) deer = a;
        }
        if (deer) break;
    }
    ASSERT_NE(deer, nullptr);
    for (Animal* a : animal_list)
        if (a != deer) a->alive = 0;
    deer->state = 0;
    deer->timer = 1000.0f;
    deer->thirst = deer->hunger = 0.0f;
    deer->alert = deer->seen = 0.0f;
    hiker_place(sx, sz, std::atan2(sx - deer->x, sz - deer->z));
    struct Step {
        int state;
        float alert, speed;
    };
    std::vector<Step> changes;
    int last = deer->state;
    const float dt = 1.0f / 60.0f;
    float flee_t = 0.0f;
    int flights = 0;
    for (int i = 0; i < 60 * 120 && changes.size() < 8; ++i) {
        // The hiker walks at the deer until it bolts, then stands.
        const bool fled = std::any_of(changes.begin(), changes.end(), [](const Step& s) { return s.state == 2; });
        const float dx = deer->x - hiker_state.x, dz = deer->z - hiker_state.z, d = std::hypot(dx, dz);
        if (!fled && d > 3.0f) {
            hiker_state.speed = 1.4f;
            hiker_state.x += dx / d * 1.4f * dt;
            hiker_state.z += dz / d * 1.4f * dt;
            hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
        } else {
            hiker_state.speed = 0.0f;
        }
        const float seen_before = deer->seen;
        animals_tick(dt, dt * 60.0f / 3600.0f);
        if (deer->state == 2 && flights == 1) flee_t += dt;
        // No new watch or move-off until the alert climbs past the decaying peak.
        if (deer->state != last && (deer->state == 12 || deer->state == 13)) {
            EXPECT_GT(deer->alert, seen_before) << "into state " << deer->state;
        }
        if (deer->state != last) {
            if (deer->state == 2) ++flights;
            changes.push_back({deer->state, deer->alert, deer->speed});
            last = deer->state;
        }
    }
    std::string seq;
    for (const Step& s : changes) seq += std::to_string(s.state) + "@" + std::to_string((int)s.alert) + " ";
    ASSERT_GE(changes.size(), 3u) << seq;
    auto first = [&](int st) -> const Step* {
        for (const Step& s : changes)
            if (s.state == st) return &s;
        return nullptr;
    };
    const Step* watch = first(12);
    const Step* off = first(13);
    const Step* flee = first(2);
    ASSERT_NE(watch, nullptr) << seq;
    ASSERT_NE(off, nullptr) << seq;
    ASSERT_NE(flee, nullptr) << seq;
    EXPECT_GT(watch->alert, 25.0f);
    EXPECT_GT(off->alert, 60.0f);
    EXPECT_LT(watch - &changes[0], flee - &changes[0]);
    EXPECT_NEAR(off->speed, q16(0.8) * species_table.walk_speed[0], 1e-3f);
    EXPECT_FLOAT_EQ(flee->alert, 70.0f);
    EXPECT_NEAR(flee->speed, 7.0f, 1e-3f);
    EXPECT_GE(flee_t, 2.9f);
    EXPECT_LE(flee_t, 6.1f);
    EXPECT_NE(wildlife_masks.seen & 1, 0);
}

}  // namespace
