// The house: the photo wall's store into the home folder, the yard's shop, spots, Things and flames,
// the upgrades and the bed, on a flat dry ground with a home folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/camp/campfire.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "render3d/models/actor.h"
#include "render3d/scene/ibl.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "tests/game/tavrin_camp_fixture.h"
#include "tests/game/trip_fixture.h"
#include "tests/support/ground.h"
#include "tests/support/tmpdir.h"

namespace {

const float PI_F = 3.14159265358979f;

std::string read(const std::string& path) {
    std::string s;
    file_read_all(path, &s);
    return s;
}

// A home folder of its own, a writable empty home and a trip at day 5.
struct HomeDir : TripTest {
    tvtest::TmpDir dir{"tv-house"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    void SetUp() override {
        TripTest::SetUp();
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        home_reset();
        wall_textures = WallTextures{};
        clock_day = 5;
    }
    // A camera file in the photos folder.
    std::string photo(const std::string& name, const std::string& bytes) const {
        const std::string p = photos_dir() + "/" + name;
        EXPECT_TRUE(file_write_atomic(p, bytes));
        return p;
    }
};

// The flat ground 5 m above a sea far below, the yard's tables made, a house at the origin facing +z.
struct Yard : HomeDir {
    MapDef def;
    MapDef* before = nullptr;
    float* field = nullptr;
    std::unique_ptr<tvtest::Ground> ground;
    void SetUp() override {
        HomeDir::SetUp();
        before = map_current;
        field = height_field;
        def.sea = -100.0f;
        map_current = &def;
        ground = std::make_unique<tvtest::Ground>(200, 0.0f, 0.0f, [](float, float) { return 5.0f; });
        yard_forget();
        yard_flame_clock = 0.0f;
        own_bed_night = 0;
        hiker_state.x = 0.0f;
        hiker_state.z = 0.0f;
        house_place(0.0f, 0.0f, PI_F);
    }
    void TearDown() override {
        yard_forget();
        thing_list.clear();
        ground.reset();
        map_current = before;
        height_field = field;
    }
    static Thing* yard_thing(int id) {
        for (Thing* t : thing_list)
            if ((t->kind == 18 || t->kind == 33) && t->id == id) return t;
        return nullptr;
    }
    static int yard_things() {
        int n = 0;
        for (const Thing* t : thing_list) n += (t->kind == 18 || t->kind == 33) && t->id >= 1000 && t->id <= 1008;
        return n;
    }
    // The flame burning on a Thing, null when none.
    static Actor* flame_of(const Thing* t) {
        for (size_t i = 0; i < yard_flames.things.size(); ++i)
            if (yard_flames.things[i] == t) return yard_flames.actors[i];
        return nullptr;
    }
    // Owned and placed on the spot.
    static void stand(int item, int spot) {
        home_state.owned[item] += 1;
        ASSERT_EQ(yard_place(spot, item), 1) << item << " on " << spot;
    }
};

}  // namespace

TEST_F(HomeDir, TheWallKeepsTheBestFrameOfEachSpecies) {
    const std::string fox = photo("fox.png", "fox-81");
    ASSERT_EQ(wall_photo_store(3, 81, fox), 1);
    EXPECT_EQ(read(wall_photo_path(3)), "fox-81");
    EXPECT_EQ(wall_photo_path(3), user_data_dir() + "/home/wall/sp3.png");
    EXPECT_FALSE(file_exists(wall_dir() + "/sp3.new.png")) << "the working copy is gone";
    EXPECT_EQ(home_state.wall_score[3], 81);
    EXPECT_EQ(home_state.wall_day[3], 5);
    Val saved = json_parse(read(home_path()));
    EXPECT_EQ(json_write(json_object_get(saved, "wall")), "[{\"sp\":3,\"grade\":81,\"day\":5}]");
    EXPECT_EQ(wall_count(), 1);

    // Refusals leave the picture, the score and the day as they were.
    clock_day = 9;
    const std::string other = photo("other.png", "other");
    struct Case {
        int slot, score;
        std::string path;
        const char* why;
    } cases[] = {
        {3, 81, other, "an equal score keeps the old picture"},
        {3, 60, other, "a lower score"},
        {4, 0, other, "score 0"},
        {4, -5, other, "a negative score"},
        {4, 50, "", "an empty path"},
        {10, 50, other, "slot 10"},
        {-1, 50, other, "slot -1"},
        {4, 50, photos_dir() + "/missing.png", "no such file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wall_photo_store(c.slot, c.score, c.path), 0) << c.why;
        EXPECT_EQ(read(wall_photo_path(3)), "fox-81") << c.why;
        EXPECT_EQ(home_state.wall_score[3], 81) << c.why;
        EXPECT_EQ(home_state.wall_day[3], 5) << c.why;
        EXPECT_EQ(home_state.wall_score[4], 0) << c.why;
    }
    EXPECT_FALSE(file_exists(wall_photo_path(4)));

    // A better one replaces it, a texture loaded before is asked for again.
    wall_textures.tex.assign(WALL_SLOTS, 0);
    wall_textures.tex[3] = 7;
    const std::string better = photo("fox2.png", "fox-90");
    EXPECT_EQ(wall_photo_store(3, 90, better), 1);
    EXPECT_EQ(read(wall_photo_path(3)), "fox-90");
    EXPECT_EQ(wall_textures.tex[3], 0);
    EXPECT_EQ(wall_textures.replaced[3], 7) << "released when the new picture loads";
    EXPECT_EQ(home_state.wall_day[3], 9);

    // One photo of two species: a copy in each slot.
    const std::string pair = photo("pair.png", "two");
    EXPECT_EQ(wall_photo_store(0, 70, pair), 1);
    EXPECT_EQ(wall_photo_store(1, 70, pair), 1);
    EXPECT_EQ(read(wall_photo_path(0)), "two");
    EXPECT_EQ(read(wall_photo_path(1)), "two");
    EXPECT_EQ(wall_count(), 3);
}

TEST_F(HomeDir, TheWallReplacesAnEmptyFolderButNeverCopiesIntoAReadOnlyOrUnsavedHome) {
    // Empty folders where the working copy and the picture go are cleared first.
    ASSERT_TRUE(mkdir_p(wall_dir() + "/sp2.new.png"));
    ASSERT_TRUE(mkdir_p(wall_dir() + "/sp2.png"));
    EXPECT_EQ(wall_photo_store(2, 40, photo("a.png", "a")), 1);
    EXPECT_EQ(read(wall_photo_path(2)), "a");

    home_state.read_only = 1;
    EXPECT_EQ(wall_photo_store(5, 99, photo("b.png", "b")), 0);
    EXPECT_FALSE(file_exists(wall_photo_path(5)));
    EXPECT_EQ(home_state.wall_score[5], 0);
    home_state.read_only = 0;

    // home.json cannot be written: the store is not reported as hung.
    file_delete(home_path());
    ASSERT_TRUE(mkdir_p(home_path()));
    EXPECT_EQ(wall_photo_store(6, 70, photo("c.png", "c")), 0);
}

TEST(HouseGrades, TrophyWordsAndColours) {
    struct Case {
        int grade;
        const char* word;
        int colour;
    } cases[] = {{2, "gold", 12}, {1, "silver", 4}, {0, "bronze", 3}, {7, "bronze", 3}, {-1, "bronze", 3}};
    for (const Case& c : cases) {
        EXPECT_STREQ(trophy_grade_word(c.grade), c.word);
        EXPECT_EQ(trophy_grade_colour(c.grade), c.colour);
    }
}

TEST_F(Yard, SpotsFanOutInFrontOfTheDoorOnDryGentleGround) {
    ASSERT_EQ(yard_spots.count, 8);
    // The inner five first, then three of the outer ring; the door faces +z (heading pi).
    for (int s = 0; s < 8; ++s) {
        const int i = s < 5 ? s : s - 5;
        const float r = s < 5 ? 5.5f : 8.3f, a = PI_F + (float)(i - 2) * 28.0f * PI_F / 180.0f;
        EXPECT_NEAR(yard_spots.x[s], -r * std::sin(a), 1e-4f) << s;
        EXPECT_NEAR(yard_spots.z[s], -r * std::cos(a), 1e-4f) << s;
        EXPECT_NEAR(yard_spots.heading[s], a, 1e-5f) << s;
    }
    EXPECT_GT(yard_spots.z[2], 5.0f);

    // Water on one side leaves three spots of each ring; a steep rise round the outer ring leaves the inner five.
    def.sea = 4.5f;
    tvtest::Ground wet(200, 0.0f, 0.0f, [](float x, float) { return x > 2.0f ? 4.0f : 5.5f; });
    house_place(0.0f, 0.0f, PI_F);
    def.sea = -100.0f;
    for (int s = 0; s < yard_spots.count; ++s) EXPECT_LE(yard_spots.x[s], 2.0f);
    EXPECT_EQ(yard_spots.count, 6);
    tvtest::Ground steep(200, 0.0f, 0.0f, [](float x, float z) { return 5.0f + 3.0f * std::fmax(0.0f, std::hypot(x, z) - 7.0f); });
    house_place(0.0f, 0.0f, PI_F);
    EXPECT_EQ(yard_spots.count, 5) << "only the inner ring lies on the gentle part";
}

TEST_F(Yard, TheShopSpendsThePurseAndThePiecesStandOnTheirSpots) {
    home_state.purse = 59;
    EXPECT_EQ(yard_buy(0), 0);
    home_state.purse = 60;
    EXPECT_EQ(yard_buy(0), 1);
    EXPECT_EQ(home_state.purse, 0);
    EXPECT_EQ(home_state.owned[0], 1);
    EXPECT_EQ(yard_things(), 0) << "a bought piece stands only once placed";
    EXPECT_EQ(yard_buy(8), 0);
    EXPECT_EQ(yard_buy(-1), 0);

    // One chair: on spot 0, then a second placing is refused until it is stored.
    EXPECT_EQ(yard_place(0, 0), 1);
    EXPECT_EQ(yard_place(1, 0), 0);
    EXPECT_EQ(yard_placed_count(0), 1);
    EXPECT_EQ(yard_unplaced_count(0), 0);
    Thing* chair = yard_thing(1000);
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->kind, 18);
    EXPECT_NEAR(chair->syaw, yard_spots.heading[0], 1e-4f) << "the sitter faces the spot's heading";
    EXPECT_EQ(yard_store(0), 1);
    EXPECT_EQ(yard_thing(1000), nullptr);
    EXPECT_EQ(yard_place(1, 0), 1);
    EXPECT_NE(yard_thing(1001), nullptr);

    // Four turns bring the heading back; a store resets the turns.
    const float h0 = yard_thing(1001)->yaw;
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(yard_turn(1), 1);
        EXPECT_EQ(home_state.yard_turns[1], k % 4);
        EXPECT_NEAR(std::remainder(yard_thing(1001)->yaw - h0 - (float)k * PI_F / 2.0f, 2.0f * PI_F), 0.0f, 1e-4f);
    }
    EXPECT_EQ(yard_turn(1), 1);
    EXPECT_EQ(yard_store(1), 1);
    EXPECT_EQ(home_state.yard_turns[1], 0);
    EXPECT_EQ(home_state.yard_item[1], -1);

    // Refused: a spot past the count, a negative or empty spot, an item past the table, a read-only home.
    home_state.owned[2] = 1;
    struct Case {
        int spot, item;
    } refused[] = {{8, 2}, {-1, 2}, {0, 8}, {0, -1}};
    for (const Case& c : refused) EXPECT_EQ(yard_place(c.spot, c.item), 0) << c.spot << " " << c.item;
    EXPECT_EQ(yard_turn(3), 0);
    EXPECT_EQ(yard_store(3), 0);
    EXPECT_EQ(yard_turn(-1), 0);
    home_state.read_only = 1;
    EXPECT_EQ(yard_place(0, 2), 0);
    home_state.purse = 1000;
    EXPECT_EQ(yard_buy(2), 0);
    EXPECT_EQ(house_upgrade_buy(0), 0);
    home_state.read_only = 0;
    EXPECT_EQ(yard_place(0, 2), 1);
    Thing* crate = yard_thing(1000);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->kind, 33);
    EXPECT_STREQ(yard_thing_name(crate), "Your Crate");

    // Every change was saved at once.
    home_reset();
    ASSERT_TRUE(home_load());
    EXPECT_EQ(home_state.owned[0], 1);
    EXPECT_EQ(home_state.yard_item[0], 2);
    EXPECT_EQ(home_state.purse, 1000);
}

TEST_F(Yard, AYardArrayIsReadPairByPairAndOnlyTheTablesItems) {
    struct Case {
        const char* yard;
        int item[8], turns[8];
    } cases[] = {
        {"[0,1,3,2,5,3]", {0, 3, 5, -1, -1, -1, -1, -1}, {1, 2, 3, 0, 0, 0, 0, 0}},
        {"[0,1,3,2,5]", {0, 3, -1, -1, -1, -1, -1, -1}, {1, 2, 0, 0, 0, 0, 0, 0}},
        {"[9,1,-2,0,7,6,-1,-3,2000000000,1]", {-1, -1, 7, -1, -1, -1, -1, -1}, {1, 0, 2, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        home_reset();
        home_from_json(json_parse(std::string("{\"house\":{\"purse\":5,\"yard\":") + c.yard + "}}"));
        for (int s = 0; s < 8; ++s) {
            EXPECT_EQ(home_state.yard_item[s], c.item[s]) << c.yard << " spot " << s;
            EXPECT_EQ(home_state.yard_turns[s], c.turns[s]) << c.yard << " spot " << s;
        }
    }
    // The spot rows name every occupied spot: the mended yard builds without a stray piece.
    yard_rebuild();
    EXPECT_NE(yard_thing(1002), nullptr);
    EXPECT_EQ(yard_things(), 1);
}

TEST_F(Yard, TheFireRingBurnsFromHalfPastFiveAndTheTorchFromSeven) {
    stand(3, 0);  // the fire ring
    stand(4, 1);  // the torch post
    Thing* ring = yard_thing(1000);
    Thing* torch = yard_thing(1001);
    ASSERT_TRUE(ring && torch);
    Actor* ring_flame = flame_of(ring);
    Actor* torch_flame = flame_of(torch);
    ASSERT_NE(ring_flame, nullptr) << "the camp kit's flame";
    ASSERT_NE(torch_flame, nullptr);
    EXPECT_EQ(ring_flame->visible, 0) << "hidden until the first tick";
    EXPECT_NEAR(torch_flame->y, torch->y + 1.15f, 1e-4f);
    EXPECT_NEAR(ring_flame->y, ring->y + 0.02f, 1e-4f);
    EXPECT_EQ(ring_flame->cutout, 1);
    EXPECT_EQ(ring_flame->casts, 0);
    EXPECT_FLOAT_EQ(ring_flame->emissive, 1.8f);
    EXPECT_STREQ(yard_thing_name(ring), "Your Fire ring");
    EXPECT_EQ(yard_item_at(ring), 3);

    hiker_state.x = ring->x + 1.5f;
    hiker_state.z = ring->z;
    struct Case {
        float hour;
        int ring_lit, torch_lit;
    } cases[] = {{12.0f, 0, 0}, {17.0f, 0, 0}, {18.0f, 1, 0}, {22.0f, 1, 1}, {5.5f, 1, 1}, {6.5f, 1, 0}, {7.5f, 0, 0}};
    for (const Case& c : cases) {
        clock_hour = c.hour;
        fire_pos = {0.0f, 0.0f, 0.0f};
        yard_flames_tick(0.1f);
        EXPECT_EQ(torch_post_lit(), c.ring_lit) << c.hour;
        EXPECT_EQ(ring_flame->visible, c.ring_lit) << c.hour;
        EXPECT_EQ(torch_flame->visible, c.torch_lit) << c.hour;
        if (c.ring_lit) {
            EXPECT_NEAR(porch_torch_distance(), 1.5f, 1e-4f) << c.hour;
            EXPECT_EQ(yard_fire_near(), 1);
            EXPECT_NEAR(fire_pos.y, ring->y + 0.6f, 1e-4f) << "the camp fire is out: the yard's light";
            EXPECT_NEAR(fire_pos.x, ring->x, 1e-4f);
        } else {
            EXPECT_EQ(porch_torch_distance(), 1000.0f) << c.hour;
            EXPECT_EQ(fire_pos.y, 0.0f) << c.hour;
        }
    }

    // The burning ring warms a rest like the camp fire, up to just short of 3.6 m.
    clock_hour = 22.0f;
    ASSERT_EQ(torch_post_lit(), 1);
    fire_state.lit = 0;
    hiker_state.sit_kind = 0;
    const float ring_x = ring->x, ring_z = ring->z;
    ring->x = ring->z = 0.0f;
    hiker_state.z = 0.0f;
    for (const auto& [at, rate] : {std::pair{1.5f, 48.0f}, {3.59f, 48.0f}, {3.6f, 40.0f}}) {
        hiker_state.x = at;
        EXPECT_EQ(rest_recovery_rate(), rate) << at << " m";
    }
    ring->x = ring_x;
    ring->z = ring_z;
    hiker_state.z = ring->z;

    // Back at camp, 60 m away, the ring is out and too far to warm.
    clock_hour = 22.0f;
    hiker_state.x = 60.0f;
    EXPECT_EQ(torch_post_lit(), 0);
    EXPECT_GT(porch_torch_distance(), 3.6f);
    EXPECT_EQ(yard_fire_near(), 0);

    // A lit camp fire nearer than the ring keeps the scene's light.
    hiker_state.x = ring->x + 1.5f;
    camp_ring.has_camp = 1;
    camp_ring.x = ring->x + 1.0f;
    camp_ring.z = ring->z;
    fire_state.lit = 1;
    fire_pos = {0.0f, 0.0f, 0.0f};
    yard_flames_tick(0.1f);
    EXPECT_EQ(fire_pos.y, 0.0f);
    fire_state.lit = 0;
    camp_ring = {};

    // A hidden ring gives neither light nor warmth.
    thing_hide(ring);
    EXPECT_EQ(yard_fire_ring(), nullptr);
    EXPECT_EQ(porch_torch_distance(), 1000.0f);
}

TEST_F(Yard, ThePorchLightStandsByTheDoorOnceBought) {
    home_state.purse = 149;
    EXPECT_EQ(house_upgrade_buy(0), 0);
    home_state.purse = 150;
    EXPECT_EQ(house_upgrade_buy(0), 1);
    EXPECT_EQ(house_upgrade_buy(0), 0) << "owned already";
    EXPECT_EQ(house_upgrade_buy(2), 0);
    EXPECT_EQ(home_state.purse, 0);
    Thing* porch = yard_thing(1008);
    ASSERT_NE(porch, nullptr);
    EXPECT_EQ(porch->kind, 33);
    EXPECT_STREQ(yard_thing_name(porch), "Your porch light");
    EXPECT_NEAR(porch->x, -3.4f * std::sin(PI_F) + 1.6f * std::cos(PI_F), 1e-4f);
    EXPECT_NEAR(porch->z, -3.4f * std::cos(PI_F) - 1.6f * std::sin(PI_F), 1e-4f);
    Actor* flame = flame_of(porch);
    ASSERT_NE(flame, nullptr);
    clock_hour = 22.0f;
    yard_flames_tick(0.1f);
    EXPECT_EQ(flame->visible, 1);
    clock_hour = 12.0f;
    yard_flames_tick(0.1f);
    EXPECT_EQ(flame->visible, 0);

    EXPECT_STREQ(yard_thing_name(nullptr), "That");
    Thing* other = thing_new(33, "", 1.0f, 1.0f, 0.0f, 0.0f, 2.0f, 999);
    EXPECT_STREQ(yard_thing_name(other), "That");
    other->id = 1003;  // an empty spot
    EXPECT_STREQ(yard_thing_name(other), "That");
    EXPECT_EQ(yard_item_at(other), -1);
    other->id = 1009;
    EXPECT_STREQ(yard_thing_name(other), "That");
}

TEST_F(Yard, ARebuildReplacesOnlyTheYardsThings) {
    Thing* sign = thing_new(6, "", 2.0f, 2.0f, 0.0f, 0.0f, 2.0f, 1000);  // another kind with a yard id
    stand(3, 2);
    stand(1, 4);
    const int actors = actor_list ? (int)actor_list->size() : 0;
    for (int k = 0; k < 3; ++k) yard_rebuild();
    EXPECT_EQ(actor_list ? (int)actor_list->size() : 0, actors) << "the old pieces' actors and flames are gone";
    EXPECT_EQ(yard_things(), 2);
    EXPECT_EQ(yard_flames.actors.size(), 1u);
    bool kept = false;
    for (const Thing* t : thing_list) kept |= t == sign;
    EXPECT_TRUE(kept);
    EXPECT_EQ(yard_thing(1004)->kind, 18);

    // Spots beyond the count keep their pieces in the home, without a Thing.
    def.sea = 4.5f;
    tvtest::Ground wet(200, 0.0f, 0.0f, [](float x, float) { return x < 1.0f ? 4.0f : 5.5f; });
    house_place(0.0f, 0.0f, PI_F);
    EXPECT_LT(yard_spots.count, 5);
    EXPECT_EQ(home_state.yard_item[4], 1);
}

TEST_F(Yard, TheBedSleepsAWarmNightFromHalfPastSix) {
    EXPECT_EQ(house_bed_sleep(), 0) << "no bed";
    home_state.purse = 300;
    ASSERT_EQ(house_upgrade_buy(1), 1);
    clock_hour = 17.0f;
    EXPECT_EQ(house_bed_sleep(), 0);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Too early to sleep. Wait for the evening."});
    toast_clear();
    clock_hour = 21.0f;
    needs.warmth = 10.0f;
    EXPECT_EQ(house_bed_sleep(), 1);
    EXPECT_GE(needs.warmth, 60.0f) << "a warm night without a fire";
    EXPECT_EQ(own_bed_night, 0);
    const std::vector<std::string> t = toast_texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "You slept in your own bed, in your own house."), t.end());
}

TEST(YardOnTavrin, TwoBuildsGiveTheSameSpots) {
    ASSERT_TRUE(tavrintest::camp_enter());
    const YardSpots first = yard_spots;
    EXPECT_GT(first.count, 0);
    map_current = nullptr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(map_switch("tavrin"), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(yard_spots.count, first.count);
    for (int s = 0; s < first.count; ++s) {
        EXPECT_EQ(yard_spots.x[s], first.x[s]) << s;
        EXPECT_EQ(yard_spots.z[s], first.z[s]) << s;
        EXPECT_TRUE(dry_ground(first.x[s], first.z[s]));
    }
    yard_forget();
    tavrintest::camp_leave();
}
