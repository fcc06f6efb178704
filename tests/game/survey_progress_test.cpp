// Optional chapters and grades, the survey's trip keys through the arc rebuild, and the step targets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "game/camp/world_things.h"
#include "game/hud/compass.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/records.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "runtime/json.h"
#include "tests/support/tmpdir.h"
#include "ui/ui_frame.h"

namespace {

// Each test gets a fresh home, planner, story and purse, with APPDATA pointing into a temporary
// directory. Members are destroyed in reverse order, so the environment guards go before the
// directory they refer to.
struct SurveyProgress : testing::Test {
    tvtest::TmpDir dir{"tv-optional"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    // thing_list stores pointers into this container. A deque keeps its elements where they are
    // when more are added at the end; a vector could move them and leave the list pointing at
    // freed memory.
    std::deque<Thing> things;
    void SetUp() override {
        setenv("APPDATA", dir.path.c_str(), 1);
        maps_register();
        species_init();
        gear_table_init();
        party_mode = 0;
        home_reset();
        survey_plan_reset();
        survey_state = SurveyState{};
        story_init();
        thing_list.clear();
        toast_clear();
        rep = 0;
        party_rep = 0;
        money = 0;
        wildlife_masks = WildlifeMasks{};
        trip_fish_legend = 0;
        story_state.talked = 0;
        trip_signs = 0;
        compass_points_clear();
    }
    // Runs before the fixture's members are destroyed, so the list is empty by the time the things
    // are gone.
    void TearDown() override { thing_list.clear(); }
    // Survey 9 with a hand-made list of optional chapters, each of one reputation step.
    static void optional_chapters(int n, int steps = 1) {
        // Starting the survey comes first and the reset second, so that the hand-made chapters
        // replace any the survey brought. Each step goes to the chapter added before it: with two
        // steps, chapter 0 asks for reputation 10 and 11 and pays $10 and 2 reputation.
        run_set(1, 9);
        survey_optional_reset();
        for (int c = 0; c < n; ++c) {
            survey_optional_chapter_add("Side " + std::to_string(c), "", 10 * (c + 1), 2);
            for (int j = 0; j < steps; ++j)
                survey_optional_step_add(12, 0, 10 * (c + 1) + j, "Reach " + std::to_string(10 * (c + 1) + j), "");
        }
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
    // An index past the last toast gives an empty string, so a missing toast fails the comparison
    // instead of showing an older line.
    static std::string toast_at(int i) { return i < toast_lines.count ? toast_lines.text[i] : ""; }
};

TEST_F(SurveyProgress, EachChapterDoneToastsItsNewGrade) {
    optional_chapters(3);
    const char* words[3] = {"bronze", "silver", "gold"};
    for (int c = 0; c < 3; ++c) {
        toast_clear();
        // Set anew for each round. The reward lifts 10 to 12, still short of the 20 that the next
        // chapter needs, so each pass completes exactly one chapter.
        rep = 10 * (c + 1);
        survey_optional_progress(0.02f);
        ASSERT_EQ(toast_lines.count, 2) << c;
        EXPECT_EQ(toast_at(0), "Optional: Reach " + std::to_string(10 * (c + 1)));
        EXPECT_EQ(toast_at(1), "Optional chapter done: Side " + std::to_string(c) + "   +$" + std::to_string(10 * (c + 1)) +
                                   "  +2 rep. The trophy is " + words[c] + " now.");
    }
    // One bit for each finished chapter: 1 + 2 + 4 = 7. The money is 10 + 20 + 30.
    EXPECT_EQ(survey_optional.sv_opt, 7);
    EXPECT_EQ(money, 60);
    EXPECT_EQ(survey_grade(), 2);
    EXPECT_EQ(home_trophy_index("survey:9"), -1) << "the main arc is not finished";

    optional_chapters(4);
    // 5 is binary 101, two chapters of four, which earns the middle grade. 4 is a single bit, so
    // one of four is still the lowest, and the top grade takes all of them.
    survey_optional.sv_opt = 5;
    EXPECT_EQ(survey_grade(), 1) << "two of four";
    survey_optional.sv_opt = 4;
    EXPECT_EQ(survey_grade(), 0);
}

TEST_F(SurveyProgress, TwoStepsInOneWorldStepThenTheChapter) {
    optional_chapters(1, 2);
    // High enough for both steps at once, so a single call has to finish them in order and then
    // close the chapter.
    rep = 100;
    survey_optional_progress(0.02f);
    ASSERT_EQ(toast_lines.count, 3);
    EXPECT_EQ(toast_at(0), "Optional: Reach 10");
    EXPECT_EQ(toast_at(1), "Optional: Reach 11");
    // rfind from position 0 tests how the text begins, leaving the reward and the grade at its end
    // unchecked.
    EXPECT_EQ(toast_at(2).rfind("Optional chapter done: Side 0", 0), 0u);
    EXPECT_EQ(rep, 100) << "reputation stays within 0..100";
}

TEST_F(SurveyProgress, AfterTheMainArcTheHomeTrophyRisesAtOnce) {
    optional_chapters(2);
    // A chapter number equal to the count means that the main arc is over. From then on the trophy
    // at home is raised along with the grade.
    story_state.chapter = story_state.chapter_count;
    ASSERT_TRUE(home_trophy_add("survey:9", survey_title(9), 0));
    // One chapter of two gives grade 1, and the second brings it to 2. The trophy has to follow in
    // the same call each time.
    rep = 10;
    survey_optional_progress(0.02f);
    EXPECT_EQ(home_state.trophies[(size_t)home_trophy_index("survey:9")].grade, 1);
    rep = 20;
    survey_optional_progress(0.02f);
    EXPECT_EQ(home_state.trophies[(size_t)home_trophy_index("survey:9")].grade, 2);
}

TEST_F(SurveyProgress, LegendClaimsRunOutsideASurveyAndNotOnAReadOnlyHome) {
    // The photo mask has one bit per species, where the bear is 2.
    wildlife_masks.legend_shot = 1 << 2;  // the bear
    trip_fish_legend = 1;
    home_state.read_only = 1;
    survey_optional_progress(0.0f);
    EXPECT_EQ(home_state.lg_claimed, 0);
    // Nothing else changes between the two calls, so a claim held back by a read-only home is made
    // as soon as the home can be written.
    home_state.read_only = 0;
    survey_optional_progress(0.0f);
    // Each legend has four bits and the variant picks one: bit 4 x kind + variant. The plain bear
    // is bit 0 and the trout, kind 3, is bit 12.
    EXPECT_EQ(home_state.lg_claimed, 1 | 1 << 12);
    home_state.lg_claimed = 0;
    run_set(1, 9);
    wildlife_masks.legend_shot = 1 << 1;  // the elk, the survey's legend or the returning one
    survey_state.legend = 1;
    survey_state.variant = 2;
    survey_optional_progress(0.0f);
    // The elk is kind 1, so its variant 2 lands on bit 4 + 2 = 6. The mask keeps the bits of the
    // elk and the fox and hides the trout's, whose flag is still set.
    EXPECT_EQ(home_state.lg_claimed & 0xff0, 1 << (4 + 2));
}

TEST_F(SurveyProgress, PanelHeight) {
    EXPECT_EQ(survey_optional_panel_h(), 0);
    const float saved = ui_scale;
    // The height is expected in pixels at scale 1. The scale is a global, so the saved value goes
    // back at the end.
    ui_scale = 1.0f;
    optional_chapters(2);
    EXPECT_EQ(survey_optional_panel_h(), 388);
    ui_scale = saved;
}

TEST_F(SurveyProgress, KeysRoundTripThroughTheRebuild) {
    run_set(1, 17);
    const int n = survey_optional.optional_count;
    // The count is needed again after the load, and the progress is written to the second chapter,
    // so there must be at least two.
    ASSERT_GE(n, 2);
    survey_optional.sv_opt = 5;
    survey_optional.sv_opsteps[1] = 3;
    Val obj = json_object();
    story_save(obj);
    std::vector<std::string> keys;
    for (const std::string& k : obj.keys) keys.push_back(k);
    const char* order[] = {"pl_heard", "arc", "survey_n", "sv_ret", "sv_opt", "sv_ret_m", "sv_opsteps", "dailies"};
    // The position never moves back, so a key that comes too early in the file is not found and
    // the search runs off the end. Other keys may stand in between.
    size_t at = 0;
    for (const char* k : order) {
        while (at < keys.size() && keys[at] != k) ++at;
        EXPECT_LT(at, keys.size()) << k << " out of order";
    }
    // Wiping the survey first makes sure that what is checked below comes from the saved keys.
    survey_state = SurveyState{};
    story_init();
    story_load(obj);
    EXPECT_TRUE(survey_active());
    EXPECT_EQ(survey_state.survey_n, 17);
    EXPECT_EQ(survey_optional.optional_count, n);
    EXPECT_EQ(survey_optional.sv_opt, 5);
    const int want[4] = {0, 3, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(survey_optional.sv_opsteps[i], want[i]) << i;

    struct Bad {
        const char* text;
        bool survey;
    };
    // 0 and 400 lie just outside the survey numbers and start no survey. A list of steps that is
    // longer or shorter than the four slots is accepted.
    const Bad cases[] = {{R"({"arc":1,"survey_n":0})", false},
                         {R"({"arc":1,"survey_n":400})", false},
                         {R"({"arc":1,"survey_n":3,"sv_opsteps":[1,2,4,8,16]})", true},
                         {R"({"arc":1,"survey_n":3,"sv_opsteps":[6]})", true}};
    for (const Bad& c : cases) {
        story_load(json_parse(c.text));
        EXPECT_EQ(survey_active(), c.survey) << c.text;
        if (!c.survey) {
            EXPECT_EQ(survey_state.survey_n, 0) << c.text;
        }
    }
    // These read what the last case left, so its order matters. The case before it has a 2 in the
    // second slot, which the shorter list must not leave behind.
    EXPECT_EQ(survey_optional.sv_opsteps[0], 6);
    EXPECT_EQ(survey_optional.sv_opsteps[1], 0) << "a short array leaves the rest at 0";
    // Both values are out of range. The survey itself still loads, without a returning legend and
    // with variant 0.
    story_load(json_parse(R"({"arc":1,"survey_n":3,"sv_ret":57,"sv_ret_m":9})"));
    EXPECT_EQ(survey_state.sv_ret, -1) << "a returning legend out of range is none";
    EXPECT_EQ(survey_state.sv_ret_m, 0);
    story_load(json_parse(R"({"arc":1,"survey_n":3,"sv_ret":1,"sv_ret_m":2})"));
    EXPECT_EQ(survey_state.sv_ret, 1);
    EXPECT_EQ(survey_state.sv_ret_m, 2);
}

TEST_F(SurveyProgress, StepTargets) {
    run_set(1, 9);
    // Things of kind 11 are the vendors and those of kind 6 the trail signs, with the id as the
    // index into their names.
    add_thing(11, 0, 10.0f, 0.0f);
    add_thing(11, 1, 20.0f, 0.0f);
    add_thing(11, 2, 30.0f, 0.0f);
    for (int s = 0; s < 4; ++s) add_thing(6, s, 100.0f * (float)(s + 1), 50.0f);
    struct Case {
        int kind, sub, talked, signs;
        std::vector<std::string> names;
    };
    // talked and signs are masks of what is done already. Talked 1 leaves vendors 1 and 2, and 7
    // leaves nobody, so the target is the trailhead. For kind 8, sub is a mask as well: 6 asks for
    // signs 1 and 2, and signs 2 says that sign 1 is done, so sign 2 remains.
    const Case cases[] = {
        {3, 0, 1, 0, {vendor_names[1], vendor_names[2]}},
        {3, 0, 7, 0, {"trailhead"}},
        {8, 6, 0, 2, {trail_sign_names[2]}},
        {9, 0, 0, 0, {}},
        {4, 0, 0, 0, {"trailhead"}},
        {19, 3, 0, 0, {trail_sign_names[3]}},
        {1, 5, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Targets are added to the points already there, so each case needs an empty list.
        compass_points_clear();
        gear_tiers[0] = 4;
        story_state.talked = c.talked;
        trip_signs = c.signs;
        survey_step_targets(c.kind, c.sub);
        std::vector<std::string> got;
        for (int i = 0; i < compass_points.count; ++i) got.push_back(compass_points.name[i]);
        EXPECT_EQ(got, c.names) << "kind " << c.kind << " sub " << c.sub;
    }
}

TEST_F(SurveyProgress, LegendTargetNeedsTierFourAndVanishesUnderTracksOnly) {
    run_set(1, 9);
    Animal bear{};
    bear.sp = 2;
    bear.alive = 1;
    bear.legend = 1;
    // The bear below lives on the stack, so the global must get its old pointer back before the
    // test ends.
    Animal* saved = legend_state.bear;
    legend_state.bear = &bear;
    gear_tiers[0] = 3;
    compass_points_clear();
    // The second argument is the species here, 2 for the bear, and not the legend's kind.
    survey_step_targets(13, 2);
    EXPECT_EQ(compass_points.count, 0) << "compass tier 3";
    gear_tiers[0] = 4;
    survey_step_targets(13, 2);
    ASSERT_EQ(compass_points.count, 1);
    EXPECT_EQ(compass_points.colour[0], 12);
    // Rule 4 is Tracks Only. The compass still has tier 4, so the rule alone has to take the
    // target away.
    survey_state.rule = 4;
    compass_points_clear();
    survey_step_targets(13, 2);
    EXPECT_EQ(compass_points.count, 0);
    legend_state.bear = saved;
}

}  // namespace
