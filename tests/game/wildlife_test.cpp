// Wildlife: the species table, spawning and its draws, the habitat rules, the home ranges of the
// generated "tavrin" with their animals, drift and refill, the fox lure, the senses and the compass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/ranges.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/ortho.h"
#include "runtime/rnd.h"
#include "support/ground.h"
#include "trip_fixture.h"

namespace {

const float PI = 3.14159265358979f;

// The shared generator's next 31-bit values from a state, without touching it.
std::vector<int32_t> draws_from(uint32_t s, int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        out.push_back((int32_t)(s & 0x7FFFFFFFu));
    }
    return out;
}
float unit_of(int32_t v) { return (float)(v % 10000) / 10000.0f; }

std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find(head);
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

// A flat dry map at height 10 with the sea far below, no photograph and no cover image: every gentle
// spot is meadow. Animals load their models from the run folder.
struct FlatLife : TripTest {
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
        hiker_state.x = 0.0f;
        hiker_state.z = 0.0f;
        hiker_state.y = 10.0f;
        clock_day = 25;  // high summer: the season's wariness factor is 1
        clock_hour = 12.0f;
        weather_state.wind = 0.0f;
        weather_state.intensity = 0.0f;
    }
    void TearDown() override {
        delete ground;
        map_current = nullptr;
    }
};

TEST_F(FlatLife, SpeciesTableRows) {
    const char* names[10] = {"mule deer", "elk",   "black bear",   "red fox", "marmot",
                             "snowshoe hare", "Steller's jay", "raven", "golden eagle", "horse"};
    for (int sp = 0; sp < 10; ++sp) EXPECT_STREQ(species_name(sp), names[sp]);
    EXPECT_STREQ(species_name(10), "");
    EXPECT_STREQ(species_table.model_node[0], "deer");
    EXPECT_EQ(species_table.bird[7], 1);
    EXPECT_EQ(species_table.meat_eater[3], 1);
    EXPECT_EQ(species_table.census[9], 0);
    EXPECT_NEAR(species_table.run_speed[0], 7.0f, 1e-4f);
    EXPECT_NEAR(species_tint(0), 0.8392f, 1e-5f);
    EXPECT_FLOAT_EQ(species_tint(6), 1.0f);
    EXPECT_FLOAT_EQ(species_tint(-1), 1.0f);
}

TEST_F(FlatLife, SpawnDrawsInOrderAndTints) {
    const uint32_t seed = 4242;
    rnd_seed(seed);
    const std::vector<int32_t> d = draws_from(seed, 8);
    Animal* a = animal_spawn(0, 5.0f, -7.0f, 0);
    ASSERT_NE(a, nullptr) << "no deer model in assets/kit/animals";
    EXPECT_NEAR(a->yaw, unit_of(d[0]) * 2.0f * PI, 1e-4f);
    EXPECT_EQ(a->variant, d[1] % 12);
    EXPECT_NEAR(a->scale, q16(0.88) + unit_of(d[2]) * q16(0.24), 1e-5f);
    EXPECT_NEAR(a->thirst, unit_of(d[3]) * 50.0f, 1e-4f);
    EXPECT_NEAR(a->hunger, unit_of(d[4]) * 50.0f, 1e-4f);
    EXPECT_NEAR(a->scat_t, 40.0f + unit_of(d[5]) * 180.0f, 1e-3f);
    EXPECT_EQ(a->state, 0);
    EXPECT_NEAR(a->timer, unit_of(d[6]) * 6.0f, 1e-4f);
    EXPECT_EQ(rnd_state & 0x7FFFFFFFu, (uint32_t)d[6]);
    EXPECT_EQ(a->rg, -1);
    EXPECT_EQ(a->lstate, -1);
    EXPECT_EQ(a->alive, 1);
    EXPECT_FLOAT_EQ(a->y, 10.0f);
    EXPECT_FLOAT_EQ(a->home_x, 5.0f);
    EXPECT_FLOAT_EQ(a->tz, -7.0f);
    ASSERT_NE(a->sk, nullptr);
    EXPECT_EQ(a->actor->skin, a->sk);
    EXPECT_FLOAT_EQ(a->actor->scale, a->scale);
    Animal* b = animal_spawn(4, 0.0f, 0.0f, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->nid, a->nid + 1);
    EXPECT_EQ(animal_list.size(), 2u);

    // A variant-6 deer, and what a guest may be sent.
    Animal* v6 = animal_new(0, 1.0f, 1.0f, 0, 0.0f, 6, 1.0f, 77);
    ASSERT_NE(v6, nullptr);
    EXPECT_NEAR(v6->actor->tint[0], 0.8392f * 0.77f, 1e-5f);
    EXPECT_NEAR(v6->actor->tint[1], 0.8392f * 0.75f, 1e-5f);
    EXPECT_NEAR(v6->actor->tint[2], 0.8392f * 0.73f, 1e-5f);
    EXPECT_EQ(v6->nid, 77);
    const size_t before = animal_list.size();
    EXPECT_EQ(animal_new(12, 1.0f, 1.0f, 0, 0.0f, 0, 1.0f, 78), nullptr);
    EXPECT_EQ(animal_new(-1, 1.0f, 1.0f, 0, 0.0f, 0, 1.0f, 79), nullptr);
    EXPECT_EQ(animal_list.size(), before);
    Animal* odd = animal_new(3, 1.0f, 1.0f, 0, 0.0f, 40, 1.0f, 80);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->variant, 0);
    EXPECT_NEAR(odd->actor->tint[0], species_tint(3), 1e-6f);

    // A bird is made flying 10 to 30 m up; the counts skip legends and the dead.
    Animal* jay = animal_spawn(6, 0.0f, 0.0f, 0);
    ASSERT_NE(jay, nullptr) << "no jay model in assets/kit/birds";
    EXPECT_EQ(jay->state, 7);
    EXPECT_GE(jay->fly_h, 10.0f);
    EXPECT_LE(jay->fly_h, 30.0f);
    jay->alive = 0;
    EXPECT_EQ(species_animal_count(0), 2);
    v6->alive = 0;
    EXPECT_EQ(species_animal_count(0), 1);
    odd->legend = 1;
    EXPECT_EQ(species_animal_count(3), 0);
    EXPECT_EQ(animals_total(), 2);
    EXPECT_STREQ(animal_name(odd), "the Silver Fox");
    EXPECT_STREQ(animal_name(b), "marmot");
}

TEST_F(FlatLife, HabitatRules) {
    // Without photograph or cover every gentle spot is meadow and none is forest.
    EXPECT_TRUE(habitat_ok(0, 100.0f, 100.0f));
    EXPECT_FALSE(habitat_ok(1, 100.0f, 100.0f));
    EXPECT_FALSE(habitat_ok(2, 100.0f, 100.0f));  // 110 m above the sea
    EXPECT_FALSE(habitat_ok(3, 100.0f, 100.0f));  // flat and below 80 m
    EXPECT_FALSE(habitat_ok(7, 100.0f, 100.0f));
    struct Case {
        float sea;
        int habitat;
        bool ok;
    } cases[] = {
        {9.5f, 0, false},   // 0.5 m above the water suits nothing
        {9.21f, 2, false},  // 0.79 m
        {9.1f, 2, true},    // shore: 0.9 m above, flat
        {5.9f, 2, false},   // 4.1 m above the water
    };
    for (const Case& c : cases) {
        def.sea = c.sea;
        EXPECT_EQ(habitat_ok(c.habitat, 50.0f, 50.0f), c.ok) << c.sea << " " << c.habitat;
    }
    {
        // High ground counts as rock, and steep ground does whatever its height.
        tvtest::Ground high(4096, 0.0f, 0.0f, [](float, float) { return 85.0f; });
        EXPECT_TRUE(habitat_ok(3, 50.0f, 50.0f));
        tvtest::Ground slope(4096, 0.0f, 0.0f, [](float x, float) { return 10.0f + 2.0f * (x - 50.0f); });
        EXPECT_TRUE(habitat_ok(3, 50.0f, 50.0f));
        EXPECT_FALSE(habitat_ok(0, 50.0f, 50.0f));
    }
    delete ground;
    ground = new tvtest::Ground(4096, 0.0f, 0.0f, [](float, float) { return 10.0f; });
    // The ring search: angle then radius, the spot left for the caller.
    def.sea = -100.0f;
    rnd_seed(99);
    const std::vector<int32_t> d = draws_from(99, 2);
    ASSERT_TRUE(range_ring_spot(0, 10.0f, 20.0f, 30.0f, 50.0f));
    const float a = unit_of(d[0]) * 2.0f * PI, r = 30.0f + unit_of(d[1]) * 20.0f;
    EXPECT_NEAR(spot_x, 10.0f + std::cos(a) * r, 1e-3f);
    EXPECT_NEAR(spot_z, 20.0f + std::sin(a) * r, 1e-3f);
    spot_x = 1234.0f;
    EXPECT_FALSE(range_ring_spot(1, 0.0f, 0.0f, 0.0f, 10.0f));
    EXPECT_FLOAT_EQ(spot_x, 1234.0f);
}

TEST_F(FlatLife, SeasonBlendRampsOverSixDays) {
    // Days 41..50 are month 4 (high summer), 51 the turn's first day.
    struct Case {
        int day;
        float blend;
    } cases[] = {{30, 0.0f}, {45, 0.025f}, {50, 0.15f}, {51, 0.35f}, {60, 0.35f}, {1, 0.15f}, {100, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(ranges_season_blend_on(c.day), c.blend, 2e-4f) << c.day;
}

TEST_F(FlatLife, DriftClampsHomesIntoTheRange) {
    range_list.clear();
    range_list.push_back(new Range{0, 0, 0, 100.0f, 0, 0.0f, 0.0f, 200.0f, 0.0f});
    Animal* a = animal_new(0, 0.0f, 0.0f, 0, 0.0f, 0, 1.0f, 1);
    ASSERT_NE(a, nullptr);
    a->rg = 0;
    a->home_x = 0.0f;
    a->home_z = 30.0f;
    clock_day = 95;  // deep winter: the range sits at its winter centre
    ranges_drift();
    EXPECT_FLOAT_EQ(range_list[0]->x, 200.0f);
    const float d = std::hypot(a->home_x - 200.0f, a->home_z);
    EXPECT_NEAR(d, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a->x, 0.0f);  // it walks back itself
    // Discovery and the radio's hint of found ranges.
    camp_ring.x = 200.0f;
    camp_ring.z = 250.0f;
    EXPECT_EQ(range_hint_text(0), "");
    EXPECT_EQ(radio_wildlife_line(), "marmots are out on the talus in the afternoon sun.");
    ranges_discover(200.0f, 101.0f);
    EXPECT_EQ(range_list[0]->found, 0);
    ranges_discover(200.0f, 99.0f);
    EXPECT_EQ(range_list[0]->found, 1);
    EXPECT_EQ(range_hint_text(0), "mule deer range about 250 m north of camp");
    Val saved = ranges_found_save();
    ASSERT_EQ(json_len(saved), 1);
    range_list[0]->found = 0;
    ranges_found_load(saved);
    EXPECT_EQ(range_list[0]->found, 1);
}

TEST(Compass, Words) {
    EXPECT_STREQ(compass_word(0.0f, -1.0f), "north");
    EXPECT_STREQ(compass_word(1.0f, 0.0f), "east");
    EXPECT_STREQ(compass_word(-1.0f, 0.0f), "west");
    EXPECT_STREQ(compass_word(0.0f, 1.0f), "south");
    auto at = [](float deg) {
        // Inside the whole degree, as the truncation toward zero reads it on either side of north.
        const float a = (deg <= 180.0f ? deg + 0.3f : deg - 360.0f - 0.3f) * PI / 180.0f;
        return compass_word(-std::sin(a), -std::cos(a));
    };
    EXPECT_STREQ(at(21.0f), "north");
    EXPECT_STREQ(at(22.0f), "north-west");
    EXPECT_STREQ(at(336.0f), "north-east");
    EXPECT_STREQ(at(337.0f), "north-east");
    EXPECT_STREQ(at(338.0f), "north");
    EXPECT_STREQ(at(200.0f), "south");
}

// A deer 100 m north of the hiker; remote slot 1 stands in for a hiker whose factors a test sets.
struct Senses : FlatLife {
    Animal* deer = nullptr;
    void SetUp() override {
        FlatLife::SetUp();
        deer = animal_new(0, 0.0f, -100.0f, 0, 0.0f, 0, 1.0f, 1);
        ASSERT_NE(deer, nullptr);
        Player* p = ply_table[1];
        p->on = 1;
        p->y = 10.0f;  // on the ground, as its hiker state gives it
        p->noise = 0.0f;
        p->scent = 0.0f;
        p->still = 0;
        p->hidden = 0;
    }
    float notice_at(int slot, float d) {
        if (slot == 0) {
            hiker_state.z = -100.0f + d;
        } else {
            ply_table[(size_t)slot]->x = 0.0f;
            ply_table[(size_t)slot]->z = -100.0f + d;
        }
        return animal_notice(deer, slot, d);
    }
};

TEST_F(Senses, SightNoiseAndScent) {
    ASSERT_NEAR(animal_wariness_mult(), 1.0f, 1e-6f);
    // Sight alone: reach 1.9 x 34 m, 55 t^2 at half of it.
    EXPECT_GT(notice_at(1, 64.5f), 0.0f);
    EXPECT_EQ(notice_at(1, 64.7f), 0.0f);
    EXPECT_NEAR(notice_at(1, 32.3f), 13.75f, 0.01f);
    clock_hour = 23.0f;
    const float night = notice_at(1, 32.3f);
    EXPECT_NEAR(night, 13.75f * (q16(0.45) + q16(0.3) * moon_light()), 0.01f);
    clock_hour = 12.0f;
    // The eye line runs to the height the hiker's own state gives, not to the ground under it.
    ply_table[1]->y = 8.0f;
    EXPECT_EQ(notice_at(1, 32.3f), 0.0f);
    ply_table[1]->y = 10.0f;
    // Hidden, it is heard only: a sneaking hiker on flat ground within 1.5 x 34 x 0.288 m.
    hiker_state.speed = 1.0f;
    hiker_state.sneaking = 1;
    EXPECT_NEAR(ply_ground_noise(), 0.9f, 1e-4f);
    EXPECT_NEAR(ply_noise_self(), 0.288f, 1e-4f);
    ply_table[1]->hidden = 1;
    ply_table[1]->noise = ply_noise_self();
    EXPECT_GT(notice_at(1, 14.6f), 0.0f);
    EXPECT_EQ(notice_at(1, 14.8f), 0.0f);
    hiker_state.speed = 0.1f;
    ply_table[1]->noise = ply_noise_self();
    EXPECT_NEAR(ply_table[1]->noise, 0.1f, 1e-4f);
    EXPECT_EQ(notice_at(1, 1.0f), 0.0f);
    // Scent needs wind: none at 0.08, some above it when downwind.
    ply_table[1]->noise = 0.0f;
    ply_table[1]->scent = 1.0f;
    weather_state.wind = q16(0.08);
    weather_state.dir = 0.0f;  // the wind blows toward -z, from the hiker to the deer
    EXPECT_EQ(notice_at(1, 20.0f), 0.0f);
    weather_state.wind = 0.5f;
    EXPECT_NEAR(animal_downwind(deer, 1), 1.0f, 1e-5f);
    const float t = 1.0f - 20.0f / (q16(3.2) * 34.0f);
    EXPECT_NEAR(notice_at(1, 20.0f), 30.0f * t * t * std::fmin(1.0f, q16(0.4) + 0.5f), 0.01f);
    weather_state.dir = PI;
    EXPECT_EQ(notice_at(1, 20.0f), 0.0f);
    // The horse and a calm animal notice nothing; after a flight the reach grows by 1.25.
    ply_table[1]->hidden = 0;
    deer->calm = 10.0f;
    EXPECT_EQ(notice_at(1, 5.0f), 0.0f);
    deer->calm = 0.0f;
    deer->spook = 30.0f;
    EXPECT_GT(notice_at(1, 80.0f), 0.0f);
    EXPECT_EQ(notice_at(1, 80.9f), 0.0f);
    deer->sp = 9;
    EXPECT_EQ(notice_at(1, 5.0f), 0.0f);
}

TEST_F(Senses, CalmRatesAndTheHiker) {
    struct Case {
        int sp, still;
        float spook, rate;
    } cases[] = {
        {0, 0, 0.0f, 2.5f}, {1, 0, 0.0f, 2.0f}, {2, 0, 0.0f, 1.6f}, {0, 2, 0.0f, 6.25f},
        {0, 1, 0.0f, 4.0f}, {0, 0, 5.0f, 1.75f}, {2, 2, 5.0f, 2.8f},
    };
    for (const Case& c : cases) {
        deer->sp = c.sp;
        deer->spook = c.spook;
        ply_table[1]->still = c.still;
        EXPECT_NEAR(animal_calm_rate(deer, 1), c.rate, 2e-3f) << c.sp << " " << c.still;
    }
    // The local hiker: sitting, standing still, moving.
    deer->sp = 0;
    deer->spook = 0.0f;
    hiker_state.sitting = 1;
    EXPECT_EQ(ply_still(0), 2);
    EXPECT_NEAR(ply_noise_self(), 0.05f, 1e-4f);
    hiker_state.sitting = 0;
    hiker_state.speed = 0.1f;
    EXPECT_EQ(ply_still(0), 1);
    hiker_state.speed = 5.0f;
    hiker_state.run_blend = 0.9f;
    EXPECT_EQ(ply_still(0), 0);
    EXPECT_NEAR(ply_noise_self(), 2.4f * 0.9f, 1e-3f);
    hiker_state.y = water_level_at(0.0f, 0.0f) + 0.2f;
    EXPECT_NEAR(ply_ground_noise(), 1.7f, 1e-4f);
    // Scent: trout, fish scent and the camp fire near.
    EXPECT_FLOAT_EQ(ply_scent_self(), 1.0f);
    pack_counts[2] = 1;
    pack_counts[9] = 1;
    fire_state.lit = 1;
    camp_ring.has_camp = 1;
    camp_ring.x = hiker_state.x + 3.0f;
    camp_ring.z = hiker_state.z;
    EXPECT_NEAR(ply_scent_self(), 2.8f, 1e-4f);
    pack_counts[2] = pack_counts[9] = 0;
    // In the pitched hide: almost silent when still, and unseen.
    hide_pitched = 1;
    Thing* hide = thing_new(15, "", hiker_state.x + 1.0f, hiker_state.z, 0.0f, 0.0f, 2.0f, 1);
    ASSERT_NE(hide, nullptr);
    hiker_state.speed = 0.0f;
    hiker_state.run_blend = 0.0f;
    EXPECT_NEAR(ply_noise_self(), 0.02f, 1e-4f);
    hiker_state.y = 10.0f;
    hiker_state.z = -90.0f;
    hide->z = hiker_state.z;
    EXPECT_FALSE(animal_can_see(deer, 0));
    hide_pitched = 0;
    EXPECT_TRUE(animal_can_see(deer, 0));
}

TEST_F(FlatLife, SightLineSamples) {
    senses_life.samples = 0;
    EXPECT_TRUE(animal_sight_line(0, 11, 0, 2.9f, 11, 0));
    EXPECT_EQ(senses_life.samples, 0);
    EXPECT_TRUE(animal_sight_line(0, 11, 0, 10.0f, 11, 0));
    EXPECT_EQ(senses_life.samples, 3);
    senses_life.samples = 0;
    EXPECT_TRUE(animal_sight_line(0, 11, 0, 500.0f, 11, 0));
    EXPECT_EQ(senses_life.samples, 39);
    // Through the ground, and past a trunk.
    EXPECT_FALSE(animal_sight_line(0, 11, 0, 20.0f, 9.0f, 0));
    tree_add(8.0f, 0.3f, 0, 0);
    tree_grid_build();
    EXPECT_FALSE(animal_sight_line(0, 11, 0, 20.0f, 11, 0));
    EXPECT_TRUE(animal_sight_line(0, 19, 0, 20.0f, 19, 0));  // above the trunk's 7 m
}

// The generated valley, built the way the game builds it.
struct TavrinLife : testing::Test {
    static std::string log;
    static void SetUpTestSuite() {
        maps_register();
        model_kit_dir = "assets/kit";
        if (ply_table.empty()) ply_init();
        map_current = nullptr;
        camp_ring = {};
        testing::internal::CaptureStdout();
        map_switch("tavrin");
        log = testing::internal::GetCapturedStdout();
    }
};
std::string TavrinLife::log;

TEST_F(TavrinLife, RangesAndAnimalsArePlacedTheSameEveryTime) {
    const std::string ranges = line_of(log, "ranges: "), animals = line_of(log, "animals: ");
    ASSERT_NE(ranges, "") << log;
    ASSERT_NE(animals, "") << log;
    printf("%s\n%s\n", ranges.c_str(), animals.c_str());
    int n = 0, m = 0;
    ASSERT_EQ(sscanf(animals.c_str(), "animals: %d in %d ranges", &n, &m), 2);
    EXPECT_GE(n, 90);
    EXPECT_GE(m, 12);
    EXPECT_EQ(ranges, "ranges: " + std::to_string(m));
    // Spacing of the deer ranges and their distance from the start.
    const MapDef* map = map_current;
    for (size_t i = 0; i < range_list.size(); ++i) {
        const Range* a = range_list[i];
        EXPECT_GE(std::hypot(a->sx - map->start_x, a->sz - map->start_z), range_start_gap(a->sp));
        for (size_t j = i + 1; j < range_list.size(); ++j) {
            const Range* b = range_list[j];
            if (a->sp == b->sp) {
                EXPECT_GE(std::hypot(a->sx - b->sx, a->sz - b->sz), 1.6f * a->r) << i << " " << j;
            }
        }
    }
    // Spots: a species' ranges have their feeding spots on its habitat.
    int water = 0, feed = 0;
    for (const Thing* t : thing_list) {
        if (t->kind == 25) ++water;
        if (t->kind != 26) continue;
        ++feed;
        EXPECT_TRUE(habitat_ok(species_table.habitat[t->id], t->x, t->z));
        EXPECT_EQ(range_list[(size_t)t->n]->sp, t->id);
    }
    EXPECT_GT(water, 0);
    EXPECT_GT(feed, m);
    for (const Animal* a : animal_list) {
        if (a->legend) {
            EXPECT_TRUE(a->sp == 1 || a->sp == 2) << "only the elk and the bear legends spawn with the valley";
            continue;
        }
        if (a->sp == 9) continue;  // the town's horse stands at the rail, in no range
        ASSERT_GE(a->rg, 0);
        EXPECT_EQ(range_list[(size_t)a->rg]->sp, a->sp);
        if (species_table.bird[a->sp]) {
            EXPECT_EQ(a->state, 7) << "a bird starts flying";
        }
    }
    // A second set-up of the valley places the same ranges and animals.
    map_current = nullptr;
    testing::internal::CaptureStdout();
    map_switch("tavrin");
    const std::string again = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line_of(again, "ranges: "), ranges);
    EXPECT_EQ(line_of(again, "animals: "), animals);
}

TEST_F(TavrinLife, RefillKeepsAwayFromHikers) {
    // Empty the first deer range and stand 199 m from where any animal could return.
    int rg = -1;
    for (size_t i = 0; i < range_list.size(); ++i)
        if (range_list[i]->sp == 0) {
            rg = (int)i;
            break;
        }
    ASSERT_GE(rg, 0);
    for (Animal* a : animal_list)
        if (a->rg == rg) a->alive = 0;
    const Range* r = range_list[(size_t)rg];
    // Within 199 m of every point of a 150 m range: its centre.
    hiker_state.x = r->x;
    hiker_state.z = r->z;
    const int before = range_animal_count(rg);
    EXPECT_EQ(before, 0);
    for (int day = 0; day < 5; ++day) ranges_refill();
    EXPECT_EQ(range_animal_count(rg), 0);
    // Far away, one animal a day comes back.
    hiker_state.x = r->x + 3000.0f;
    testing::internal::CaptureStdout();
    ranges_refill();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(range_animal_count(rg), 1);
    EXPECT_NE(out.find(" moved back into their ranges"), std::string::npos) << out;
    ranges_refill();
    EXPECT_EQ(range_animal_count(rg), 2);
}

TEST_F(TavrinLife, FoxLureOnlyAtNight) {
    legend_state.fox = nullptr;
    // The fox legend's spot: a forest point of the valley.
    ASSERT_TRUE(range_ring_spot(1, map_current->start_x, map_current->start_z, 200.0f, 600.0f));
    legend_spots.x[2] = spot_x;
    legend_spots.z[2] = spot_z;
    const float lx = spot_x + 120.0f, lz = spot_z;
    clock_hour = 14.0f;
    legend_fox_lure(lx, lz);
    EXPECT_EQ(legend_state.fox, nullptr);
    clock_hour = 22.0f;
    legend_fox_lure(lx, lz);
    ASSERT_NE(legend_state.fox, nullptr);
    const Animal* f = legend_state.fox;
    EXPECT_EQ(f->sp, 3);
    EXPECT_EQ(f->legend, 1);
    const float d = std::hypot(f->x - lx, f->z - lz);
    EXPECT_GE(d, 15.0f);
    EXPECT_LE(d, 35.0f);
    // Once the fox is out, another lure brings no second one.
    const size_t n = animal_list.size();
    legend_fox_lure(lx, lz);
    EXPECT_EQ(animal_list.size(), n);
}

TEST_F(TavrinLife, SightLinesThroughTheForest) {
    ASSERT_GT(tree_table.count, 0);
    // Somewhere in the planted forest a long line is blocked by a trunk and an open one is not.
    int blocked = 0, lines = 0;
    for (int i = 0; i < 200 && lines < 200; ++i) {
        const int k = (i * 7919) % tree_table.count;
        const float x = tree_table.x[(size_t)k], z = tree_table.z[(size_t)k];
        const float y = terrain_height(x - 20.0f, z) + 1.0f, y2 = terrain_height(x + 20.0f, z) + 1.0f;
        ++lines;
        blocked += !animal_sight_line(x - 20.0f, y, z, x + 20.0f, y2, z);
    }
    EXPECT_GT(blocked, lines / 2);
}

}  // namespace
