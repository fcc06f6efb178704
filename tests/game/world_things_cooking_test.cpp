// Timed effects, the campfire and its rings, the recipes and the cooking stations, on the generated
// "tavrin" with the camp its world build lays out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/tavrin_camp_fixture.h"
#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/campfire.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/items/recipes.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "ui/bindings.h"

namespace {

std::vector<std::string> toasts() { return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count); }

// ---- timed effects, no world needed

struct Effects : testing::Test {
    void SetUp() override {
        items_init();
        effects_init();
        toast_clear();
    }
};

TEST_F(Effects, RefreshKeepsDelayAndPendingDelay) {
    effect_add(0, 14.0f, 40.0f, 0, "Coffee");
    effect_add(1, 6.0f, 40.0f, 0, "Coffee");
    effects_tick(0.25f);
    EXPECT_FLOAT_EQ(timed_effects.minutes[0], 25.0f);
    // A second coffee refreshes both instead of adding two more.
    effect_next_delay(20.0f);
    effect_add(0, 14.0f, 40.0f, 0, "Coffee");
    effect_add(1, 6.0f, 40.0f, 0, "Coffee");
    ASSERT_EQ(timed_effects.count, 2);
    EXPECT_FLOAT_EQ(timed_effects.minutes[0], 40.0f);
    EXPECT_FLOAT_EQ(timed_effects.minutes[1], 40.0f);
    EXPECT_FLOAT_EQ(timed_effects.delay[0], 0.0f);
    // The refreshes left the pending delay for the next new effect.
    effect_add(0, -5.0f, 15.0f, 0, "Sugar crash");
    EXPECT_FLOAT_EQ(timed_effects.delay[2], 20.0f);
    effect_add(2, 1.0f, 5.0f, 0, "after");
    EXPECT_FLOAT_EQ(timed_effects.delay[3], 0.0f);
    // Labels match byte for byte; another kind with the same label is another effect.
    effect_add(0, 1.0f, 5.0f, 0, "coffee");
    EXPECT_EQ(timed_effects.count, 5);
}

TEST_F(Effects, DelaysRunDownBeforeTheMinutes) {
    effect_add(0, 8.0f, 20.0f, 0, "Fizz");
    effect_next_delay(20.0f);
    effect_add(0, -5.0f, 15.0f, 0, "Sugar crash");
    EXPECT_FLOAT_EQ(effect_sum(0), 8.0f);
    effects_tick(0.25f);  // 15 minutes: the crash still waits
    EXPECT_FLOAT_EQ(effect_sum(0), 8.0f);
    EXPECT_FLOAT_EQ(effect_sum(1), 0.0f);
    effects_tick(0.25f);  // the delay runs out; its rest is not carried to the minutes, the fizz goes
    ASSERT_EQ(timed_effects.count, 1);
    EXPECT_FLOAT_EQ(timed_effects.delay[0], -10.0f);
    EXPECT_FLOAT_EQ(timed_effects.minutes[0], 15.0f);
    EXPECT_FLOAT_EQ(effect_sum(0), -5.0f);

    effects_clear();
    effect_next_delay(10.0f);
    effect_add(4, 0.2f, 25.0f, 0, "later");
    effects_tick(2.0f);
    EXPECT_FLOAT_EQ(timed_effects.delay[0], -110.0f);
    EXPECT_FLOAT_EQ(timed_effects.minutes[0], 25.0f);
    EXPECT_FLOAT_EQ(effect_sum(4), 0.2f);

    // Exactly 0 minutes left is still held; the next tick below 0 removes it, and the next effect is
    // handled in the same pass.
    effects_clear();
    effect_add(0, 1.0f, 15.0f, 0, "a");
    effect_add(1, 1.0f, 15.0f, 0, "b");
    effect_add(2, 1.0f, 60.0f, 0, "c");
    effects_tick(0.25f);
    EXPECT_EQ(timed_effects.count, 3);
    effects_tick(0.25f);
    ASSERT_EQ(timed_effects.count, 1);
    EXPECT_EQ(timed_effects.label[0], "c");
    EXPECT_FLOAT_EQ(timed_effects.minutes[0], 30.0f);
}

TEST_F(Effects, MealLimitAndFullTable) {
    effect_add(0, 8.0f, 35.0f, 1, "Trout and onion");
    effect_add(7, 0.5f, 30.0f, 1, "Mussel broth");
    effect_add(0, 1.0f, 5.0f, 0, "snack");
    effect_add(3, 0.15f, 60.0f, 1, "Flatbread");
    EXPECT_EQ(meal_effect_count(), 3);
    EXPECT_EQ(toast_lines.count, 0);
    effect_add(1, 12.0f, 50.0f, 1, "Mushroom stew");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Mussel broth wears off - you can hold three at a time."});
    EXPECT_EQ(meal_effect_count(), 3);
    EXPECT_EQ(timed_effects.count, 4);
    EXPECT_EQ(timed_effects.label[1], "snack");
    EXPECT_EQ(timed_effects.label[3], "Mushroom stew");
    EXPECT_EQ(timed_effects.meal[3], 1);

    // A full table loses the effect closest to running out, the earliest of equals, silently.
    effects_clear();
    toast_clear();
    for (int k = 0; k < 8; ++k) effect_add(k, 1.0f, k == 2 || k == 5 ? 10.0f : 60.0f, 0, "busy");
    effect_add(8, -5.0f, 360.0f, 0, "The runs");
    ASSERT_EQ(timed_effects.count, 8);
    EXPECT_EQ(timed_effects.kind[2], 3);
    EXPECT_EQ(timed_effects.kind[4], 5);
    EXPECT_EQ(timed_effects.kind[7], 8);
    EXPECT_EQ(toast_lines.count, 0);
}

TEST_F(Effects, TripKeyRoundTripAndLimits) {
    effect_add(8, -5.0f, 360.0f, 0, "The runs");
    effect_next_delay(12.5f);
    effect_add(5, 0.4f, 30.0f, 1, "Mussel broth");
    Val trip = json_object();
    effects_to_json(trip);
    EXPECT_EQ(json_write(json_object_get(trip, "effects")),
              "[{\"k\":8,\"m\":-5000,\"t\":360000,\"b\":0,\"d\":0,\"l\":\"The runs\"},"
              "{\"k\":5,\"m\":400,\"t\":30000,\"b\":1,\"d\":12500,\"l\":\"Mussel broth\"}]");
    effects_clear();
    effects_from_json(trip);
    ASSERT_EQ(timed_effects.count, 2);
    EXPECT_FLOAT_EQ(timed_effects.delay[1], 12.5f);
    EXPECT_EQ(timed_effects.meal[1], 1);
    EXPECT_EQ(timed_effects.label[0], "The runs");

    // At most eight are read; a missing label or value reads empty or 0; no key leaves none.
    std::string text = "{\"effects\":[{\"k\":2}";
    for (int i = 0; i < 10; ++i) text += ",{\"k\":1,\"m\":1000,\"t\":5000,\"l\":\"x\"}";
    Val big = json_parse(text + "]}");
    effects_from_json(big);
    ASSERT_EQ(timed_effects.count, 8);
    EXPECT_EQ(timed_effects.label[0], "");
    EXPECT_FLOAT_EQ(timed_effects.minutes[0], 0.0f);
    EXPECT_FLOAT_EQ(timed_effects.mag[1], 1.0f);
    effects_from_json(json_object());
    EXPECT_EQ(timed_effects.count, 0);

    struct Row {
        int kind, palette;
    } rows[] = {{0, 10}, {1, 9}, {2, 11}, {3, 8}, {7, 8}, {8, 8}, {9, 8}};
    for (const Row& r : rows) EXPECT_EQ(effect_palette(r.kind), r.palette) << r.kind;
}

// ---- the world: one build of "tavrin" for every test below

struct CookCamp : testing::Test {
    // The suites after this one find the flat test world they started with.
    static void TearDownTestSuite() { tavrintest::camp_leave(); }

    static void SetUpTestSuite() {
        ASSERT_TRUE(tavrintest::camp_enter());
    }

    Thing* stone = nullptr;

    void SetUp() override {
        ASSERT_TRUE(camp_ring.has_camp);
        ASSERT_NE(camp_ring.thing, nullptr);
        party_mode = 0;
        net_role = 0;
        screen_id = 1;
        clock_day = 1;
        clock_hour = 10.0f;
        first_day_checklist = 0;
        story_flags = 0;
        survey_state = SurveyState{};
        valley_event = {-1, 0, 3, 0};
        weather_state = {};
        for (int& c : pack_counts) c = 0;
        for (int& t : gear_tiers) t = 0;
        effects_clear();
        // The world's own Things come back; those a test set down go again.
        camp_reset();
        for (Thing* t : thing_list)
            if (t && (t->kind == 17 || t->kind == 19 || t->kind == 21)) thing_hide(t);
        station_thing_set(2, nullptr);
        station_thing_set(4, nullptr);
        map_pins.count = 0;
        hiker_state = {};
        stand_at(camp_ring.thing->x + 1.5f, camp_ring.thing->z);
        stone = station_thing(3);
        ASSERT_NE(stone, nullptr);
        toast_clear();
    }

    static void stand_at(float x, float z) {
        hiker_state.x = x;
        hiker_state.z = z;
        hiker_state.y = terrain_height(x, z);
    }

    // A station Thing of our own beside the hiker, in its table entry.
    Thing* put_station(int station) {
        static const char* const models[] = {"", "", "pot", "flatstone", "smoker", "workbench"};
        Thing* t = thing_new(station + 17, models[station], hiker_state.x + 1.0f, hiker_state.z, 0.0f, 0.03f, 2.2f, 0);
        t->owner = 0;
        station_thing_set(station, t);
        return t;
    }

    static int slot_in(int station, int slot) { return station_slots.in[station * 4 + slot]; }
};


TEST_F(CookCamp, LightingAndFeedingTheFire) {
    pack_counts[0] = 2;
    EXPECT_FALSE(fire_tend());
    EXPECT_EQ(toasts().back(), "You need 3 firewood to light it (2/3).");

    pack_counts[0] = 3;
    EXPECT_TRUE(fire_tend());
    EXPECT_EQ(toasts().back(), "The campfire catches. Two hours of wood.");
    EXPECT_EQ(pack_counts[0], 0);
    EXPECT_EQ(trip_wood, 0);
    EXPECT_EQ(story_flags & 1, 1);
    EXPECT_EQ(fire_state.lit, 1);
    Val trip = json_object();
    campfire_to_json(trip);
    EXPECT_EQ(json_get_int(trip, "fuel", -1), 120000);
    EXPECT_EQ(json_get_int(trip, "fire", -1), 1);
    EXPECT_FALSE(json_object_has(trip, "ring_x"));

    EXPECT_FALSE(fire_tend());
    EXPECT_EQ(toasts().back(), "No wood left to add.");
    pack_counts[0] = 1;
    EXPECT_TRUE(fire_tend());
    EXPECT_EQ(toasts().back(), "Added a log to the fire.");
    EXPECT_EQ(pack_counts[0], 0);
    EXPECT_FLOAT_EQ(fire_state.fuel, 180.0f);

    // The world step burns it down and puts it out.
    fire_burn(3.1f);
    EXPECT_EQ(fire_state.lit, 0);
    EXPECT_EQ(toasts().back(), "The fire has gone out.");
}

TEST_F(CookCamp, RainBanAndTheRingTarp) {
    struct Case {
        int state;
        float rain;
        int tarp, ban;
        bool lights;
        const char* says;
    } cases[] = {
        {2, 0.3f, 0, 0, true, "The campfire catches. Two hours of wood."},
        {2, 0.31f, 0, 0, false, "The wood is soaked. A tarp over the ring, or wait for the rain to pass."},
        {4, 0.9f, 0, 0, false, "The wood is soaked. A tarp over the ring, or wait for the rain to pass."},
        {3, 1.0f, 1, 0, true, "The campfire catches. Two hours of wood."},
        {1, 1.0f, 0, 0, true, "The campfire catches. Two hours of wood."},
        {0, 0.0f, 1, 1, false, "There is a fire ban on. Ada would not forgive it, and nor would the valley."},
    };
    for (const Case& c : cases) {
        SetUp();
        weather_state.state = c.state;
        weather_state.intensity = c.rain;
        valley_event.cur = c.ban ? 3 : -1;
        if (c.tarp) tarp_over_ring();
        pack_counts[0] = 5;
        EXPECT_EQ(fire_tend(), c.lights) << c.state << " " << c.rain;
        EXPECT_EQ(pack_counts[0], c.lights ? 2 : 5);
        EXPECT_EQ(toasts().back(), c.says);
    }
    // The tarp stands over the ring with the camp's start yaw, and is saved as "tarp".
    ASSERT_NE(ring_tarp_thing, nullptr);
    EXPECT_FLOAT_EQ(ring_tarp_thing->x, camp_ring.thing->x);
    EXPECT_FLOAT_EQ(ring_tarp_thing->yaw, camp_spawn.yaw);
    EXPECT_EQ(ring_tarp_thing->owner, 0);
    EXPECT_EQ(tarp_up, 1);
}

TEST_F(CookCamp, NearestRingAndTheSecondRing) {
    const Thing* camp = camp_ring.thing;
    EXPECT_EQ(nearest_fire(), camp);
    EXPECT_NEAR(nearest_fire_distance(), 1.5f, 1e-3f);
    // At one distance the camp ring wins; strictly nearer, the second.
    ring2_place(camp->x, camp->z, 0.5f);
    ASSERT_NE(ring2_thing, nullptr);
    EXPECT_EQ(ring2_thing->kind, 2);
    EXPECT_EQ(ring2_thing->id, 1);
    EXPECT_FLOAT_EQ(ring2_thing->y, terrain_height(ring2_thing->x, ring2_thing->z));
    EXPECT_EQ(nearest_fire(), camp);
    ring2_place(hiker_state.x + 1.4f, hiker_state.z, 0.5f);
    EXPECT_EQ(nearest_fire(), ring2_thing);
    EXPECT_NEAR(nearest_fire_distance(), 1.4f, 1e-3f);

    // Saved while it stands; a missing "ring_own" means the player's ring unless the cabin is open.
    ring2_thing->owner = 0;
    Val trip = json_object();
    campfire_to_json(trip);
    EXPECT_EQ(json_get_int(trip, "ring_own", -1), 1);
    thing_hide(ring2_thing);
    EXPECT_EQ(nearest_fire(), camp);
    Val gone = json_object();
    campfire_to_json(gone);
    EXPECT_FALSE(json_object_has(gone, "ring_x"));
    for (int cabin = 0; cabin < 2; ++cabin) {
        Val old = json_parse("{\"ring_x\":" + std::to_string(json_get_int(trip, "ring_x", 0)) + ",\"ring_z\":" +
                             std::to_string(json_get_int(trip, "ring_z", 0)) + ",\"cabin\":" + std::to_string(cabin) + "}");
        camp_reset();
        campfire_from_json(old);
        ASSERT_NE(ring2_thing, nullptr);
        EXPECT_EQ(ring2_thing->active, 1);
        EXPECT_EQ(ring2_thing->owner, cabin ? -1 : 0);
        EXPECT_NEAR(ring2_thing->x, hiker_state.x + 1.4f, 2e-3f);
    }
    // With no ring at all the distance is 1000.
    camp_ring.has_camp = 0;
    thing_hide(ring2_thing);
    EXPECT_EQ(nearest_fire(), nullptr);
    EXPECT_FLOAT_EQ(nearest_fire_distance(), 1000.0f);
    camp_ring.has_camp = 1;
}

TEST_F(CookCamp, FarCabinUnlocksOnce) {
    // No cabin in the world: the flag is set and nothing is said.
    far_cabin_unlock();
    EXPECT_EQ(cabin_unlocked, 1);
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_EQ(ring2_thing, nullptr);

    camp_reset();
    for (Thing* t : thing_list)
        if (t && t->kind == 17) thing_hide(t);  // the town's own far cabin stays out of this one
    const float cx = camp_ring.thing->x + 40.0f, cz = camp_ring.thing->z - 30.0f, yaw = 0.6f;
    thing_new(17, "", cx, cz, yaw, 0.0f, 3.0f, 0);
    map_pins.count = MAP_PINS;
    far_cabin_unlock();
    EXPECT_EQ(toasts(), (std::vector<std::string>{"The map has all the pins it will hold. Clear one first.",
                                                  "The far cabin is yours to use now: a roof, a bed and a ring outside it."}));
    ASSERT_NE(ring2_thing, nullptr);
    EXPECT_NEAR(ring2_thing->x, cx + 5.0f * std::sin(yaw), 1e-3f);
    EXPECT_NEAR(ring2_thing->z, cz + 5.0f * std::cos(yaw), 1e-3f);
    EXPECT_EQ(ring2_thing->owner, -1);
    toast_clear();
    far_cabin_unlock();
    EXPECT_EQ(toast_lines.count, 0);

    camp_reset();
    for (Thing* t : thing_list)
        if (t && t->kind == 17 && (t->x != cx || t->z != cz)) thing_hide(t);
    map_pins.count = 0;
    far_cabin_unlock();
    ASSERT_EQ(map_pins.count, 1);
    EXPECT_EQ(map_pins.pin[0].icon, 5);
    EXPECT_STREQ(map_pins.pin[0].name, "The far cabin");
    EXPECT_FLOAT_EQ(map_pins.pin[0].x, cx);
}

TEST_F(CookCamp, FlameAndFireLight) {
    ASSERT_NE(camp_ring.flame, nullptr);
    const Thing* ring = camp_ring.thing;
    fire_state = {1, 100.0f};
    campfire_flame_clock = 0.0f;
    campfire_flame_tick(0.1f);
    const float t = 0.1f, L = 1.0f + 0.18f * std::sin(19.0f * t);
    EXPECT_EQ(camp_ring.flame->visible, 1);
    EXPECT_NEAR(camp_ring.flame->scale, 1.0f + 0.1f * std::sin(23.0f * t) + 0.06f * std::sin(37.0f * t), 1e-5f);
    EXPECT_NEAR(camp_ring.flame->yaw, 0.07f, 1e-5f);
    EXPECT_NEAR(fire_pos.y, ring->y + 0.6f, 1e-4f);
    EXPECT_NEAR(fire_color.x, 9.0f * L, 1e-4f);
    EXPECT_NEAR(fire_color.z, 1.4f * L, 1e-4f);
    // Lit at the second ring, the flame still burns on the camp ring.
    ring2_place(hiker_state.x + 1.0f, hiker_state.z, 0.0f);
    campfire_flame_tick(0.1f);
    EXPECT_FLOAT_EQ(camp_ring.flame->x, ring->x);
    fire_state.lit = 0;
    campfire_flame_tick(0.1f);
    EXPECT_EQ(camp_ring.flame->visible, 0);
    EXPECT_FLOAT_EQ(fire_color.x, 0.0f);
}

TEST_F(CookCamp, GuestAsksTheHost) {
    party_mode = 2;
    net_role = 3;
    pack_counts[0] = 5;
    net_clock = 10.0f;
    EXPECT_FALSE(fire_tend());
    EXPECT_EQ(fire_request.pending, 1);
    EXPECT_FLOAT_EQ(fire_request.sent, 10.0f);
    EXPECT_EQ(fire_state.lit, 0);
    EXPECT_EQ(pack_counts[0], 5);
    // One request at a time, until it lapses after 3 s of net time.
    net_clock += 2.9f;
    fire_tend();
    EXPECT_FLOAT_EQ(fire_request.sent, 10.0f);
    net_clock += 0.2f;
    fire_tend();
    EXPECT_NEAR(fire_request.sent, 13.1f, 1e-4f);
    EXPECT_EQ(toast_lines.count, 0);
}

TEST_F(CookCamp, RecipeTable) {
    ASSERT_EQ(recipe_count(), 32);
    struct Out {
        int kind, recipe;
    } outs[] = {{4, 8}, {14, 0}, {3, 6}, {64, -1}, {53, 26}, {58, 29}, {55, 31}};
    for (const Out& o : outs) EXPECT_EQ(recipe_for_output(o.kind), o.recipe) << o.kind;
    EXPECT_EQ(recipe_text(1), "Bait x3  <  Grubs x1 + Huckleberries x1");
    EXPECT_EQ(recipe_text(6), "Trout (cooked)  <  Trout (raw) x1 (at a lit fire)");
    EXPECT_EQ(recipe_text(22), "Mushroom stew  <  Chanterelles x2 + Wild onion x1 + Water sample x1 (in the pot)");
    EXPECT_FLOAT_EQ(recipe_hold_seconds(8), 170394.0f / 65536.0f);
    EXPECT_FLOAT_EQ(recipe_hold_seconds(10), 2.0f);
    EXPECT_FLOAT_EQ(recipe_hold_seconds(0), 0.0f);
    EXPECT_STREQ(recipe_group_name(2), "Bait and lures");
    EXPECT_STREQ(recipe_group_name(9), "Tools");
    EXPECT_STREQ(station_phrase(0), "");
    EXPECT_STREQ(station_phrase(6), "");
    int timed = 0;
    for (const Recipe* r : recipe_list) timed += r->minutes > 0;
    EXPECT_EQ(timed, 14);
    EXPECT_EQ(recipe_at(32), nullptr);
    EXPECT_FALSE(recipe_make(-1));
}

TEST_F(CookCamp, MakingAtOnceAndTheRopeRoom) {
    // Rope from fiber: 5 rope at cap 6 has no room for two, though one would fit.
    pack_counts[63] = 4;
    pack_counts[4] = 5;
    EXPECT_FALSE(recipe_can_make(9));
    EXPECT_FALSE(recipe_make(9));
    EXPECT_EQ(pack_counts[63], 4);
    pack_counts[4] = 4;
    EXPECT_TRUE(recipe_make(9));
    EXPECT_EQ(pack_counts[4], 6);
    EXPECT_EQ(pack_counts[63], 0);
    EXPECT_EQ(first_day_checklist, 1 << 5);
    clock_day = 2;
    first_day_checklist = 0;
    pack_counts[38] = 4;
    pack_counts[4] = 0;
    EXPECT_TRUE(recipe_make(8));
    EXPECT_EQ(first_day_checklist, 0);
    // A work-bench recipe needs the bench within 4 m.
    pack_counts[4] = 2;
    const Thing* bench = station_thing(5);
    ASSERT_NE(bench, nullptr);
    stand_at(bench->x + 3.9f, bench->z);
    EXPECT_TRUE(recipe_make(10));
    EXPECT_EQ(pack_counts[5], 1);
    pack_counts[4] = 2;
    stand_at(bench->x + 4.1f, bench->z);
    EXPECT_FALSE(recipe_make(10));
}

TEST_F(CookCamp, StewInThePotGivesTheBottleBack) {
    fire_state = {1, 100.0f};
    Thing* pot = put_station(2);
    pack_counts[31] = 2;
    pack_counts[33] = 1;
    pack_counts[22] = 1;
    ASSERT_TRUE(recipe_can_make(22));
    EXPECT_TRUE(recipe_make(22));
    EXPECT_EQ(pack_counts[31], 0);
    EXPECT_EQ(pack_counts[33], 0);
    EXPECT_EQ(pack_counts[22], 0);
    EXPECT_EQ(pack_counts[21], 1);
    EXPECT_EQ(slot_in(2, 0), 23);
    EXPECT_EQ(toasts().back(), "Mushroom stew: 25 minutes in the pot.");
    // With the bottles at their room none comes back.
    pack_counts[21] = 6;
    pack_counts[31] = 2;
    pack_counts[33] = 1;
    pack_counts[22] = 1;
    EXPECT_TRUE(recipe_make(22));
    EXPECT_EQ(pack_counts[21], 6);
    // The pot is full now: nothing more can be made in it.
    pack_counts[22] = 1;
    EXPECT_FALSE(recipe_can_make(29));
    // A refused stew returns its inputs and takes the returned bottle again, unless it is gone.
    pack_counts[21] = 0;
    pack_counts[31] = 2;
    pack_counts[33] = 1;
    pack_counts[22] = 1;
    recipe_take_inputs(22);
    EXPECT_EQ(pack_counts[21], 1);
    recipe_refund_inputs(22);
    EXPECT_EQ(pack_counts[31], 2);
    EXPECT_EQ(pack_counts[22], 1);
    EXPECT_EQ(pack_counts[21], 0);
    recipe_take_inputs(22);
    pack_counts[21] = 0;
    recipe_refund_inputs(22);
    EXPECT_EQ(pack_counts[21], 0);
    EXPECT_EQ(pack_counts[33], 1);
    // The fire out: the pot takes nothing new, but what is on goes on cooking.
    station_slots.in[9] = 0;
    fire_state.lit = 0;
    EXPECT_FALSE(station_usable(2));
    station_tick(0.5f);
    EXPECT_EQ(station_slots.st[8], 1);
    (void)pot;
}

TEST_F(CookCamp, LitFireDishesGoOnTheFlatStone) {
    EXPECT_FALSE(station_usable(1));
    fire_state = {1, 100.0f};
    EXPECT_TRUE(station_usable(1));
    stand_at(camp_ring.thing->x + 3.6f, camp_ring.thing->z);
    EXPECT_FALSE(station_usable(1));
    stand_at(camp_ring.thing->x + 1.5f, camp_ring.thing->z);
    pack_counts[2] = 4;
    EXPECT_TRUE(recipe_make(6));
    EXPECT_EQ(toasts().back(), "Trout (cooked): 6 minutes at a lit fire.");
    EXPECT_EQ(slot_in(3, 0), 7);
    EXPECT_EQ(pack_counts[3], 0);
    // Four dishes fill the stone and lit-fire recipes are then not usable at all.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(recipe_make(6));
    EXPECT_EQ(station_slots_used(3), 4);
    EXPECT_FALSE(station_usable(1));
    EXPECT_FALSE(recipe_make(6));
    EXPECT_EQ(pack_counts[2], 0);
    // A station turning the dish away says so and gets the inputs back through the recipe.
    toast_clear();
    pack_counts[2] = 1;
    EXPECT_FALSE(station_put(1, 6));
    EXPECT_EQ(toasts().back(), "Nothing else fits on the flat stone.");
    station_tick(0.11f);
    EXPECT_EQ(toasts().back(), "Trout (cooked) is ready on the flat stone.");

    // Without a flat stone in the table the dish is done at once, within room and silently.
    stations_clear();
    thing_hide(stone);
    toast_clear();
    pack_counts[2] = 1;
    pack_counts[3] = 9;
    EXPECT_TRUE(recipe_can_make(6));
    pack_counts[3] = 8;
    EXPECT_TRUE(recipe_make(6));
    EXPECT_EQ(pack_counts[3], 9);
    EXPECT_EQ(toast_lines.count, 0);
    station_thing_set(3, nullptr);
    EXPECT_TRUE(station_put(1, 6));
    EXPECT_EQ(pack_counts[3], 10);
    station_thing_set(3, stone);
}

TEST_F(CookCamp, ReadyThenBurnt) {
    station_slot_fill(3, 0, 21);
    station_tick(56.0f / 60.0f);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Trout and onion is ready on the flat stone.", "Something is burning."}));
    EXPECT_EQ(station_slots.st[12], 2);
    // Burnt dishes stay and tick no more.
    const float t = station_slots.t[12];
    station_tick(1.0f);
    EXPECT_FLOAT_EQ(station_slots.t[12], t);
    EXPECT_EQ(toast_lines.count, 2);

    // Ready on time: 10 minutes, then 45 minutes of grace, then burnt.
    toast_clear();
    station_slot_fill(3, 1, 21);
    station_tick(10.5f / 60.0f);
    EXPECT_EQ(station_slots.st[13], 1);
    EXPECT_NEAR(station_slots.t[13], 44.5f, 1e-4f);
    station_tick(44.0f / 60.0f);
    EXPECT_EQ(station_slots.st[13], 1);
    station_tick(1.0f / 60.0f);
    EXPECT_EQ(station_slots.st[13], 2);
}

TEST_F(CookCamp, SmokerFeedsDecideTheDish) {
    put_station(4);
    struct Case {
        int lit_from, lit_to;  // minutes left while the fire burns
        int feeds, feed_toasts;
        int kind;
        const char* says;
    } cases[] = {
        {121, -1, 2, 1, 53, "Smoked trout, off the heat."},
        {80, 40, 1, 1, 3, "The smoke died back. Dried, not smoked - eat these first."},
        {30, -1, 2, 1, 53, "Smoked trout, off the heat."},
        {-10, -1, 0, 0, 3, "The smoke died back. Dried, not smoked - eat these first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lit_from);
        stations_clear();
        toast_clear();
        pack_counts[3] = pack_counts[53] = 0;
        station_slot_fill(4, 0, 26);
        int feed_toasts = 0;
        // Ten-minute steps: the fire state is that of the minutes left at the start of the step.
        for (int m = 120; m >= 0; m -= 10) {
            fire_state.lit = m <= c.lit_from && m > c.lit_to ? 1 : 0;
            station_tick(10.0f / 60.0f);
            for (const std::string& s : toasts()) feed_toasts += s == "You feed the smoker. Once more before it is done.";
            toast_clear();
        }
        EXPECT_EQ(station_slots.fd[16], c.feeds);
        EXPECT_EQ(feed_toasts, c.feed_toasts);
        EXPECT_EQ(station_slots.st[16], 1);
        fire_state.lit = 0;
        station_take(station_thing(4));
        EXPECT_EQ(pack_counts[c.kind], 2);
        EXPECT_EQ(toasts().back(), c.says);
        EXPECT_EQ(slot_in(4, 0), 0);
    }
}

TEST_F(CookCamp, PromptsAndTakes) {
    const std::string K = binding_text(ACT_USE);
    Thing* pot = put_station(2);
    Thing* smoker = put_station(4);
    fire_state = {1, 100.0f};
    EXPECT_EQ(station_prompt(pot), "[" + K + "] The pot, empty - cook from the pack");
    EXPECT_EQ(station_prompt(stone), "[" + K + "] The flat stone, empty - cook from the pack");
    EXPECT_EQ(station_prompt(station_thing(5)), "[" + K + "] The work bench");
    EXPECT_EQ(station_prompt(smoker), "[" + K + "] The smoker, empty - smoke fish from the pack");

    station_slot_fill(4, 0, 26);
    station_slot_fill(4, 2, 26);
    station_slots.t[16] = 60.0f;
    station_slots.t[18] = 25.9f;
    EXPECT_EQ(station_prompt(smoker), "[" + K + "] Smoked trout: 25 minutes - room for 1 more");
    fire_state.lit = 0;
    EXPECT_EQ(station_prompt(smoker), "Smoked trout: 25 minutes - and the fire is out");
    EXPECT_EQ(station_prompt(pot), "The pot: light the fire under it");
    EXPECT_EQ(station_prompt(stone), "The flat stone: light the fire beside it");
    station_slots.fd[18] = 2;
    EXPECT_EQ(station_prompt(smoker), "[" + K + "] Smoked trout: 25 minutes - room for 1 more");

    station_slot_fill(2, 0, 29);
    station_slot_fill(2, 1, 30);
    station_slots.t[8] = 3.5f;
    EXPECT_EQ(station_prompt(pot), "Boiled water: 3 minutes to go   (2 of 2 on)");
    toast_clear();
    station_take(pot);
    EXPECT_EQ(toasts().back(), "Not yet.");
    // The ready dish first, then the burnt one.
    station_slots.st[9] = 2;
    EXPECT_EQ(station_prompt(pot), "[" + K + "] Take the burnt Yarrow tea   (2 of 2 on)");
    station_slots.st[8] = 1;
    EXPECT_EQ(station_prompt(pot), "[" + K + "] Take the Boiled water   (2 of 2 on)");
    pack_counts[58] = 6;  // at its room: the dish comes off and nothing is added
    station_take(pot);
    EXPECT_EQ(pack_counts[58], 6);
    EXPECT_EQ(toasts().back(), "Boiled water, off the heat.");
    EXPECT_EQ(slot_in(2, 0), 0);
    station_take(pot);
    EXPECT_EQ(pack_counts[57], 1);
    EXPECT_EQ(toasts().back(), "Burnt. Still food, of a kind.");
    EXPECT_EQ(station_slots_used(2), 0);
    // An empty station opens the crafting page there.
    station_working = -1;
    station_take(pot);
    EXPECT_EQ(station_working, 2);
}

TEST_F(CookCamp, StationsRunAtTheRestRate) {
    station_slot_fill(3, 0, 21);
    Thing* feed = thing_new(7, "", hiker_state.x, hiker_state.z, 0.0f, 0.0f, 2.0f, 1);
    feed->timer = 5.0f;
    struct Case {
        int sitting, kind;
        float minutes;
    } cases[] = {{0, 0, 1.0f}, {1, 1, 3.0f}, {1, 0, 4.0f}};
    float left = 10.0f;
    for (const Case& c : cases) {
        hiker_state.sitting = c.sitting;
        hiker_state.sit_kind = c.kind;
        stations_tick(1.0f);
        left -= c.minutes;
        EXPECT_NEAR(station_slots.t[12], left, 1e-4f) << c.sitting << c.kind;
    }
    EXPECT_NEAR(feed->timer, -3.0f, 1e-4f);
    EXPECT_EQ(feed->active, 0);
    // A guest never ticks them.
    party_mode = 2;
    stations_tick(1.0f);
    EXPECT_NEAR(station_slots.t[12], left, 1e-4f);
}

TEST_F(CookCamp, StationsSaveAndLoad) {
    put_station(2);
    station_slot_fill(2, 1, 22);
    station_slot_fill(3, 2, 21);
    station_slots.st[14] = 1;
    station_slots.t[14] = 12.25f;
    const Val saved = stations_to_json();
    ASSERT_EQ(json_len(saved), 6);
    EXPECT_EQ(json_write(json_at(saved, 0)), "{\"up\":0}");
    const Val& st = json_at(saved, 3);
    EXPECT_EQ(json_get_int(st, "up", -1), 1);
    EXPECT_EQ(json_len(json_object_get(st, "slots")), 4);
    EXPECT_EQ(json_len(json_object_get(json_at(saved, 5), "slots")), 0);
    EXPECT_EQ(json_write(json_at(json_object_get(st, "slots"), 2)), "{\"in\":22,\"st\":1,\"t\":12250,\"fd\":0}");

    // A fresh camp: the pot is made anew from the save; the world's stone keeps its place.
    const float sx = stone->x;
    camp_reset();
    station_thing_set(2, nullptr);
    stations_from_json(saved);
    Thing* pot = station_thing(2);
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(pot->kind, 19);
    EXPECT_EQ(pot->owner, 0);
    EXPECT_EQ(slot_in(2, 1), 23);
    EXPECT_EQ(slot_in(3, 2), 22);
    EXPECT_FLOAT_EQ(station_slots.t[14], 12.25f);
    EXPECT_FLOAT_EQ(stone->x, sx);

    // Older saves carry slot 0 only; a recipe or state the game does not know empties the slot;
    // "up" 0 leaves the world's stone standing.
    const Val old = json_parse(
        "[{\"up\":0},{\"up\":1,\"in\":3},{\"up\":0},{\"up\":1,\"in\":7,\"st\":0,\"t\":4000,\"fd\":2},"
        "{\"up\":0},{\"up\":1,\"slots\":[]}]");
    stations_from_json(old);
    EXPECT_EQ(slot_in(3, 0), 7);
    EXPECT_EQ(station_slots.fd[12], 0);
    EXPECT_EQ(slot_in(3, 2), 0);
    EXPECT_EQ(slot_in(2, 1), 0);
    struct Bad {
        const char* slot;
        int in;
    } bad[] = {{"{\"in\":999}", 0}, {"{\"in\":33}", 0}, {"{\"in\":-4}", 0}, {"{\"in\":32,\"st\":3}", 0},
               {"{\"in\":32,\"st\":-1}", 0}, {"{\"in\":32,\"st\":2}", 32}};
    for (const Bad& b : bad) {
        const Val v = json_parse(std::string("[{},{},{},{\"up\":1,\"slots\":[") + b.slot + "]}]");
        stations_from_json(v);
        EXPECT_EQ(slot_in(3, 0), b.in) << b.slot;
        // Nothing reads past the recipe list: the prompt, the tick and the take stay sound.
        fire_state.lit = 1;
        station_prompt(stone);
        station_tick(1.0f);
        station_take(stone);
    }
    stations_from_json(json_parse("[{},{},{},{\"up\":0}]"));
    EXPECT_EQ(stone->active, 1);
}

}  // namespace
