// Eating, drinking and item actions, drinking from the water with its chance of "The runs", and the
// gear lines with buying, saves and the upgrade page's rows, on the generated "tavrin" (its real shore
// and water bodies) with the survey and difficulty set as module state.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/game/tavrin_camp_fixture.h"
#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/campfire.h"
#include "game/camp/stations.h"
#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/eating.h"
#include "game/items/effects.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/items/recipes.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "ui/bindings.h"
#include "ui/settings.h"

namespace {

// Copies the first toast_lines.count entries into a vector, so back() is the last line in the
// array and front() the first. Both are undefined on an empty list, so a test that expects silence
// must read toast_lines.count instead.
std::vector<std::string> toasts() { return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count); }

// The game keeps its state in globals that outlive a test. The suite set-up does the costly part
// once, entering the camp and finding a shore; SetUp then puts the globals back before each test.
struct Eat : testing::Test {
    // Static because gtest builds a new fixture object for each test, while the shore is searched
    // for only once.
    static float shore_x, shore_z;

    // The suites after this one find the flat test world they started with.
    static void TearDownTestSuite() { tavrintest::camp_leave(); }

    // The camp has to be entered first: the sign search, the camp ring and the terrain heights
    // below all read the world it brings in. The search moves the hiker about, which does no harm
    // because SetUp places him again.
    static void SetUpTestSuite() {
        ASSERT_TRUE(tavrintest::camp_enter());
        gear_table_init();
        // A dry spot by the lake: out from the camp towards the Lakeshore sign's water.
        hiker_state = {};
        const Thing* sign = nullptr;
        for (const Thing* t : thing_list)
            if (t->kind == 6 && t->id == 0) sign = t;
        ASSERT_NE(sign, nullptr);
        // dx / len and dz / len form a unit vector from the camp ring through the sign, so adding
        // d times it walks straight on past the sign, away from camp.
        const float dx = sign->x - camp_ring.x, dz = sign->z - camp_ring.z, len = std::sqrt(dx * dx + dz * dz);
        // Tries a point every quarter metre, up to 39.75 m beyond the sign, and keeps the first
        // that fits. The hiker himself is moved because water_reachable takes no position and
        // works from where he stands.
        for (float d = 0.0f; d < 40.0f; d += 0.25f) {
            hiker_state.x = sign->x + dx / len * d;
            hiker_state.z = sign->z + dz / len * d;
            hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
            // Both halves are needed. water_reachable also gives 1 for a hiker wading in the
            // shallows, so ground above the water level is what makes the spot dry; asking for
            // exactly 1 leaves out the 2 given for water lying high.
            if (hiker_state.y > water_level_at(hiker_state.x, hiker_state.z) && water_reachable() == 1) {
                shore_x = hiker_state.x;
                shore_z = hiker_state.z;
                return;
            }
        }
        FAIL() << "no shore found beyond the Lakeshore sign";
    }

    // Some tests also call this halfway through to begin a fresh case, so a global that a test
    // changes belongs here or must be put back by the test itself. host_settings is not reset
    // here.
    void SetUp() override {
        party_mode = 0;
        net_role = 0;
        ride_mode = 0;
        screen_id = 1;
        clock_day = 1;
        first_day_checklist = 0;
        story_flags = 0;
        berries_picked = 0;
        settings_diff = 1;
        settings_thirst = 1;
        survey_state = SurveyState{};
        weather_state = {};
        valley_event = {-1, 0, 3, 0};
        needs = {80.0f, 60.0f, 50.0f, 50.0f};
        for (int& c : pack_counts) c = 0;
        gear_reset();
        money = 0;
        rep = 0;
        jacket_worn = 0;
        held_item = {-1, 0, 0};
        effects_clear();
        camp_reset();
        for (Thing* t : thing_list)
            if (t && t->kind == 25) thing_hide(t);
        hiker_state = {};
        // This comes after hiker_state is cleared, or the position would be wiped. 1.5 m from the
        // ring is within the 3.5 m that fire actions need, so tests start beside the fire.
        stand(camp_ring.thing->x + 1.5f, camp_ring.thing->z);
        // Last, so that no toast raised by the resets above is still there when the test begins.
        toast_clear();
    }

    // Puts the feet on the terrain, even where water covers it, and leaves the swimming flag as it
    // was. A spot under shallow water therefore counts as wading.
    static void stand(float x, float z) {
        hiker_state.x = x;
        hiker_state.z = z;
        hiker_state.y = terrain_height(x, z);
    }
    static void at_shore() { stand(shore_x, shore_z); }
};
float Eat::shore_x = 0.0f, Eat::shore_z = 0.0f;

TEST_F(Eat, Verbs) {
    // With the fire lit and the hiker 1.5 m from it, kinds 2 and 29 get their "at fire" verbs.
    fire_state = {1, 100.0f};
    // An empty verb means the item offers no action. EXPECT_STREQ tells an empty string from a
    // null pointer, so these rows also require a real string.
    struct Row {
        int kind;
        const char* verb;
    } rows[] = {
        {2, "Cook at fire"}, {26, "Drink"},  {54, "Drink"},  {29, "Brew at fire"}, {27, "Eat"},       {3, "Eat"},
        {57, "Eat"},         {22, "Drink"},  {58, "Drink"},  {10, "Place"},        {59, "Place"},     {16, "Insert"},
        {19, "Wear"},        {20, "Feed horse"}, {21, ""},   {64, "Scatter"},      {13, "Hold"},      {12, ""},
        {33, ""},            {7, ""},        {60, ""},       {61, ""},             {62, ""},          {34, ""},
    };
    for (const Row& r : rows) EXPECT_STREQ(item_action_verb(r.kind), r.verb) << r.kind;
    jacket_worn = 1;
    EXPECT_STREQ(item_action_verb(19), "Take off");
    held_item.kind = 13;
    EXPECT_STREQ(item_action_verb(13), "Put away");
    // 5 m is beyond the fire's reach, so the same fish changes from cooking to eating raw though
    // the fire still burns.
    stand(camp_ring.thing->x + 5.0f, camp_ring.thing->z);
    EXPECT_STREQ(item_action_verb(2), "Eat raw");
    // -1 is the kind held_item carries when the hand is empty; it must give an empty verb.
    EXPECT_STREQ(item_action_verb(-1), "");
}

// Using kind 2 by the fire starts a recipe rather than a meal. With a kind 0 in the pack both are
// used up for output 47; without one the fish alone goes in for output 3.
TEST_F(Eat, RawTroutByTheFire) {
    fire_state = {1, 100.0f};
    pack_counts[2] = 1;
    pack_counts[0] = 1;
    item_use(2);
    EXPECT_EQ(pack_counts[2], 0);
    EXPECT_EQ(pack_counts[0], 0);
    // A slot holds the recipe index plus one, so recipe 0 is stored as 1. The second fish goes
    // into the next slot, 13, while the first is still cooking.
    EXPECT_EQ(station_slots.in[12], recipe_for_output(47) + 1);
    EXPECT_EQ(toasts().back(), "Skewered trout: 6 minutes at a lit fire.");
    pack_counts[2] = 1;
    item_use(2);
    EXPECT_EQ(station_slots.in[13], recipe_for_output(3) + 1);
    // Away from the fire it is eaten raw.
    stand(camp_ring.thing->x + 5.0f, camp_ring.thing->z);
    pack_counts[2] = 1;
    needs.food = 20.0f;
    item_use(2);
    EXPECT_EQ(pack_counts[2], 0);
    // Raw fish is worth 10 food: 20 becomes 30. The slot count staying at 2 shows that nothing was
    // put on the fire this time.
    EXPECT_FLOAT_EQ(needs.food, 30.0f);
    EXPECT_EQ(station_slots_used(3), 2);
}

TEST_F(Eat, NeedsCapAndSnacks) {
    // Close enough to the top that the meal would overshoot; the result must stop at 100.
    needs.food = 95.0f;
    pack_counts[3] = 1;
    EXPECT_TRUE(food_eat(3));
    EXPECT_FLOAT_EQ(needs.food, 100.0f);
    EXPECT_EQ(toasts().back(), "Trout (cooked). That will do.");
    EXPECT_EQ(story_flags & 2, 2);
    // The only cooked trout was eaten just above, so a second call finds an empty count and
    // returns false.
    EXPECT_FALSE(food_eat(3));
    pack_counts[33] = 1;
    EXPECT_FALSE(food_eat(33));  // a wild onion has no value of its own
    EXPECT_EQ(pack_counts[33], 1);

    needs.energy = 90.0f;
    pack_counts[26] = 1;
    EXPECT_TRUE(drink_snack(26));
    EXPECT_FLOAT_EQ(needs.energy, 100.0f);
    EXPECT_EQ(toasts().back(), "Cold and far too sweet. It works.");
    // The crash is added together with the fizz but waits out a delay of 20. Both are in the list
    // at once, while the sum for kind 0 is still 8.
    ASSERT_EQ(timed_effects.count, 2);
    EXPECT_EQ(timed_effects.label[0], "Fizz");
    EXPECT_EQ(timed_effects.label[1], "Sugar crash");
    EXPECT_FLOAT_EQ(timed_effects.delay[1], 20.0f);
    EXPECT_FLOAT_EQ(effect_sum(0), 8.0f);

    // Coffee wants a lit fire within 3.5 m: 4 m away it stays in the pack.
    fire_state = {1, 100.0f};
    stand(camp_ring.thing->x + 4.0f, camp_ring.thing->z);
    pack_counts[29] = 1;
    EXPECT_FALSE(drink_snack(29));
    EXPECT_EQ(pack_counts[29], 1);
    EXPECT_EQ(toasts().back(), "Coffee wants hot water: brew it at a lit fire.");
    // 3 m is inside the reach, and item_use leads to the same brewing that drink_snack refused at
    // 4 m.
    stand(camp_ring.thing->x + 3.0f, camp_ring.thing->z);
    item_use(29);
    EXPECT_EQ(pack_counts[29], 0);
    EXPECT_FLOAT_EQ(effect_sum(1), 6.0f);

    // Dishes with two meal effects add both under the dish's name.
    effects_clear();
    pack_counts[48] = 1;
    item_use(48);
    ASSERT_EQ(timed_effects.count, 2);
    EXPECT_EQ(timed_effects.kind[1], 3);
    // 6554 / 65536 is 0.1 rounded to the nearest 65536th, about 0.100006. A plain 0.1f would be
    // too far off for EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(timed_effects.mag[1], 6554.0f / 65536.0f);
    EXPECT_EQ(timed_effects.label[1], "Trout and onion");
    EXPECT_EQ(timed_effects.meal[0], 1);

    struct Say {
        int kind;
        const char* text;
    } says[] = {{57, "Burnt. Still food, of a kind."}, {54, "Yarrow tea, drunk hot."},
                {58, "Boiled, cooled, and safe."},     {1, "Huckleberries. That will do."}};
    // food_eat takes drinks as well as food. The kind 1 row is the one that raises berries_picked,
    // from 0 to 1.
    for (const Say& s : says) {
        pack_counts[s.kind] = 1;
        EXPECT_TRUE(food_eat(s.kind));
        EXPECT_EQ(toasts().back(), s.text);
    }
    EXPECT_EQ(berries_picked, 1);
}

// The outcome is random, so seeds from 1 to 39 are tried until both messages have turned up. The
// seeds are fixed, which makes every run follow the same path.
TEST_F(Eat, RawPuffballBothWays) {
    std::set<std::string> seen;
    for (uint32_t s = 1; s < 40 && seen.size() < 2; ++s) {
        SetUp();
        // Seeded after SetUp, so the roll for eating starts from s whatever the reset did.
        rng_seed(0, s);
        pack_counts[32] = 1;
        ASSERT_TRUE(food_eat(32));
        const std::string said = toasts().back();
        seen.insert(said);
        // The message and the effect must agree: the bad outcome adds one effect of -8, the
        // harmless one adds none.
        if (said == "Raw, and it sits badly.") {
            ASSERT_EQ(timed_effects.count, 1);
            EXPECT_EQ(timed_effects.label[0], "Something you ate");
            EXPECT_FLOAT_EQ(timed_effects.mag[0], -8.0f);
        } else {
            EXPECT_EQ(said, "Raw. It fills a hole, barely.");
            EXPECT_EQ(timed_effects.count, 0);
        }
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Eat, GiardiaAtTheLake) {
    at_shore();
    ASSERT_EQ(water_reachable(), 1);
    survey_state.arc = 1;
    survey_state.survey_n = 2;
    survey_state.rule = 0;
    needs.water = 40.0f;
    water_drink();
    // A drink from the lake adds 35 water, 40 to 75, even when it makes the hiker ill.
    EXPECT_FLOAT_EQ(needs.water, 75.0f);
    EXPECT_EQ(toasts().back(), "You drink it straight from the lake, and an hour later you regret it.");
    EXPECT_EQ(first_day_checklist, 1 << 3);
    Val trip = json_object();
    effects_to_json(trip);
    // One drink adds two effects, kinds 8 and 0, under the same label. The whole text is compared,
    // so a change in key names or key order of the save format shows up here.
    EXPECT_EQ(json_write(json_object_get(trip, "effects")),
              "[{\"k\":8,\"m\":-5000,\"t\":360000,\"b\":0,\"d\":0,\"l\":\"The runs\"},"
              "{\"k\":0,\"m\":-3000,\"t\":360000,\"b\":0,\"d\":0,\"l\":\"The runs\"}]");

    // Never on Gentle, never with the filter, never with thirst off; a bottle of it likewise.
    struct Case {
        // Each row changes one thing from the risky setting of difficulty 1, no filter and thirst
        // on, so each protection is shown to be enough by itself.
        int diff, filter, thirst;
    } safe[] = {{3, 0, 1}, {1, 1, 1}, {1, 0, 0}};
    for (const Case& c : safe) {
        SetUp();
        // SetUp leaves the hiker at camp, so he has to be brought back to the water for every
        // case.
        at_shore();
        survey_state.arc = 1;
        survey_state.rule = 0;
        settings_diff = c.diff;
        gear_tiers[12] = c.filter;
        settings_thirst = c.thirst;
        // Illness is a matter of chance, so one drink without it would show little.
        for (int i = 0; i < 5; ++i) water_drink();
        EXPECT_EQ(timed_effects.count, 0) << c.diff << c.filter << c.thirst;
        EXPECT_EQ(toasts().back(), "Straight from the lake. It tastes of the lake.");
        // The bottle goes through food_eat rather than water_drink, yet must obey the same three
        // conditions.
        pack_counts[22] = 1;
        EXPECT_TRUE(food_eat(22));
        EXPECT_EQ(toasts().back(), "A bottle of lake water, drunk as it came.");
    }
    SetUp();
    survey_state.arc = 1;
    survey_state.rule = 0;
    pack_counts[22] = 1;
    food_eat(22);
    // Looks at the first toast, since others may follow it. The hiker is at camp here: a bottle
    // needs no water in reach.
    EXPECT_EQ(toasts().front(), "Bottled straight from the lake, and it tells on you later.");
    EXPECT_EQ(timed_effects.count, 2);
    // A guest goes by the host's difficulty.
    SetUp();
    at_shore();
    survey_state.arc = 1;
    survey_state.rule = 0;
    party_mode = 2;
    // The local difficulty is still 1, which allows illness, so a count of 0 can only come from
    // the host's 3.
    host_settings = {3, 1};
    water_drink();
    EXPECT_EQ(timed_effects.count, 0);
    // Put back by hand because SetUp does not touch host_settings, and later tests would otherwise
    // inherit the 3.
    host_settings = {1, 1};
}

TEST_F(Eat, WhereTheWaterIsInReach) {
    at_shore();
    // The key's name is read from the bindings, so the expected prompt follows whatever key is
    // bound to use.
    const std::string K = binding_text(ACT_USE);
    // Drinking is offered below 90 water and refused from 90 on, where the prompt is empty too.
    // With thirst off the level no longer matters.
    needs.water = 89.9f;
    EXPECT_TRUE(water_can_drink());
    EXPECT_EQ(water_prompt(), "[" + K + "] Drink from the lake");
    needs.water = 90.0f;
    EXPECT_FALSE(water_can_drink());
    EXPECT_EQ(water_prompt(), "");
    settings_thirst = 0;
    EXPECT_TRUE(water_can_drink());
    settings_thirst = 1;
    needs.water = 50.0f;
    // Swimming or riding finds none; standing in the shallows does.
    hiker_state.swimming = 1;
    EXPECT_EQ(water_reachable(), 0);
    hiker_state.swimming = 0;
    ride_mode = 1;
    EXPECT_EQ(water_reachable(), 0);
    ride_mode = 0;
    // Into the water a little, feet on the bottom.
    const float dx = shore_x - camp_ring.x, dz = shore_z - camp_ring.z, len = std::sqrt(dx * dx + dz * dz);
    bool waded = false;
    // Steps outward from the dry shore, on the same line from camp, until the water is shallow
    // enough to stand in.
    for (float d = 0.25f; d < 10.0f && !waded; d += 0.25f) {
        const float x = shore_x + dx / len * d, z = shore_z + dz / len * d;
        const float depth = water_level_at(x, z) - terrain_height(x, z);
        // More than 0.05 m makes sure the spot is really under water; less than 0.4 m keeps it to
        // wading depth.
        if (depth > 0.05f && depth < 0.4f) {
            stand(x, z);
            waded = true;
        }
    }
    // If no such spot were found, the hiker would still be on the dry shore and the next check
    // would pass without testing wading.
    ASSERT_TRUE(waded);
    EXPECT_EQ(water_reachable(), 1);
    // Dry ground at camp is out of reach of any water.
    stand(camp_ring.thing->x, camp_ring.thing->z);
    EXPECT_EQ(water_reachable(), 0);

    // A range water spot: 2.9 m away, within 1.2 m below the feet; 2 where it lies high above its water.
    Thing* spot = thing_new(25, "", hiker_state.x + 2.9f, hiker_state.z, 0.0f, 0.0f, 3.0f, 0);
    // A positive value puts the spot below the feet, a negative one above. 1.1 m below and 0.4 m
    // above are in reach, 1.3 m below and 0.6 m above are not.
    struct Case {
        float below;
        int want;
    } cases[] = {{1.3f, 0}, {1.1f, 1}, {-0.4f, 1}, {-0.6f, 0}};
    // The ground is generated, so the expected value is worked out from it: 2 when the spot's
    // ground is over 3 m above the water level there, otherwise 1.
    const int high = terrain_height(spot->x, spot->z) > water_level_at(spot->x, spot->z) + 3.0f ? 2 : 1;
    for (const Case& c : cases) {
        spot->y = hiker_state.y - c.below;
        EXPECT_EQ(water_reachable(), c.want ? high : 0) << c.below;
    }
    // Level with the feet again, so that the next two checks depend only on hiding and on
    // distance.
    spot->y = hiker_state.y;
    thing_hide(spot);  // inactive spots count too
    EXPECT_EQ(water_reachable(), high);
    spot->x += 0.2f;  // 3.1 m
    EXPECT_EQ(water_reachable(), 0);
    // The snowmelt line belongs to a result of 2, so it is checked only where the terrain gives
    // that. The spot is moved back to 2.9 m first, and 10 water is well under the limit of 90.
    if (high == 2) {
        spot->x -= 0.2f;
        needs.water = 10.0f;
        water_drink();
        EXPECT_EQ(toasts().back(), "Snowmelt, and cold enough to hurt.");
    }
}

TEST_F(Eat, LeavingItemsAndTheJacket) {
    pack_counts[39] = 2;
    // Takes one of the two away. Flint is no feed, so it gets the plain "Dropped" message.
    item_leave_as_feed(39);
    EXPECT_EQ(pack_counts[39], 1);
    EXPECT_EQ(toasts().back(), "Dropped Flint.");
    pack_counts[2] = 1;
    item_leave_as_feed(2);
    EXPECT_EQ(pack_counts[2], 0);
    // rfind with position 0 can match only at the very start, so any result but 0 means the
    // message does not begin with "Dropped".
    EXPECT_NE(toasts().back().rfind("Dropped", 0), 0u);  // feed goes down, not dropped
    pack_counts[19] = 1;
    item_use(19);
    EXPECT_EQ(jacket_worn, 1);
    EXPECT_EQ(toasts().back(), "Warm. The jacket holds the heat in.");
    // Clears the message about putting the jacket on, so a count of 0 shows that taking it off
    // says nothing.
    toast_clear();
    item_use(19);
    EXPECT_EQ(jacket_worn, 0);
    EXPECT_EQ(toast_lines.count, 0);
    // A sample bottle has no action at all.
    pack_counts[21] = 1;
    item_use(21);
    EXPECT_EQ(pack_counts[21], 1);
    pack_counts[18] = 0;
    camera_check(0);
    EXPECT_EQ(toasts().back(), "You have no camera.");
}

// ---- gear

TEST_F(Eat, GearTableAndSaves) {
    for (int l = 0; l < GEAR_LINES; ++l) EXPECT_EQ(gear_tiers[l], l == 1 ? 1 : 0) << l;
    EXPECT_STREQ(gear_tier_name(1, 1), "Camera");
    EXPECT_STREQ(gear_tier_name(1, 0), "none");
    EXPECT_STREQ(gear_tier_name(0, 4), "Ranger's radar");
    EXPECT_STREQ(gear_tier_name(16, 3), "Botanist's glass");
    EXPECT_STREQ(gear_next_name(1), "Zoom lens");
    EXPECT_EQ(gear_next_price(1), 150);
    EXPECT_EQ(gear_next_rep(1), 18);
    int names = 0;
    for (int l = 0; l < GEAR_LINES; ++l)
        for (int t = 1; t <= gear_table.max_tier[l]; ++t) names += gear_tier_name(l, t)[0] != 0;
    // Counts the tiers that have a name across all lines. Adding or removing a named tier means
    // changing this number.
    EXPECT_EQ(names, 39);

    // A short array keeps the reset values; a tier past the max loads and reads as the line's best;
    // a negative one reads 0; the tools in the pack imply their first tier.
    Val trip = json_parse("{\"gear\":[2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,99]}");
    gear_from_json(trip);
    EXPECT_EQ(gear_tiers[0], 2);
    EXPECT_EQ(gear_tiers[1], 0);
    EXPECT_EQ(gear_tiers[16], 99);
    EXPECT_STREQ(gear_tier_name(16, 99), "Botanist's glass");
    EXPECT_STREQ(gear_next_name(16), "");
    // Money and reputation are ample, so the refusal below can come only from the line already
    // being at its best. A refused purchase takes no money.
    money = 10000;
    rep = 100;
    EXPECT_FALSE(gear_can_buy(16));
    EXPECT_EQ(gear_buy(16), 0);
    EXPECT_EQ(money, 10000);
    gear_from_json(json_parse("{\"gear\":[3,-5]}"));
    EXPECT_EQ(gear_tiers[0], 3);
    EXPECT_EQ(gear_tiers[1], 0);
    EXPECT_EQ(gear_tiers[2], 0);
    pack_counts[18] = 1;
    pack_counts[10] = 1;
    gear_from_json(json_object());
    EXPECT_EQ(gear_tiers[1], 1);
    EXPECT_EQ(gear_tiers[7], 1);
    Val out = json_object();
    gear_to_json(out);
    EXPECT_EQ(json_write(json_object_get(out, "gear")), "[0,1,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0]");

    // Each row sets one line to one tier and names the function that should show it. Fractions are
    // in 65536ths: 36045 is about 0.55, 45875 about 0.7 and 58982 about 0.9.
    struct Factor {
        int line, tier;
        float (*read)();
        float want;
    } factors[] = {
        {1, 2, gear_lens_reach, 115.0f},          {1, 5, gear_lens_reach, 160.0f},
        {2, 3, gear_fight_factor, 36045.0f / 65536.0f}, {2, 2, gear_big_fish_chance, 2 * 7864.0f / 65536.0f},
        {5, 0, gear_stride_factor, 1.0f},          {5, 3, gear_energy_factor, 45875.0f / 65536.0f},
        {5, 1, gear_footing_factor, 58982.0f / 65536.0f}, {8, 3, gear_beam_cone, -2.0f},
        {8, 2, gear_battery_drain, 8.0f},          {9, 1, gear_sight_reach, 210.0f},
    };
    for (const Factor& f : factors) {
        // Reset for every row, so a tier left by the row before cannot affect the value.
        gear_reset();
        gear_tiers[f.line] = f.tier;
        EXPECT_FLOAT_EQ(f.read(), f.want) << f.line << " " << f.tier;
    }
    gear_reset();
    effect_add(5, 0.4f, 30.0f, 1, "Mussel broth");
    // The base of about 0.12 is multiplied by one plus the effect: 0.12 * 1.4 is about 0.168.
    EXPECT_FLOAT_EQ(gear_bite_factor(), 7864.0f / 65536.0f * 1.4f);
    EXPECT_FLOAT_EQ(gear_jacket_cold_cut(), 0.0f);
    jacket_worn = 1;
    gear_tiers[4] = 2;
    EXPECT_FLOAT_EQ(gear_jacket_cold_cut(), 47186.0f / 65536.0f);
}

TEST_F(Eat, BuyingTiers) {
    // The snare licence is free and brings a snare, unless the pack is full of them.
    bool enabled = false;
    // Money and reputation are both 0 here, so the button is enabled only because this tier asks
    // for neither. The call returns the text and sets enabled through the pointer.
    EXPECT_EQ(gear_button_label(7, &enabled), "Snare licence  free");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(gear_buy(7), 1);
    EXPECT_EQ(pack_counts[10], 1);
    EXPECT_EQ(toasts().back(), "Snare licence: yours.");
    // The padded snare wants reputation 28: the button names it and stays disabled.
    rep = 10;
    // Enough money for the tier, so reputation alone holds it back; the label then shows the
    // missing reputation in place of the price.
    money = 500;
    EXPECT_EQ(gear_button_label(7, &enabled), "Padded snare  rep 28");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(gear_buy(7), 0);
    rep = 28;
    EXPECT_EQ(gear_button_label(7, &enabled), "Padded snare  $105");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(gear_buy(7), 1);
    // 500 less 105. The snare count stays at 1 because this tier improves the snare and does not
    // bring another.
    EXPECT_EQ(money, 395);
    EXPECT_EQ(pack_counts[10], 1);
    EXPECT_TRUE(gear_padded_snare());
    // The camera's next tier hands a camera over only when the pack holds none.
    rep = 50;
    pack_counts[18] = 0;
    EXPECT_EQ(gear_buy(1), 1);
    EXPECT_EQ(pack_counts[18], 1);
    EXPECT_EQ(gear_tiers[1], 2);
    // 395 less the 150 for the zoom lens. A camera came with it because the pack had none.
    EXPECT_EQ(money, 245);
    money = 400;
    pack_counts[18] = 1;
    EXPECT_EQ(gear_buy(1), 1);
    EXPECT_EQ(pack_counts[18], 1);
    // Survey gear only while the running survey offers that line.
    money = 500;
    EXPECT_EQ(gear_buy(12), 0);
    survey_state.arc = 1;
    survey_state.survey_n = 4;
    survey_state.gear_line = 13;
    EXPECT_EQ(gear_buy(12), 0);
    survey_state.survey_n = 3;
    survey_state.gear_line = 12;
    EXPECT_EQ(gear_buy(12), 1);
    // The tier costs 90. 500 less 90 is 410, which also shows that the two refusals took nothing.
    EXPECT_EQ(money, 410);
}

TEST_F(Eat, UpgradePageLines) {
    int lines[GEAR_LINES];
    struct Page {
        int vendor;
        std::vector<int> want;
    } pages[] = {
        {2, {2, 11}},
        {0, {1, 7, 9, 10, 15}},
        {1, {0, 3, 4, 5, 6, 8, 14, 16}},
        {-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16}},
    };
    for (const Page& p : pages) {
        // Fills the array from the front and returns how many it wrote, so only the first n
        // entries may be read; the rest may be left from an earlier page.
        const int n = gear_page_lines(p.vendor, lines);
        EXPECT_EQ(std::vector<int>(lines, lines + n), p.want) << p.vendor;
    }
    survey_state.arc = 1;
    survey_state.survey_n = 5;
    survey_state.gear_line = 12;
    const int n = gear_page_lines(0, lines);
    // The offered line joins vendor 0's page in number order, between 10 and 15, not at the end.
    EXPECT_EQ(std::vector<int>(lines, lines + n), (std::vector<int>{1, 7, 9, 10, 12, 15}));
}

}  // namespace
