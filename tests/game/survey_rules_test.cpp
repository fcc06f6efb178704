// Survey rules in play: the neutral values outside a survey, the rate factors through the event's
// chapters, the Night Shift, the Beetle Kill, token finds, and the blocked route with its guard and
// its logs.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"

namespace {

// Sets the survey's fields by hand instead of starting one through the story, so each rule and
// event can be tried apart from the planned combinations. The terms outside the survey, such as
// gear, pack and difficulty, are put to known values.
struct SurveyRules : testing::Test {
    // A deque because thing_list points at its elements, and adding at the end does not move them.
    std::deque<Thing> things;
    MapDef* saved_map = nullptr;
    void SetUp() override {
        saved_map = map_current;
        map_current = nullptr;
        species_init();
        items_init();
        gear_table_init();
        survey_plan_reset();
        survey_state = SurveyState{};
        story_state.chapter = 0;
        story_state.chapter_count = 6;
        thing_list.clear();
        toast_clear();
        hiker_state = HikerState{};
        survey_guard = {0.0f, 0.0f, false, 0.0f};
        // -1 means that no logs have been laid yet. A value left by an earlier test could stop the
        // next one from laying its own.
        survey_debris_laid = -1;
        party_mode = 0;
        settings_diff = 1;
        for (int& g : gear_tiers) g = 0;
        for (int& p : pack_counts) p = 0;
        // The camp and the trailhead stand thousands of metres away, so neither shrinks a blocked
        // circle unless a test moves it closer.
        camp_spawn = {-5000.0f, -5000.0f, 0.0f};
        town_point.x = 5000.0f;
        town_point.z = 5000.0f;
    }
    void TearDown() override {
        thing_list.clear();
        map_current = saved_map;
    }
    // A survey running with the stated event, condition and rule.
    static void in_survey(int event, int cond, int rule, int until = 3) {
        survey_state.arc = 1;
        survey_state.survey_n = 9;
        survey_state.event = event;
        survey_state.condition = cond;
        survey_state.rule = rule;
        survey_state.event_until = until;
    }
    Thing* add_thing(int kind, int id, float x, float z) {
        Thing t{};
        t.kind = kind;
        t.id = id;
        t.x = x;
        t.z = z;
        t.active = 1;
        things.push_back(t);
        thing_list.push_back(&things.back());
        return &things.back();
    }
};

TEST_F(SurveyRules, OutsideASurveyEverythingIsNeutral) {
    // Each factor is multiplied into a rate, so exactly 1 leaves the ordinary game as it is.
    for (float f : {survey_hunger_factor(), survey_cold_factor(), survey_regrow_factor(), survey_price_factor(),
                    survey_bite_factor(), survey_wariness_factor(), survey_carry_factor(), survey_call_wait_factor()})
        EXPECT_EQ(f, 1.0f);
    EXPECT_FLOAT_EQ(survey_water_illness_chance(), 0.125f);
    settings_diff = 3;
    EXPECT_EQ(survey_water_illness_chance(), 0.0f) << "Gentle";
    settings_diff = 1;
    gear_tiers[12] = 1;
    EXPECT_EQ(survey_water_illness_chance(), 0.0f) << "the water filter";
    EXPECT_FALSE(survey_vendor_closed(1));
    EXPECT_FALSE(survey_fire_banned());
    EXPECT_FALSE(survey_tracks_only());
    EXPECT_FALSE(survey_judged_on_behaviour());
    EXPECT_TRUE(survey_gear_line_hidden(12));
    EXPECT_TRUE(survey_gear_line_hidden(13));
    EXPECT_FALSE(survey_gear_line_hidden(3));
    EXPECT_EQ(survey_blocked_sign(), -1);
    EXPECT_EQ(survey_valley_event(), -1);
    EXPECT_EQ(survey_firewood_yield(3), 3);
    EXPECT_FALSE(survey_route_blocked(0.0f, 0.0f));
}

TEST_F(SurveyRules, FactorsAndRulesInASurvey) {
    in_survey(1, 1, 0);  // The Early Snow in a Cold Year: 1.35 x 1.2 cold
    struct Case {
        int chapter;
        float cold;
    };
    // In chapter 4 the event's share has ended and the condition's 1.2 is left, as a condition
    // lasts for the whole survey.
    for (const Case& c : {Case{0, 1.62f}, Case{3, 1.62f}, Case{4, 1.2f}}) {
        story_state.chapter = c.chapter;
        EXPECT_NEAR(survey_cold_factor(), c.cold, 0.001f) << "chapter " << c.chapter;
    }
    EXPECT_EQ(survey_hunger_factor(), 1.0f);
    EXPECT_EQ(survey_water_illness_chance(), 1.0f) << "Giardia in the Creek";
    survey_state.rule = 1;
    EXPECT_EQ(survey_carry_factor(), 0.5f);
    survey_state.rule = 2;
    // Vendors 1 and 2 stay shut in chapters 0 and 1 and open at index 2. The text below calls that
    // chapter 3, because readers count from 1. Vendor 0 is open throughout.
    for (int ch : {0, 1, 2}) {
        story_state.chapter = ch;
        EXPECT_EQ(survey_vendor_closed(1), ch < 2) << ch;
        EXPECT_EQ(survey_vendor_closed(2), ch < 2) << ch;
        EXPECT_FALSE(survey_vendor_closed(0));
    }
    EXPECT_EQ(survey_vendor_closed_text(1),
              vendor_names[1] + " is not open until the road crew has been through - chapter 3 of this survey.");
    // The survey's own line is shown and the other one of the pair stays hidden.
    survey_state.gear_line = 13;
    EXPECT_TRUE(survey_gear_line_hidden(12));
    EXPECT_FALSE(survey_gear_line_hidden(13));
    survey_state.rule = 7;
    EXPECT_FLOAT_EQ(survey_call_wait_factor(), 0.4f);
}

TEST_F(SurveyRules, NightShiftHidesGroundAnimalsByDay) {
    in_survey(0, 0, 6);
    // The bird is looked up in the species table instead of being given by number, so the test
    // holds if the species are reordered around it.
    int bird = -1;
    for (int s = 0; s < SPECIES_COUNT; ++s)
        if (species_table.bird[s]) bird = s;
    ASSERT_GE(bird, 0);
    Animal deer{}, legend{}, horse{}, crow{};
    deer.sp = 0;
    legend.sp = 2;
    legend.legend = 1;
    horse.sp = 9;
    crow.sp = bird;
    struct Case {
        float hour;
        bool deer;
    };
    // Hiding covers the middle of the day. 9:00 and 17:00 themselves are outside it, so an animal
    // may be about at both hours. The legend, the horse and the birds are exempt at each hour
    // tried.
    for (const Case& c : {Case{9.0f, false}, Case{12.0f, true}, Case{17.0f, false}, Case{3.0f, false}}) {
        clock_hour = c.hour;
        EXPECT_EQ(survey_day_hidden(&deer), c.deer) << c.hour;
        EXPECT_FALSE(survey_day_hidden(&legend));
        EXPECT_FALSE(survey_day_hidden(&horse));
        EXPECT_FALSE(survey_day_hidden(&crow));
    }
}

TEST_F(SurveyRules, BeetleKillHalvesFirewoodAtLeastOne) {
    in_survey(9, 0, -1);
    // Half, rounded down, but at least 1: 5 gives 2, 3 gives 1, and 1 stays 1 where plain division
    // would give 0.
    const int want[6] = {0, 1, 1, 1, 2, 2};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(survey_firewood_yield(n), want[n]) << n;
    story_state.chapter = 4;
    EXPECT_EQ(survey_firewood_yield(5), 5) << "past the event's chapters";
}

TEST_F(SurveyRules, TokenFindsMatchTheirAction) {
    in_survey(0, 0, -1);
    survey_state.token_item = 61;
    rng_streams_init();
    int found = 0;
    // A find is a matter of chance, so one miss would prove nothing. Two hundred tries without a
    // find show that the action does not match.
    for (int i = 0; i < 200; ++i) found += survey_token_chance(1, 2) ? 1 : 0;
    EXPECT_EQ(found, 0) << "a bear's track never turns up an antler";
    for (int i = 0; i < 200; ++i) found += survey_token_chance(0, -1) ? 1 : 0;
    EXPECT_EQ(found, 0) << "firewood does not match the antler";
    // The first argument is the kind of action, 1 for reading a track and 0 for firewood, and the
    // second is the species, 0 for the deer. The loop stops at the first find, so exactly one
    // antler lands in the pack.
    for (int i = 0; i < 200 && found == 0; ++i) found += survey_token_chance(1, 0) ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(pack_counts[61], 1);
    EXPECT_EQ(toast_lines.text[toast_lines.count - 1],
              std::string("And ") + item_name(61) + " - where elk and deer walk: read their tracks.");
    pack_counts[61] = carry_capacity(61);
    // A full pack must refuse the find before the count or the toast changes, even on an elk's
    // track, which matches.
    toast_clear();
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(survey_token_chance(1, 1));
    EXPECT_EQ(toast_lines.count, 0) << "no room, no find";
}

TEST_F(SurveyRules, SummitRadiusKeepsClearOfOtherPlaces) {
    in_survey(8, 0, -1);
    const Thing* summit = add_thing(6, 3, 0.0f, 0.0f);
    // With nothing near, the summit gets its full 140 m. A place closer than about 233 m cuts this
    // to 0.6 of its distance, so a hiker can still reach it.
    EXPECT_FLOAT_EQ(survey_block_radius(3, *summit), 140.0f);
    Thing* overlook = add_thing(6, 1, 200.0f, 0.0f);
    EXPECT_FLOAT_EQ(survey_block_radius(3, *summit), 120.0f) << "0.6 of the way to the Overlook";
    // An inactive sign no longer limits the circle, which leaves the camp as the nearest place:
    // 0.6 x 150 = 90.
    overlook->active = 0;
    camp_spawn = {0.0f, 150.0f, 0.0f};
    EXPECT_FLOAT_EQ(survey_block_radius(3, *summit), 90.0f) << "the camp spot";
    camp_spawn = {-5000.0f, -5000.0f, 0.0f};
    town_point.x = 0.0f;
    town_point.z = -100.0f;
    EXPECT_FLOAT_EQ(survey_block_radius(3, *summit), 60.0f) << "the trailhead";
    town_point.x = town_point.z = 5000.0f;
    const Thing* shore = add_thing(6, 2, 1000.0f, 0.0f);
    // Event 7 shuts sign 2 instead, with a radius of 90 m. The point 50 m away from it is
    // therefore inside.
    survey_state.event = 7;
    EXPECT_FLOAT_EQ(survey_block_radius(2, *shore), 90.0f);
    // Shut while the chapter is below the event's last one.
    EXPECT_TRUE(survey_route_blocked(1000.0f, 50.0f));
    // The route opens on reaching the event's last chapter, one chapter sooner than the event's
    // other effects end.
    story_state.chapter = 3;
    EXPECT_FALSE(survey_route_blocked(1000.0f, 50.0f));
}

TEST_F(SurveyRules, GuardPutsBackEveryStepAndToastsOnce) {
    in_survey(7, 0, -1);
    add_thing(6, 2, 0.0f, 0.0f);
    // 30 m from the shut sign is inside the circle. Without an earlier free position the guard has
    // nowhere to put the hiker, so it must not move them.
    hiker_state.x = 30.0f;
    hiker_state.z = 0.0f;
    survey_route_guard(0.02f);
    EXPECT_EQ(hiker_state.x, 30.0f) << "nothing recorded yet: left where it is";
    // Outside the circle the guard records the position, and this is where later steps are sent
    // back to.
    hiker_state.x = 200.0f;
    survey_route_guard(0.02f);
    EXPECT_TRUE(survey_guard.has_free);
    for (int walk = 0; walk < 2; ++walk) {
        hiker_state.x = 60.0f;
        // The two walks are one second apart, under the 4 s between toasts. Both are put back, but
        // the text appears once.
        survey_route_guard(1.0f);
        EXPECT_EQ(hiker_state.x, 200.0f) << "put back, walk " << walk;
    }
    EXPECT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0],
              "Fallen timber, head high, all the way along. Not until the crew has cut a way through.");
    survey_route_guard(4.0f);
    hiker_state.x = 60.0f;
    survey_route_guard(0.02f);
    EXPECT_EQ(toast_lines.count, 2) << "the toast again after 4 s";
    // A swimmer moves by x and z only.
    hiker_state.x = 60.0f;
    // The height must stay as it is while swimming, and the speed drops to 0 along with the step
    // back.
    hiker_state.y = -1.5f;
    hiker_state.swimming = 1;
    hiker_state.speed = 2.0f;
    survey_route_guard(0.02f);
    EXPECT_EQ(hiker_state.x, 200.0f);
    EXPECT_EQ(hiker_state.y, -1.5f);
    EXPECT_EQ(hiker_state.speed, 0.0f);
}

TEST_F(SurveyRules, DebrisRingsTheShutSignOnDryGroundOnly) {
    // A flat field 2 m high, owned by this test. The global height field is pointed at it below,
    // so the old pointer has to be restored before the vector is destroyed.
    std::vector<float> field((size_t)TERRAIN_N * TERRAIN_N, 2.0f);
    float* saved_field = height_field;
    const TerrainFrame saved_frame = terrain_frame;
    terrain_frame = TerrainFrame{};
    // The point at angle 0 (straight along +z, 90 m) stands only 0.5 m above the water.
    const float texel = 2.0f * (float)terrain_frame.half / (float)TERRAIN_N;
    // Turns world metres into cells by adding half the map and dividing by the cell size. The
    // patch reaches six cells to each side, so the low ground surrounds the point and not just one
    // sample of it.
    const int cx = (int)((0.0f + terrain_frame.half) / texel), cz = (int)((90.0f + terrain_frame.half) / texel);
    for (int z = cz - 6; z <= cz + 6; ++z)
        for (int x = cx - 6; x <= cx + 6; ++x) field[(size_t)z * TERRAIN_N + (size_t)x] = 0.5f;
    height_field = field.data();
    terrain_texel_scale = 0.0f;
    in_survey(7, 0, -1);
    add_thing(6, 2, 0.0f, 0.0f);
    survey_block_debris();
    int logs = 0;
    for (const Thing* t : thing_list) {
        if (t->kind != 32) continue;
        ++logs;
        // The id holds the event in its low four bits and the survey above them: 7 + 16 x 9 = 151.
        // Logs of another event or survey can be told apart by it.
        EXPECT_EQ(t->id, 7 + 16 * 9);
        EXPECT_EQ(t->active, 1) << "shown while the route is shut";
        EXPECT_GT(std::fabs(t->z - 90.0f) + std::fabs(t->x), 1.0f) << "the low point is skipped";
    }
    // The ring without its low point. Eleven also shows that the skipped log is left out and not
    // moved to another place.
    EXPECT_EQ(logs, 11);
    survey_block_debris();
    int again = 0;
    for (const Thing* t : thing_list) again += t->kind == 32 ? 1 : 0;
    EXPECT_EQ(again, 11) << "laid once per survey and map";
    story_state.chapter = 3;
    // Opening the route keeps the logs in the list and turns them inactive, so the loop below
    // still finds them.
    survey_block_debris();
    for (const Thing* t : thing_list) {
        if (t->kind == 32) {
            EXPECT_EQ(t->active, 0) << "the crew has opened the route";
        }
    }
    // Runs even after a failed check, because EXPECT does not leave the test. Later tests would
    // otherwise read heights from freed memory.
    height_field = saved_field;
    terrain_frame = saved_frame;
    terrain_texel_scale = 0.0f;
}

}  // namespace
