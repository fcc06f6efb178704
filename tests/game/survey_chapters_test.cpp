// The survey chapter builder, the chapters laid out from a plan, and the optional chapters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/items/gear.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "runtime/hash.h"

namespace {

// Builds survey arcs and compares the chapters, labels, rewards and counts that land in
// story_state, and does the same for the optional chapters in survey_optional. Plain value copies
// of an arc are taken through arc(), so that one build can be compared with a later one that
// reuses the same globals. A build appends to the current arc, so story_arc_new comes before it,
// and survey_tier_set starts the build's own records, such as the last count asked per kind. The
// cases go from single counts and guards through whole stated plans to a sweep over many surveys
// and a digest of the written text.
struct Chapter {
    std::string title;
    int money, rep;
    std::vector<std::string> labels;
};

// An empty arc, no map, a blank home and fresh plans.
struct SurveyChapters : testing::Test {
    // The map that was current before the case, put back in TearDown because SetUp clears it.
    MapDef* map_before = nullptr;
    void SetUp() override {
        map_before = map_current;
        species_init();
        gear_table_init();
        maps_register();
        // Without a map the census finds no kinds of animal, so the results do not depend on which
        // map is loaded; cases that need one set it themselves.
        map_current = nullptr;
        clock_day = 1;
        home_reset();
        survey_state = SurveyState{};
        survey_plan_reset();
        story_arc_new();
        survey_tier_set(1);
        // A tail left over from another build would be joined to the first intro of the next one.
        survey_build.intro_tail.clear();
    }
    void TearDown() override {
        survey_state = SurveyState{};
        home_reset();
        map_current = map_before;
        survey_build.intro_tail.clear();
        // Brings the main story back in place of the arcs these cases leave in story_state.
        story_init();
    }
    // Gathers the parallel arrays of story_state into one value per chapter. The labels are read
    // through story_step_label, by chapter and step index.
    static std::vector<Chapter> arc() {
        std::vector<Chapter> out;
        for (int c = 0; c < story_chapter_count(); ++c) {
            Chapter ch{story_state.title[c], story_state.money[c], story_state.rep[c], {}};
            for (int i = 0; i < story_chapter_steps(c); ++i) ch.labels.push_back(story_step_label(c, i));
            out.push_back(ch);
        }
        return out;
    }
    static void expect_arc(const std::vector<Chapter>& want) {
        const std::vector<Chapter> got = arc();
        // Stops before the loop if the lengths differ, because the loop indexes got by the length
        // of want. ASSERT_EQ returns from this helper alone; the calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t c = 0; c < want.size(); ++c) {
            EXPECT_EQ(got[c].title, want[c].title) << c;
            EXPECT_EQ(got[c].money, want[c].money) << want[c].title;
            EXPECT_EQ(got[c].rep, want[c].rep) << want[c].title;
            EXPECT_EQ(got[c].labels, want[c].labels) << want[c].title;
        }
    }
    static std::vector<std::string> optional_labels() { return survey_optional.labels; }
};

TEST_F(SurveyChapters, CountsRiseAndStopAtTheirCaps) {
    // Tier 1 keeps the base, tier 2 multiplies by 1.5 and rounds up (25 gives 37.5, so 38), tier 3
    // doubles. If the scaled base is not above the last count of its kind, the last count plus the
    // kind's rise is used: after 6 nights a base of 2 becomes 8. The result is held to the kind's
    // cap, and a count that cannot rise any more is answered with 0, meaning no step.
    struct Step {
        int tier, kind, base, count;
    };
    // A negative tier starts a new build at that tier; other rows go on with the build before.
    const Step steps[] = {
        {-1, 2, 1, 1},      {1, 2, 6, 6},                                        // a rise of 1 is already enough
        {-1, 2, 6, 6},      {1, 2, 2, 8},                                        // raised by the rise of 2
        {-3, 12, 45, 90},   {3, 12, 50, 100},  {3, 12, 60, 0},                   // the cap of 100 already reached
        {-3, 12, 45, 90},   {3, 12, 30, 100},                                    // capped, not left out
        {-2, 0, 1, 2},      {-2, 0, 3, 5},     {-2, 0, 8, 12}, {-2, 0, 25, 38},  // one and a half, rounded up
        {-1, 21, 400, 400}, {1, 21, 400, 550},                                   // a rise of 150
        {-1, 3, 3, 3},      {1, 3, 3, 0},                                        // vendors met: cap 3
    };
    for (const Step& s : steps) {
        // Starting a build forgets the last counts, which is why 45 gives 90 again in the second
        // reputation group.
        if (s.tier < 0) survey_tier_set(-s.tier);
        EXPECT_EQ(survey_step_count(s.kind, s.base), s.count) << s.tier << " " << s.kind << "x" << s.base;
    }
    // The refused second step left the recorded count at 3, not 0.
    EXPECT_EQ(survey_build.last_count[3], 3);
    survey_tier_set(3);
    survey_step_count(12, 45);
    survey_step_count(12, 50);
    // At tier 3 the counts go 90, then 100, the cap. Nothing can rise above it, so even a small
    // base gives 0 and the record stays at 100.
    EXPECT_EQ(survey_step_count(12, 10), 0);
    EXPECT_EQ(survey_build.last_count[12], 100);
    // A kind number outside the known ones gives 0.
    EXPECT_EQ(survey_step_count(40, 1), 0);

    for (int tier = 1; tier <= 3; ++tier) {
        survey_tier_set(tier);
        // The floor of 1 holds for zero and for negative bases in the three tiers, so scaling
        // cannot produce a step that asks for nothing.
        EXPECT_EQ(survey_scale(0), 1) << tier;
        EXPECT_EQ(survey_scale(-3), 1) << tier;
    }
    // Jobs handed in add up over a survey, so a later step has to ask for more. A photo score
    // (kind 17) does not add up and may ask for the same again.
    EXPECT_TRUE(survey_kind_cumulative(11));
    EXPECT_FALSE(survey_kind_cumulative(17));
    EXPECT_EQ(survey_count_cap(5), 9999);
    EXPECT_EQ(survey_count_rise(16), 8);
}

TEST_F(SurveyChapters, RewardsByPositionAndTier) {
    // The tier 1 reward, 25 x k + 30, times 1.5 and rounded up: k = 1 is 55, then 82.5, then 83.
    // Tier 3 doubles it. Reputation, 2 x k + 3, is the same in the three tiers.
    const int tier2[11] = {45, 83, 120, 158, 195, 233, 270, 308, 345, 383, 420};
    for (int tier = 1; tier <= 3; ++tier) {
        story_arc_new();
        // Needed beside story_arc_new: the arc and the build keep separate chapter counts, and
        // rewards grow with the chapter's position.
        survey_tier_set(tier);
        for (int k = 0; k <= 10; ++k) survey_chapter_add("Chapter", "Intro.");
        for (int k = 0; k <= 10; ++k) {
            const int money = tier == 1 ? 25 * k + 30 : tier == 2 ? tier2[k] : 50 * k + 60;
            EXPECT_EQ(story_state.money[k], money) << tier << " " << k;
            EXPECT_EQ(story_state.rep[k], 2 * k + 3) << tier << " " << k;
        }
    }
    // A chapter the arc drops still counts.
    for (int k = 11; k < 17; ++k) survey_chapter_add("Chapter", "Intro.");
    // Eleven chapters and six more make 17 in the build's count, while the arc stops at
    // STORY_CHAPTERS.
    EXPECT_EQ(survey_build.chapters, 17);
    EXPECT_EQ(story_chapter_count(), STORY_CHAPTERS);

    // The tail joins the next chapter's intro only.
    story_arc_new();
    survey_tier_set(1);
    survey_build.intro_tail = "Tail.";
    survey_chapter_add("One", "Intro.");
    survey_chapter_add("Two", "Intro.");
    EXPECT_EQ(story_state.intro[0], "Intro. Tail.");
    EXPECT_EQ(story_state.intro[1], "Intro.");
    // Adding a chapter uses the tail up, which is why the second intro stays plain.
    EXPECT_TRUE(survey_build.intro_tail.empty());
}

TEST_F(SurveyChapters, GuardsLeaveStepsOut) {
    // Chooses which adder a row goes through, since the adders have their own guards.
    enum { COUNTED, DEED, GEAR, SIGN, DAWN, LEGEND, ITEM };
    struct Guard {
        const char* what;
        // -1 stands for no rule or no event. In the rows, rule 3 is the fire ban and rule 2 the
        // missing store; event 8 is the rockfall and event 7 the blowdown.
        int rule, event;
        // The event by itself blocks nothing: the same sign under the same event is left out while
        // the route is shut and added once it is open.
        bool open;
        int chapters;  // survey chapters already added, the one being filled included
        // a is the kind, deed, gear line, sign, legend or item, depending on type. b is the base
        // count or gear tier and is ignored by the adders that take neither.
        int type, a, b;
        bool added;
    };
    const Guard guards[] = {
        {"fire ban: rain under the tarp", 3, -1, true, 1, COUNTED, 10, 2, false},
        {"fire ban: fire lit", 3, -1, true, 1, DEED, 0, 0, false},
        {"fire ban: something eaten", 3, -1, true, 1, DEED, 1, 0, true},
        {"fire ban: firewood", 3, -1, true, 1, COUNTED, 0, 8, true},
        {"no store: fish, chapter 1", 2, -1, true, 1, COUNTED, 9, 2, false},
        {"no store: fish, chapter 2", 2, -1, true, 2, COUNTED, 9, 2, false},
        {"no store: fish, chapter 3", 2, -1, true, 3, COUNTED, 9, 2, true},
        {"no store: sold", 2, -1, true, 2, DEED, 2, 0, false},
        {"no store: rowed", 2, -1, true, 1, DEED, 3, 0, false},
        {"no store: fish from the boat", 2, -1, true, 2, DEED, 4, 0, false},
        {"no store: sold, chapter 3", 2, -1, true, 3, DEED, 2, 0, true},
        {"no store: Mateo's jacket", 2, -1, true, 2, GEAR, 4, 1, false},
        {"no store: June's rod", 2, -1, true, 1, GEAR, 2, 1, false},
        {"no store: Ada's lens", 2, -1, true, 1, GEAR, 1, 2, true},
        {"no store: Mateo's jacket, chapter 3", 2, -1, true, 3, GEAR, 4, 1, true},
        {"no store: eaten", 2, -1, true, 1, DEED, 1, 0, true},
        {"rockfall: Summit sign", -1, 8, false, 1, SIGN, 3, 0, false},
        {"rockfall: Summit at first light", -1, 8, false, 1, DAWN, 3, 0, false},
        {"rockfall: horse to the Summit", -1, 8, false, 1, DEED, 7, 0, false},
        {"rockfall: Far Shore sign", -1, 8, false, 1, SIGN, 2, 0, true},
        {"rockfall over: Summit sign", -1, 8, true, 1, SIGN, 3, 0, true},
        {"rockfall over: horse to the Summit", -1, 8, true, 1, DEED, 7, 0, true},
        {"blowdown: Far Shore sign", -1, 7, false, 1, SIGN, 2, 0, false},
        {"blowdown: Far Shore at first light", -1, 7, false, 1, DAWN, 2, 0, false},
        {"blowdown: horse to the Summit", -1, 7, false, 1, DEED, 7, 0, true},
        {"blowdown over: Far Shore at first light", -1, 7, true, 1, DAWN, 2, 0, true},
        {"camera tier 1", -1, -1, true, 1, GEAR, 1, 1, false},
        {"camera tier 2", -1, -1, true, 1, GEAR, 1, 2, true},
        {"jacket above its top tier", -1, -1, true, 1, GEAR, 4, 3, false},
        {"no such gear line", -1, -1, true, 1, GEAR, 40, 1, false},
        {"legend photo", -1, -1, true, 1, LEGEND, 3, 0, true},
        {"pack count", -1, -1, true, 1, ITEM, 21, 1, true},
    };
    auto add = [](int type, int a, int b) {
        switch (type) {
        case COUNTED: survey_step_add(a, b, "Do", "thing", "things", "here"); break;
        case DEED: survey_deed_step_add(a, "Deed", "here"); break;
        case GEAR: survey_gear_step_add(a, b, "Gear", "here"); break;
        case SIGN: survey_sign_step_add(a, "Sign", "here"); break;
        case DAWN: survey_dawn_step_add(a, "Dawn", "here"); break;
        case LEGEND: survey_legend_step_add(a, "Legend", "here"); break;
        default: survey_item_step_add(a, b, "Item", "here"); break;
        }
    };
    for (const Guard& g : guards) {
        // The arc and build are started first and the guards set last, so that starting the build
        // cannot undo them.
        story_arc_new();
        survey_tier_set(1);
        // The number of chapters matters to the missing store, which holds back steps in the first
        // two chapters and lets them in from the third: fish are refused at 1 and 2 and added at
        // 3.
        for (int c = 0; c < g.chapters; ++c) survey_chapter_add("Chapter", "Intro.");
        survey_build.rule = g.rule;
        survey_build.event = g.event;
        survey_build.route_open = g.open;
        const int before = story_chapter_steps(story_chapter_count() - 1);
        const int counted = survey_build.last_count[g.a < 32 ? g.a : 0];
        add(g.type, g.a, g.b);
        const bool added = story_chapter_steps(story_chapter_count() - 1) == before + 1;
        EXPECT_EQ(added, g.added) << g.what;
        // A refused counted step must leave the record alone. Otherwise the next step of that kind
        // would be raised above a count the player was never asked for.
        if (!added && g.type == COUNTED) {
            EXPECT_EQ(survey_build.last_count[g.a], counted) << g.what;
        }
        if (!added && (g.rule >= 0 || g.event >= 0)) {
            // A step a rule or a shut route left out set no bit: it goes in once the guard is gone.
            survey_build.rule = -1;
            survey_build.route_open = true;
            // Counted again here, so the check measures the second call alone.
            const int n = story_chapter_steps(story_chapter_count() - 1);
            add(g.type, g.a, g.b);
            EXPECT_EQ(story_chapter_steps(story_chapter_count() - 1), n + 1) << g.what << " without its guard";
        } else {
            // Once-only steps do not repeat in a build, and a step out of reach stays out.
            const int n = story_chapter_steps(story_chapter_count() - 1);
            add(g.type, g.a, g.b);
            // Counted steps are exempt because they may come again with a higher count.
            if (g.type != COUNTED) {
                EXPECT_EQ(story_chapter_steps(story_chapter_count() - 1), n) << g.what << " twice";
            }
        }
    }

    // A gear step asks a higher tier of the same line, never the same one again.
    story_arc_new();
    survey_tier_set(2);
    survey_chapter_add("Chapter", "Intro.");
    survey_gear_step_add(4, 1, "Get a down jacket", "");
    survey_gear_step_add(4, 1, "Get a down jacket", "");
    // The parka is tier 2 of the same line, so it goes in after the refused second down jacket and
    // the chapter has two steps.
    survey_gear_step_add(4, 2, "Get the expedition parka", "");
    EXPECT_EQ(story_chapter_steps(0), 2);
    EXPECT_EQ(story_state.kind[1], 5);
    EXPECT_EQ(story_state.sub[1], 4);
    // The gear tier is stored as given. The build's tier 2 would turn a count of 2 into 3, so
    // scaling must not touch it.
    EXPECT_EQ(story_state.count[1], 2);
    // A job step has no guard.
    survey_job_step_add("Take a job", "");
    survey_job_step_add("Take a job", "");
    // The repeated job step went in as well: two gear steps and two job steps.
    EXPECT_EQ(story_chapter_steps(0), 4);
    // Counted labels: the noun by the count, none for reputation.
    survey_step_add(2, 1, "Sleep", "night", "nights", "");
    survey_step_add(12, 10, "Reach reputation", "", "", "");
    // The base of 1 becomes 1.5 and then 2 at tier 2, and the plural follows this scaled count,
    // not the base.
    EXPECT_EQ(story_step_label(0, 4), "Sleep 2 nights");
    // 10 x 1.5 = 15. With an empty noun the label ends at the number, with no blank after it.
    EXPECT_EQ(story_step_label(0, 5), "Reach reputation 15");
}

TEST_F(SurveyChapters, SurveyTwoFromItsPlan) {
    EXPECT_EQ(survey_chapters_build(2), 3);
    // The rewards are those of tier 1, from 30 money and 3 reputation upward by 25 and 2 per
    // chapter.
    expect_arc(
        {{"The Early Snow", 30, 3, {"Get a fire lit before dark", "Gather 8 firewood", "Get through 1 cold night"}},
         {"Slow Water", 55, 5, {"Get a fishing rod", "Catch 2 trout"}},
         {"What It Is Doing", 80, 7, {"Feed an animal", "Take a photo of a mule deer at 50/100 or better"}},
         {"The Long Wait", 105, 9, {"Fit a good reel", "Catch 6 trout", "Catch a fish from the boat"}},
         {"The Silver Fox", 130, 11, {"Take a photo of the Silver Fox"}},
         {"The Report", 155, 13, {"Report to Ada"}}});
    EXPECT_EQ(story_state.intro[0],
              "Snow came down on the basin before the aspens turned. The cold is in everything, and you came up "
              "with a summer kit. It is early summer at the valley.");
    EXPECT_EQ(story_state.intro[4], "At the edge of the firelight: something silver, and then gone.");
    // Steps lie in one flat array with STORY_STEPS slots per chapter, so this is the second step
    // of the fourth chapter: 6 trout, more than the 2 asked earlier.
    EXPECT_EQ(story_state.kind[3 * STORY_STEPS + 1], 9);
    EXPECT_EQ(story_state.count[3 * STORY_STEPS + 1], 6);
    EXPECT_EQ(story_state.kind[2 * STORY_STEPS + 1], 17);
    EXPECT_EQ(story_state.count[2 * STORY_STEPS + 1], 50);
    // The build leaves the route open and the tail empty, so nothing carries over into whatever is
    // built next.
    EXPECT_TRUE(survey_build.route_open);
    EXPECT_TRUE(survey_build.intro_tail.empty());
}

TEST_F(SurveyChapters, StatedSurveySixPlan) {
    // The census, nights and best-frame tails land on their chapters.
    map_current = mapdef_find("tavrin");
    // Nights slept and a best photo score give the nights and best-frame lines something to say.
    home_state.nights = 6;
    home_state.best[1] = 80;
    // The items are event, condition, legend, variant, extra, rule and tier: here no rule, and
    // tier 3, which doubles the money to 60 for the first chapter.
    const SurveyPlan plan = {0, 1, 1, 0, 0, -1, 3};
    EXPECT_EQ(survey_chapters_build_plan(6, plan), 5);
    expect_arc({
        {"The Raided Camp",
         60,
         3,
         {"Get a fire going again", "Find something to eat", "Sleep 2 nights with the bear about"}},
        {"A Cold Year", 110, 5, {"Get a down jacket", "Sleep 6 nights by a fire"}},
        {"The Cold Snap",
         160,
         7,
         {"Get the expedition parka", "Survive 12 nights in the valley", "Reach reputation 40"}},
        {"The Ghost Elk",
         210,
         9,
         {"Take a photo of the Ghost Elk", "Be at the Far Shore sign at first light", "Read 12 tracks"}},
        {"The Rut", 260, 11, {"Be in the valley for the rut", "Take a photo of 6 kinds of animal"}},
        {"The Bear Moves On", 310, 13, {"Hand in 6 jobs", "Sleep 14 nights in the valley"}},
        {"Deep Cold", 360, 15, {"Carry a headlamp", "Survive 24 nights in the valley", "Reach reputation 100"}},
        {"The Long Way Round",
         410,
         17,
         {"Walk 50 percent of the island", "Sleep a night 800 m or more from your first camp",
          "Ride the horse to the Summit sign"}},
        {"The Report", 460, 19, {"Report to Ada"}},
    });
    const std::vector<std::string>& intro = story_state.intro;
    // The lines come from the same functions the builder can use, so this checks where a tail
    // lands rather than how it is worded. An empty entry expects no tail on that chapter.
    const std::string tails[9] = {survey_season_line(),
                                  survey_census_line(6),
                                  survey_nights_line(),
                                  "",
                                  "",
                                  survey_best_frame_line(6),
                                  "",
                                  "",
                                  ""};
    for (int c = 0; c < 9; ++c) {
        const bool tailed = !tails[c].empty();
        // The size test comes first because the subtraction is unsigned and would wrap for a short
        // intro. For an empty tail the comparison looks for a closing blank, so those intros must
        // not end in one.
        EXPECT_EQ(intro[c].size() > tails[c].size() + 1 &&
                      intro[c].compare(intro[c].size() - tails[c].size() - 1, std::string::npos, " " + tails[c]) == 0,
                  tailed)
            << c << ": " << intro[c];
    }
    // Left behind by the step for 6 jobs. The optional chapters read this record when they decide
    // how many jobs to ask for.
    EXPECT_EQ(survey_build.last_count[11], 6);
    EXPECT_EQ(story_state.kind[7 * STORY_STEPS + 1], 21);
    // A base of 400 m doubled at tier 3.
    EXPECT_EQ(story_state.count[7 * STORY_STEPS + 1], 800);
}

TEST_F(SurveyChapters, ShapesOutsideThePlans) {
    // No plan below survey 1: every set's fallback row.
    EXPECT_EQ(survey_chapters_build(0), 2);
    std::vector<std::string> titles;
    // Titles are compared alone here, to show which chapters the fallback picks and in what order.
    for (const Chapter& c : arc()) titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"The Smoke Season", "A Bleak Year", "The Bottom of the Year",
                                                "Old Tavrin", "The Report"}));
    EXPECT_EQ(arc()[0].money, 30);
    // Without a new arc the second build would append to the first, and the count below would not
    // be 5.
    story_arc_new();
    EXPECT_EQ(survey_chapters_build(-5), 2);
    EXPECT_EQ(story_chapter_count(), 5);

    // Survey 400 builds plan 399 without its rule, in the later shape.
    story_arc_new();
    const int answer = survey_chapters_build(400);
    const std::vector<Chapter> beyond = arc();
    // Makes by hand the changes a survey past the last planned one gets: no rule, variant 0 and
    // tier 3. Building this plan under the same number has to give the same arc and the same
    // answer.
    SurveyPlan plan = survey_plan_of(399);
    plan.rule = -1;
    plan.variant = 0;
    plan.tier = 3;
    story_arc_new();
    EXPECT_EQ(survey_chapters_build_plan(400, plan), answer);
    EXPECT_EQ(answer, 5);
    const std::vector<Chapter> stated = arc();
    // Both sizes are asserted before the loop and before the fixed index 7 below.
    ASSERT_EQ(beyond.size(), 9u);
    ASSERT_EQ(stated.size(), beyond.size());
    for (size_t c = 0; c < beyond.size(); ++c) {
        EXPECT_EQ(beyond[c].title, stated[c].title);
        EXPECT_EQ(beyond[c].labels, stated[c].labels);
    }
    EXPECT_EQ(beyond.back().title, "The Report");
    EXPECT_EQ(beyond[7].title, "The Long Way Round");

    // The Blowdown shuts the Far Shore while the legend's chapter is built; its end opens it again.
    story_arc_new();
    // The plan of StatedSurveySixPlan with event 7 in place of 0, so the difference in the
    // legend's chapter comes from the event.
    EXPECT_EQ(survey_chapters_build_plan(6, {7, 1, 1, 0, 0, -1, 3}), 5);
    const std::vector<Chapter> blow = arc();
    ASSERT_EQ(blow.size(), 9u);
    EXPECT_EQ(blow[3].title, "The Ghost Elk");
    // The first-light visit to the Far Shore sign, present under event 0, is left out while the
    // route is shut.
    EXPECT_EQ(blow[3].labels, (std::vector<std::string>{"Take a photo of the Ghost Elk", "Read 12 tracks"}));
    EXPECT_EQ(blow[5].title, "The Path Is Cut");
    // This step goes to the sign that was blocked two chapters earlier, so the route must be open
    // again before it is added.
    EXPECT_EQ(blow[5].labels[0], "Walk out to the Far Shore sign");

    // Under No Store Yet the Low Water keeps only its fire, and Live Off the Valley stands second.
    story_arc_new();
    survey_chapters_build_plan(3, {5, 0, 2, 0, 2, 2, 2});
    const std::vector<Chapter> dry = arc();
    EXPECT_EQ(dry[0].labels, (std::vector<std::string>{"Light the campfire"}));
    EXPECT_EQ(dry[1].title, "Live Off the Valley");
    EXPECT_EQ(dry[1].labels, (std::vector<std::string>{"Gather 15 firewood", "Carry 6 handfuls of berries",
                                                       "Make 2 lengths of rope from bark or fiber"}));
    // By the third chapter the store rule has stopped holding steps back, so the rod, the trout
    // and the trade go in.
    EXPECT_EQ(dry[2].labels,
              (std::vector<std::string>{"Get a fishing rod", "Catch 5 trout", "Trade something at the store"}));

    // Under A Fire Ban no fire is lit and no fire kept in the rain.
    story_arc_new();
    // The fourth item is left at 0 and the sixth is rule 3, the fire ban, at tier 3.
    survey_chapters_build_plan(6, {2, 0, 1, 0, 3, 3, 3});
    for (const Chapter& c : arc())
        for (const std::string& l : c.labels) {
            // Searches the label texts instead of the step kinds, so a fire step is caught
            // whichever adder put it in.
            EXPECT_EQ(l.find("Keep a fire through"), std::string::npos) << c.title;
            EXPECT_EQ(l.find("fire going"), std::string::npos) << c.title;
            EXPECT_EQ(l.find("campfire"), std::string::npos) << c.title;
        }
}

TEST_F(SurveyChapters, OptionalLists) {
    struct Case {
        const char* what;
        // returning is the legend coming back, -1 for none, and jobs is the count of handed-in
        // jobs the main arc last asked for.
        int n, returning, jobs;
        bool map;
        std::vector<std::string> titles, labels;
    };
    // Standing Work asks for three more than the last jobs count or for its own minimum, whichever
    // is higher: 8 gives 11, while 3 gives 9, the same as 0 does in survey 5. A returning fox adds
    // no fourth chapter in survey 2, whose main arc already has the Silver Fox, while the trout
    // and the bear do add one. Without a map the census asks for 0 kinds.
    const Case cases[] = {
        {"survey 2 on tavrin",
         2,
         -1,
         0,
         true,
         {"The Full Census", "The Hard Frame", "The Resource"},
         {"Take a photo of all 9 kinds of animal in the valley", "Take a photo of a red fox at 70/100 or better",
          "Bring in 4 shed antlers"}},
        {"survey 1 with no map",
         1,
         -1,
         0,
         false,
         {"The Full Census", "The Hard Frame", "The Resource"},
         {"Take a photo of all 0 kinds of animal in the valley", "Take a photo of a black bear at 70/100 or better",
          "Bring in 4 morels"}},
        {"survey 4, the trout, jobs 8",
         4,
         -1,
         8,
         false,
         {"The Full Census", "The Big Season", "The Resource", "Standing Work"},
         {"Take a photo of all 0 kinds of animal in the valley", "Catch 30 trout on this survey", "Bring in 6 morels",
          "Turn in 11 jobs"}},
        {"survey 4, jobs 3",
         4,
         -1,
         3,
         false,
         {"The Full Census", "The Big Season", "The Resource", "Standing Work"},
         {"Take a photo of all 0 kinds of animal in the valley", "Catch 30 trout on this survey", "Bring in 6 morels",
          "Turn in 9 jobs"}},
        {"survey 5 counts by ear",
         5,
         -1,
         0,
         true,
         {"The Full Census", "The Hard Frame", "The Resource", "Standing Work"},
         {"Find all 9 kinds of animal in the valley, by photo or by call",
          "Take a photo of a red fox at 80/100 or better", "Bring in 6 shed antlers", "Turn in 9 jobs"}},
        {"survey 2, the fox returning",
         2,
         2,
         0,
         false,
         {"The Full Census", "The Hard Frame", "The Resource"},
         {"Take a photo of all 0 kinds of animal in the valley", "Take a photo of a red fox at 70/100 or better",
          "Bring in 4 shed antlers"}},
        {"survey 2, the trout returning",
         2,
         3,
         0,
         false,
         {"The Full Census", "The Hard Frame", "The Resource", "The One That Got Away"},
         {"Take a photo of all 0 kinds of animal in the valley", "Take a photo of a red fox at 70/100 or better",
          "Bring in 4 shed antlers", "Catch Old Tavrin"}},
        {"survey 3, the bear returning",
         3,
         0,
         0,
         false,
         {"The Full Census", "The Hard Frame", "The Resource", "The One That Got Away"},
         {"Take a photo of all 0 kinds of animal in the valley", "Take a photo of an elk at 80/100 or better",
          "Bring in 6 zoza agates", "Take a photo of the Black Ghost"}},
        {"survey 0", 0, -1, 0, false, {"The Full Census"}, {"Take a photo of all 0 kinds of animal in the valley"}},
    };
    for (const Case& c : cases) {
        map_current = c.map ? mapdef_find("tavrin") : nullptr;
        survey_tier_set(survey_tier(c.n));
        // Set after survey_tier_set, which clears the last counts.
        survey_build.last_count[11] = c.jobs;
        // Picks the returning legend's variant, the one whose text names the Black Ghost.
        survey_state.sv_ret_m = 1;
        survey_optional_build(c.n, c.returning);
        EXPECT_EQ(survey_optional.titles, c.titles) << c.what;
        EXPECT_EQ(optional_labels(), c.labels) << c.what;
        for (int i = 0; i < survey_optional.optional_count; ++i) EXPECT_EQ(survey_optional.steps[i], 1) << c.what;
    }
    // The last case's chapter reads the returning legend's variant.
    survey_optional_build(3, 0);
    EXPECT_EQ(survey_optional.intros[3], "The Black Ghost has been seen again. You missed it once.");
    // The optional arrays hold three slots per chapter, so slot 9 is the first step of the fourth
    // chapter and slot 3 the first step of the second.
    EXPECT_EQ(survey_optional.kind[9], 13);
    EXPECT_EQ(survey_optional.sub[9], 2);
    EXPECT_EQ(survey_optional.money[3], 160);
    EXPECT_EQ(survey_optional.kind[3], 17);
    EXPECT_EQ(survey_optional.sub[3], 1);
    EXPECT_EQ(survey_optional.count[3], 80);

    // The adders: four chapters, three steps each, nothing past them.
    survey_optional_reset();
    // There is no chapter to hold this step yet, so it is dropped and the total stays 0.
    survey_optional_step_add(1, 0, 1, "Orphan", "");
    EXPECT_EQ(survey_optional.optional_step_total, 0);
    for (int c = 0; c < 5; ++c) survey_optional_chapter_add("C", "I", 10, 1);
    // The fifth chapter was dropped, so the steps that follow go to the fourth.
    EXPECT_EQ(survey_optional.optional_count, 4);
    for (int i = 0; i < 4; ++i) survey_optional_step_add(1, i, 1, "S", "");
    EXPECT_EQ(survey_optional.steps[3], 3);
    EXPECT_EQ(survey_optional.optional_step_total, 3);
    // Slot 11 is the fourth chapter's third step and holds i = 2. The refused fourth step did not
    // write over it.
    EXPECT_EQ(survey_optional.sub[11], 2);
}

TEST_F(SurveyChapters, EverySurveyBuildsClean) {
    map_current = mapdef_find("tavrin");
    // Nights and a best score are set so that the intro lines built from them are checked as well.
    home_state.nights = 9;
    home_state.best[3] = 66;
    for (int n = 1; n <= 399; ++n) {
        story_arc_new();
        // Survey 1 is not built here: its arc stays empty, the chapter loop does nothing, and the
        // optional chapters are what gets checked. The tier then has to be set by hand.
        const int answer = n == 1 ? -1 : survey_chapters_build(n);
        if (n == 1) survey_tier_set(1);
        const int chapters = story_chapter_count();
        if (n >= 2) {
            // The build also counts chapters the arc had no room for, so equal counts prove that
            // none was dropped.
            EXPECT_EQ(survey_build.chapters, chapters) << n;
            EXPECT_LE(chapters, STORY_CHAPTERS) << n;
            // The answer must be a chapter index before the closing report.
            EXPECT_TRUE(answer >= 0 && answer < chapters - 1) << n;
            EXPECT_EQ(story_state.title[chapters - 1], "The Report") << n;
        }
        // The highest count so far per kind, started at zero for each survey and carried across
        // its chapters.
        int last[SURVEY_KINDS] = {};
        for (int c = 0; c < chapters; ++c) {
            // Strictly below the limit: a chapter that is exactly full could have lost a further
            // step without a trace.
            EXPECT_LT(story_chapter_steps(c), STORY_STEPS) << n << " " << story_state.title[c];
            for (const std::string* t : {&story_state.title[c], &story_state.intro[c]}) {
                EXPECT_TRUE(text_is_ascii(*t)) << n << ": " << *t;
                EXPECT_TRUE(text_article_check(*t)) << n << ": " << *t;
            }
            for (int i = 0; i < story_chapter_steps(c); ++i) {
                const int slot = c * STORY_STEPS + i, k = story_state.kind[slot];
                const std::string& label = story_step_label(c, i);
                EXPECT_TRUE(text_is_ascii(label)) << n << ": " << label;
                EXPECT_TRUE(text_article_check(label)) << n << ": " << label;
                EXPECT_GT(story_state.count[slot], 0) << n << ": " << label;
                if (!survey_kind_cumulative(k)) continue;
                // Equal would not do. A cumulative step with the same count as an earlier one
                // would already be met when its chapter opens.
                EXPECT_GT(story_state.count[slot], last[k]) << n << ": " << label;
                last[k] = story_state.count[slot];
            }
        }
        if (n >= 2) {
            const std::vector<Chapter> first = arc();
            story_arc_new();
            // Building the same survey twice must give the same answer and labels, so nothing left
            // by the first build may reach the second.
            EXPECT_EQ(survey_chapters_build(n), answer) << n;
            const std::vector<Chapter> again = arc();
            ASSERT_EQ(again.size(), first.size()) << n;
            for (size_t c = 0; c < first.size(); ++c) EXPECT_EQ(again[c].labels, first[c].labels) << n;
        }
        survey_state.sv_ret_m = n % 3;
        // The remainders run through variants 0 to 2 and returning legends -1 to 3: n = 5 gives -1
        // and n = 9 gives 3.
        survey_optional_build(n, n % 5 - 1);
        for (size_t i = 0; i < survey_optional.titles.size(); ++i) {
            EXPECT_TRUE(text_article_check(survey_optional.intros[i])) << n << ": " << survey_optional.intros[i];
            EXPECT_TRUE(text_is_ascii(survey_optional.intros[i])) << n;
        }
        for (const std::string& l : survey_optional.labels) {
            EXPECT_TRUE(text_article_check(l)) << n << ": " << l;
            EXPECT_TRUE(text_is_ascii(l)) << n;
        }
        EXPECT_LE(survey_optional.optional_count, 4) << n;
    }
}

// Every chapter of every survey, and of each plan item once, written out in full: the texts, rewards
// and steps, hashed. A changed chapter text or step changes the digest on purpose; TV_SURVEY_DUMP
// names a file to write the text to, to see what moved.
TEST_F(SurveyChapters, EveryChapterOfEverySurvey) {
    std::string text;
    // Appends one arc to the shared text under a heading with its source, number and answer, so a
    // difference in the dump can be traced to the survey or plan that made it.
    auto dump = [&](const char* what, int n, int answer) {
        text += std::string(what) + " " + std::to_string(n) + " -> " + std::to_string(answer) + "\n";
        for (int c = 0; c < story_chapter_count(); ++c) {
            text += story_state.title[c] + "|" + story_state.intro[c] + "|" + std::to_string(story_state.money[c]) +
                    "|" + std::to_string(story_state.rep[c]) + "\n";
            for (int i = 0; i < story_chapter_steps(c); ++i) {
                const int slot = c * STORY_STEPS + i;
                text += "  " + std::to_string(story_state.kind[slot]) + "," + std::to_string(story_state.sub[slot]) +
                        "," + std::to_string(story_state.count[slot]) + " " + story_step_label(c, i) + "|" +
                        story_step_where(c, i) + "\n";
            }
        }
    };
    // Runs before each build here, so that neither chapters nor a waiting intro tail from the
    // previous one end up in the next dump.
    auto fresh = [] {
        story_arc_new();
        survey_build.intro_tail.clear();
    };
    for (int n = 1; n <= SURVEY_LAST; ++n) {
        fresh();
        const int answer = survey_chapters_build(n);
        dump("survey", n, answer);
    }
    // One axis at a time from a plan that reaches every chapter.
    const SurveyPlan base{0, 0, 0, 0, 0, -1, 1};
    for (int axis = 0; axis < 7; ++axis) {
        for (int v = -1; v <= 10; ++v) {
            SurveyPlan p = base;
            // Pointers into the copy p, in the plan's order, so the axis number selects the item
            // and base stays unchanged.
            int* item[] = {&p.event, &p.cond, &p.legend, &p.variant, &p.extra, &p.rule, &p.tier};
            // Tiers run from 1 to 3, and -1 is tried for the rule alone, where it means no rule.
            // The legend stops at 3 and the variant at 2.
            if (axis == 6 && (v < 1 || v > 3)) continue;
            if (axis != 5 && axis != 6 && v < 0) continue;
            if (axis == 2 && v > 3) continue;
            if (axis == 3 && v > 2) continue;
            *item[axis] = v;
            fresh();
            const int answer = survey_chapters_build_plan(6, p);
            // The heading number joins axis and value, so 207 would be axis 2 with value 7; the
            // rule's -1 comes out as 499 and clashes with nothing.
            dump("plan", axis * 100 + v, answer);
        }
    }
    if (const char* path = std::getenv("TV_SURVEY_DUMP")) {
        // Binary mode keeps the line ends as they are, so the file holds the same bytes that are
        // hashed below.
        if (FILE* f = std::fopen(path, "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    // The order of the two loops and the format of the dump are part of the hashed text, so
    // changing either moves the digest even when the chapters stay the same.
    EXPECT_EQ(sha256_hex(text), "d532673d5ee0f79f95413c1cfbc113c2d2f87864f3e7bfe1bdf52825dc180eb1");
}

}  // namespace
