// The story's arc of chapters and steps, the run state with its arc rebuild, the main story as defined,
// and the places its first open step offers to the compass and the objective guide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/compass.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/guide.h"
#include "game/story/story.h"
#include "game/story/surveys.h"

namespace {

// Checks the chapter and step tables, the state that run_set derives from an arc and survey
// number, and the targets given to the compass and the guide. The tests share global state, so
// StoryArc clears survey_state first, then calls story_init and story_reset, both before and after
// a test. The table tests write story_state.chapter and ch_done directly and read the resulting
// texts. GuideTargets adds a small world on top, and its tests go from the open step through
// story_guide_targets to compass_points, or through guide_target_update to guide_state.
struct StoryArc : testing::Test {
    void SetUp() override {
        survey_state = SurveyState{};
        story_init();
        story_reset();
    }
    void TearDown() override {
        survey_state = SurveyState{};
        story_init();
        story_reset();
    }
};

TEST_F(StoryArc, MainStoryAsDefined) {
    const StoryState& s = story_state;
    ASSERT_EQ(story_chapter_count(), 9);
    EXPECT_EQ(s.step_total, 34);
    // These add up to the 34 of step_total: 4 + 4 + 5, then five chapters of 4, then 1. Adding or
    // removing a step changes both numbers, and also the first-text indices of later chapters.
    const int steps[9] = {4, 4, 5, 4, 4, 4, 4, 4, 1};
    int money = 0, rep = 0;
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(story_chapter_steps(c), steps[c]) << c;
        money += s.money[c];
        rep += s.rep[c];
    }
    EXPECT_EQ(money, 1380);
    EXPECT_EQ(rep, 138);
    // Chapter indices run from 0 to 8, so 9 and -1 are the nearest values outside on either side,
    // and both must give 0 steps.
    EXPECT_EQ(story_chapter_steps(9), 0);
    EXPECT_EQ(story_chapter_steps(-1), 0);

    // The price texts come from the gear table; the slots of chapter 2 start at 12, its texts at 8.
    EXPECT_EQ(story_step_where(1, 2), "Mateo's Gear tab, $22");
    // Both arguments count from 0, so (2, 0) is the first step of the chapter whose heading says
    // 3.
    EXPECT_EQ(story_step_where(2, 0), "Ada's Gear tab, $30");
    // Texts are packed without gaps while slots are spaced six to a chapter. Chapters 0 and 1 hold
    // 4 steps each, so the texts of chapter 2 start at 4 + 4 = 8, but its kind and sub entries
    // start at 2 * 6 = 12.
    EXPECT_EQ(s.first[2], 8);
    EXPECT_EQ(s.kind[12], 5);
    EXPECT_EQ(s.sub[12], 15);
    EXPECT_EQ(story_step_label(8, 0), "Bring the ledger to Ada");
    // A step may have no place text, so callers must cope with an empty string even for a valid
    // index.
    EXPECT_EQ(story_step_where(7, 2), "");

    struct Heading {
        int c;
        const char* text;
    };
    // Headings add 1 to the index, and an index just outside the arc gives an empty heading.
    for (const Heading& h : {Heading{0, "Chapter 1: Arrival"}, Heading{8, "Chapter 9: The Ledger"}, Heading{-1, ""},
                             Heading{9, ""}})
        EXPECT_EQ(story_chapter_heading(h.c), h.text) << h.c;

    struct Phrase {
        int chapter;
        const char* end, *open, *where;
    };
    // Chapter 9 equals the chapter count and stands for the finished arc: it has a closing label
    // but no place. In the other rows ch_done is still 0 from the reset, so the open step is the
    // chapter's first.
    const Phrase phrases[] = {
        {0, "8 more after this", "Gather 5 firewood", "fallen branches lie around the camp; an axe takes more"},
        {7, "one more after this", "Get the guide's rod", "the marina, tier 3"},
        {8, "the last one", "Bring the ledger to Ada", "the notice board"},
        {9, "the ledger is signed", "The ledger is signed.", ""},
    };
    for (const Phrase& p : phrases) {
        story_state.chapter = p.chapter;
        EXPECT_EQ(story_end_phrase(), p.end) << p.chapter;
        EXPECT_EQ(story_open_step_label(), p.open) << p.chapter;
        EXPECT_EQ(story_open_step_where(), p.where) << p.chapter;
    }
    // A negative chapter is not the finished state: it gives an empty label, without the closing
    // sentence that chapter 9 has.
    story_state.chapter = -1;
    EXPECT_EQ(story_open_step_label(), "");
    EXPECT_EQ(story_open_step_where(), "");

    // The first open step skips the done bits; every step done leaves no open step.
    story_state.chapter = 2;
    // Bits 0, 1 and 3 are set, which makes 11, so the lowest clear bit is 2 and the third step is
    // the open one, although the fourth is already done.
    story_state.ch_done = 1 | 2 | 8;
    EXPECT_EQ(story_open_step_label(), "Take a photo of 4 kinds of animal");
    EXPECT_EQ(story_step_done(3), 1);
    // Index 35 lies far past the chapter's 5 steps and reads as done here, just as index 3 does;
    // 35 is 32 + 3.
    EXPECT_EQ(story_step_done(35), 1);
    EXPECT_EQ(story_step_done(2), 0);
    // 31 sets bits 0 to 4, one for each of the 5 steps in chapter 2. The chapter index has not
    // moved on, so this is a chapter with nothing open, and its label is empty where a finished
    // arc has a closing sentence.
    story_state.ch_done = 31;
    EXPECT_EQ(story_open_step_label(), "");
    EXPECT_EQ(story_first_open_step(), -1);

    EXPECT_EQ(story_arc_name(), "Ledger");
    EXPECT_EQ(story_arc_id(), "ledger");
}

TEST_F(StoryArc, AddersKeepTheirLimits) {
    // Starts an empty arc in place of the main story; TearDown brings the main story back through
    // story_init.
    story_arc_new();
    testing::internal::CaptureStdout();
    // With no chapter to hold it, this step is dropped without a message. The total of 4 below
    // counts a, b, c and d.
    story_add_step(0, 0, 1, "before any chapter", "");
    story_add_chapter("One", "first", 1, 1);
    for (const char* l : {"a", "b", "c"}) story_add_step(0, 0, 1, l, std::string("at ") + l);
    story_add_chapter("Two", "second", 2, 2);
    story_add_step(6, 0, 2, "d", "at d");
    story_add_chapter("Empty", "none", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const StoryState& s = story_state;
    EXPECT_EQ(s.step_total, 4);
    // Chapter 0 took three texts, so those of chapter 1 start at 3, while its first slot is 1 * 6
    // = 6 and the slots 3 to 5 stay unused.
    EXPECT_EQ(s.first[1], 3);
    EXPECT_EQ(story_step_label(1, 0), "d");
    EXPECT_EQ(story_step_where(1, 0), "at d");
    EXPECT_EQ(s.kind[6], 6);
    EXPECT_EQ(s.count[6], 2);
    EXPECT_EQ(story_chapter_steps(2), 0);

    // A chapter without steps has nothing open, and its heading still reads.
    story_state.chapter = 2;
    EXPECT_EQ(story_open_step_label(), "");
    EXPECT_EQ(story_open_step_where(), "");
    EXPECT_EQ(story_chapter_heading(2), "Chapter 3: Empty");

    struct Case {
        const char* what;
        int chapters_before, steps_before;
        const char* line;
    };
    // Each row fills the arc exactly to a limit, 16 chapters or 6 steps, so that the next add is
    // the first one refused. The refusal must print its line and leave the counts as they were.
    const Case cases[] = {
        {"a 17th chapter", 16, 0, "story: arc full at 16 chapters, 'Seventeen' dropped\n"},
        {"a 7th step", 1, 6, "story: 'Chapter 1' already has 6 steps, 'seventh' dropped\n"},
    };
    for (const Case& c : cases) {
        story_arc_new();
        for (int i = 0; i < c.chapters_before; ++i)
            story_add_chapter("Chapter " + std::to_string(i + 1), "", 0, 0);
        for (int i = 0; i < c.steps_before; ++i) story_add_step(0, 0, 1, "step " + std::to_string(i), "");
        testing::internal::CaptureStdout();
        // The row that filled the chapters tries one more chapter; the other row tries one more
        // step.
        if (c.chapters_before == 16) story_add_chapter("Seventeen", "", 5, 5);
        else story_add_step(0, 0, 1, "seventh", "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.what;
        EXPECT_EQ(story_chapter_count(), c.chapters_before) << c.what;
        // Looks at the last chapter that was accepted: index 15 with 0 steps in the first row,
        // index 0 with 6 steps in the second.
        EXPECT_EQ(story_chapter_steps(c.chapters_before - 1), c.steps_before) << c.what;
    }

    // After the full arc's line a step still lands in chapter index 15.
    story_arc_new();
    for (int i = 0; i < 16; ++i) story_add_chapter("Chapter " + std::to_string(i + 1), "", 0, 0);
    testing::internal::CaptureStdout();
    story_add_chapter("Seventeen", "", 0, 0);
    story_add_step(9, 0, 3, "late", "");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(story_chapter_steps(15), 1);
    EXPECT_EQ(story_step_label(15, 0), "late");
    // The first slot of chapter 15 is 15 * 6 = 90. The refused chapter must not move the place
    // where steps are added, or this write would land in slot 96.
    EXPECT_EQ(story_state.kind[90], 9);
    EXPECT_EQ(story_chapter_heading(16), "");
}

TEST_F(StoryArc, RunSetAndRebuild) {
    struct Case {
        int arc, n;
        int want_arc, want_n;
    };
    // Survey numbers 0, 400 and -3 are out of range and fall back to arc 0, and arc 0 drops the
    // number it is given. Arc 2 keeps its 7 yet still builds the main story. The valid survey
    // stands last because the name and id checks after the loop read what it leaves behind.
    const Case cases[] = {{1, 0, 0, 0}, {1, 400, 0, 0}, {1, -3, 0, 0}, {0, 12, 0, 0}, {2, 7, 2, 7}, {1, 12, 1, 12}};
    for (const Case& c : cases) {
        // Set again for each row, since a row that ends in arc 0 clears both fields and the next
        // row has to show whether they are kept.
        survey_state.sv_ret = 2;
        survey_state.sv_ret_m = 1;
        run_set(c.arc, c.n);
        // True for arc 2 as well as arc 0: whatever is not a survey uses the main story's chapters
        // and the neutral values checked below.
        const bool main = c.want_arc != 1;
        EXPECT_EQ(survey_state.arc, c.want_arc) << c.arc << "," << c.n;
        EXPECT_EQ(survey_state.survey_n, c.want_n) << c.arc << "," << c.n;
        EXPECT_EQ(survey_active(), !main);
        // The returning legend goes only with a fall back to the main story or arc 0.
        const bool cleared = c.want_arc == 0;
        EXPECT_EQ(survey_state.sv_ret, cleared ? -1 : 2) << c.arc << "," << c.n;
        EXPECT_EQ(survey_state.sv_ret_m, cleared ? 0 : 1) << c.arc << "," << c.n;
        if (main) {
            EXPECT_EQ(story_chapter_count(), 9);
            EXPECT_EQ(survey_state.event_until, 99);
            EXPECT_EQ(survey_state.rule, -1);
            EXPECT_EQ(survey_state.variant, 0);
            EXPECT_EQ(survey_state.token_item, -1);
            EXPECT_EQ(survey_state.gear_line, -1);
            EXPECT_EQ(survey_state.event, -1);
            EXPECT_EQ(survey_state.legend, -1);
            EXPECT_EQ(story_arc_id(), "ledger");
        }
    }
    EXPECT_EQ(story_arc_name(), "Survey 12");
    EXPECT_EQ(story_arc_id(), "survey12");

    struct Survey {
        int n, item, line, tier;
    };
    // The token item goes round 60, 61, 62 by number, so survey 4 is back at 60. The gear line
    // alternates, 12 for odd numbers and 13 for even ones.
    const Survey surveys[] = {{1, 60, 12, 1}, {2, 61, 13, 1}, {3, 62, 12, 2},
                              {4, 60, 13, 2}, {5, 61, 12, 2}, {6, 62, 13, 3}};
    for (const Survey& v : surveys) {
        run_set(1, v.n);
        EXPECT_EQ(survey_state.token_item, v.item) << v.n;
        EXPECT_EQ(survey_state.gear_line, v.line) << v.n;
        EXPECT_EQ(survey_state.tier, v.tier) << v.n;
        EXPECT_EQ(survey_tier(v.n), v.tier) << v.n;
        EXPECT_EQ(survey_state.event_until, v.n == 1 ? 3 : survey_state.event_until) << v.n;
    }
    EXPECT_TRUE(survey_number_valid(399));
    // 399 is the last valid number and 1 the first, which matches the fall back of 400 and 0 in
    // the rows above.
    EXPECT_FALSE(survey_number_valid(400));
    EXPECT_FALSE(survey_number_valid(0));

    // A finished survey arc reads as such.
    story_state.chapter = story_chapter_count();
    EXPECT_EQ(story_open_step_label(), "Survey complete. The trophy is yours.");
    EXPECT_EQ(story_end_phrase(), "the survey is done");

    // The progress fields survive a rebuild; the trip reset clears them.
    story_state.chapter = 3;
    story_state.ch_done = 5;
    story_state.ch_real = 12.5f;
    story_state.ch_day0 = 4;
    // Goes from survey 6 to the main story, so the chapters are built anew while the hiker's
    // progress stays. Loading a trip depends on this split between rebuilding the arc and
    // resetting progress.
    run_set(0, 0);
    EXPECT_EQ(story_state.chapter, 3);
    EXPECT_EQ(story_state.ch_done, 5);
    EXPECT_EQ(story_state.ch_real, 12.5f);
    EXPECT_EQ(story_state.ch_day0, 4);
    story_state.talked = 7;
    story_flags = 3;
    story_banner = {"kept", 4.0f};
    daily_task_flags.kind[1] = 5;
    // Unlike run_set, this returns progress to the start of a trip: day 1, chapter 0 and no flags.
    story_reset();
    EXPECT_EQ(story_state.chapter, 0);
    EXPECT_EQ(story_state.ch_done, 0);
    EXPECT_EQ(story_state.ch_real, 0.0f);
    EXPECT_EQ(story_state.ch_day0, 1);
    EXPECT_EQ(story_state.talked, 0);
    EXPECT_EQ(story_flags, 0);
    // The reset only runs the banner's time down to 0 and leaves its text, so whether a banner
    // shows must be judged by the time left.
    EXPECT_EQ(story_banner.text, "kept");
    EXPECT_EQ(story_banner.left, 0.0f);
    EXPECT_EQ(daily_task_flags.kind[1], -1);
}

// A small world: the camp's ring, two branches, a bush, the three vendors' posts, the four signs,
// the legends, and the trailhead; the hiker stands at the origin.
struct GuideTargets : StoryArc {
    // The fixture owns these; legend_state and vehicle_list hold plain pointers to them. TearDown
    // therefore clears those pointers and lists but deletes nothing except the things.
    Animal elk{}, bear{};
    Vehicle boat{};
    void SetUp() override {
        // The base goes first, so the main story is in place before the world is built around it.
        StoryArc::SetUp();
        thing_list.clear();
        vehicle_list.clear();
        hiker_state = {};
        // The trailhead target, x 150 and z -20; the guide test below expects exactly this point.
        town_point = {150.0f, -20.0f, 0.0f};
        camp_ring = {};
        // The two numbers after the name are x and z. The list holds the thing as well, so
        // camp_ring must be emptied once the list's things are deleted.
        camp_ring.thing = thing_new(2, "", 5.0f, 5.0f, 0.0f, 0.0f, 1.5f, 0);
        // One branch is 40 away and the other 12 on the opposite side, so picking the nearest
        // differs from picking the first made.
        thing_new(4, "", 40.0f, 0.0f, 0.0f, 0.0f, 1.5f, 0);
        thing_new(4, "", -12.0f, 0.0f, 0.0f, 0.0f, 1.5f, 1);
        thing_new(5, "", 0.0f, 30.0f, 0.0f, 0.0f, 1.5f, 1000);
        thing_new(11, "", 140.0f, -30.0f, 0.0f, 0.0f, 2.0f, 0);
        thing_new(11, "", 150.0f, -30.0f, 0.0f, 0.0f, 2.0f, 1);
        thing_new(11, "", 170.0f, -30.0f, 0.0f, 0.0f, 2.0f, 2);
        for (int s = 0; s < 4; ++s) thing_new(6, "", 300.0f + 100.0f * s, 50.0f, 0.0f, 0.0f, 2.0f, s);
        elk.x = 500.0f, elk.z = 500.0f, elk.alive = 1;
        bear.x = -500.0f, bear.z = 500.0f, bear.alive = 1;
        legend_state = {&elk, &bear, nullptr};
        for (int& t : gear_tiers) t = 0;
        // Tier 4 is high enough for each target here, the elk's being the highest checked, so the
        // compass tier hides none of them unless a test lowers it.
        gear_tiers[0] = 4;
        compass_points_clear();
        guide_state = {};
    }
    void TearDown() override {
        // The things are deleted before the list is cleared, as the list is what the fixture uses
        // to reach them.
        for (Thing* t : thing_list) delete t;
        thing_list.clear();
        vehicle_list.clear();
        legend_state = {nullptr, nullptr, nullptr};
        camp_ring = {};
        for (int& t : gear_tiers) t = 0;
        compass_points_clear();
        StoryArc::TearDown();
    }
    // Clears the list first so the names come from this one call. Each point must carry id 2, the
    // mark by which the guide test later picks out story targets.
    std::vector<std::string> offered() {
        compass_points_clear();
        story_guide_targets();
        std::vector<std::string> names;
        for (int i = 0; i < compass_points.count; ++i) {
            EXPECT_EQ(compass_points.id[i], 2);
            names.push_back(compass_points.name[i]);
        }
        return names;
    }
};

TEST_F(GuideTargets, FirstOpenStepByChapter) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        int chapter, done, talked;
        Names names;
    };
    // Done is a bit mask: 0, 1, 3 and 7 open steps 0, 1, 2 and 3, and 5 opens step 1 because bit 1
    // is clear. Talked is a mask too: 1 leaves two vendors to meet, 7 leaves none. An empty list
    // means the open step has no place to point at.
    const Case cases[] = {
        {"Arrival: the nearer branch", 0, 0, 0, {"firewood"}},
        {"Arrival: the fire", 0, 1, 0, {"camp"}},
        {"Arrival: berries", 0, 3, 0, {"berries"}},
        {"Arrival: sleep at the camp", 0, 7, 0, {"camp"}},
        {"Trailhead: Ada met", 1, 0, 1, {"Mateo (general store)", "June (marina)"}},
        {"Trailhead: all met", 1, 1, 7, {"trailhead"}},
        {"Trailhead: the compass step", 1, 3, 7, {"trailhead"}},
        {"Reading the Valley: the field guide at the trailhead", 2, 0, 0, {"trailhead"}},
        {"The Vero without a boat", 3, 0, 0, {}},
        {"Weather Eye", 4, 5, 0, {"trailhead"}},
        {"Legends: the elk", 5, 0, 0, {"the Ghost Elk"}},
        {"Legends: elk on film, fox open", 5, 1, 0, {}},
        {"Legends: the bear", 5, 3, 0, {"Old Bruin"}},
        {"Legends: the snare", 5, 7, 0, {}},
        {"High Route: boots", 6, 0, 0, {"trailhead"}},
        {"High Route: the Summit view", 6, 1, 0, {"Summit"}},
        {"High Route: the stars", 6, 3, 0, {"Overlook"}},
        {"High Route: the ride", 6, 7, 0, {"Summit"}},
        {"Old Tavrin: the rod", 7, 0, 0, {"trailhead"}},
        {"Old Tavrin: rod bought", 7, 1, 0, {}},
        {"The Ledger", 8, 0, 0, {"trailhead"}},
        {"the ledger signed", 9, 0, 0, {}},
        {"a negative chapter", -1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        story_state.chapter = c.chapter;
        story_state.ch_done = c.done;
        story_state.talked = c.talked;
        EXPECT_EQ(offered(), c.names) << c.what;
    }

    // The target's place, colour and tier.
    story_state.chapter = 0;
    story_state.ch_done = 0;
    offered();
    ASSERT_EQ(compass_points.count, 1);
    EXPECT_EQ(compass_points.x[0], -12.0f);
    EXPECT_EQ(compass_points.colour[0], 3);
    // Firewood shows from compass tier 2, while the elk below needs tier 4.
    EXPECT_EQ(compass_points.min_tier[0], 2);
    story_state.chapter = 5;
    offered();
    ASSERT_EQ(compass_points.count, 1);
    EXPECT_EQ(compass_points.x[0], 500.0f);
    EXPECT_EQ(compass_points.colour[0], 12);
    EXPECT_EQ(compass_points.min_tier[0], 4);
}

TEST_F(GuideTargets, MissingThingsOfferNothing) {
    struct Case {
        const char* what;
        int chapter, done;
        // A plain function pointer, so the lambdas cannot capture and get the fixture as an
        // argument instead.
        void (*strip)(GuideTargets&);
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"no branch", 0, 0,
         [](GuideTargets&) {
             for (Thing* t : thing_list)
                 if (t->kind == 4) t->active = 0;
         },
         {}},
        {"no ring", 0, 1, [](GuideTargets&) { camp_ring.thing = nullptr; }, {}},
        {"no vendor posts: the trailhead", 1, 0,
         [](GuideTargets&) {
             // With no post left to name, the step falls back to the trailhead instead of offering
             // nothing.
             for (Thing* t : thing_list)
                 if (t->kind == 11) t->active = 0;
         },
         {"trailhead"}},
        {"the elk dead", 5, 0, [](GuideTargets& g) { g.elk.alive = 0; }, {}},
        {"no bear", 5, 3, [](GuideTargets&) { legend_state.bear = nullptr; }, {}},
        {"someone else's boat", 3, 0,
         [](GuideTargets& g) {
             g.boat = Vehicle{};
             g.boat.kind = 3;
             g.boat.x = 60.0f;
             g.boat.z = 80.0f;
             g.boat.owned = 1;
             // The two boat rows differ just in the owner: 7 gives no target, 0 gives the dock.
             g.boat.owner = 7;
             g.boat.rider = -1;
             vehicle_list.push_back(&g.boat);
         },
         {}},
        {"the own boat", 3, 0,
         [](GuideTargets& g) {
             g.boat = Vehicle{};
             g.boat.kind = 3;
             g.boat.x = 60.0f;
             g.boat.z = 80.0f;
             g.boat.owned = 1;
             g.boat.owner = 0;
             g.boat.rider = -1;
             vehicle_list.push_back(&g.boat);
         },
         {"the dock"}},
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once, so each row tears that world down and
        // builds a fresh one; otherwise what one row strips would be gone for the next. The last
        // world is left to the framework's own TearDown.
        TearDown();
        SetUp();
        story_state.chapter = c.chapter;
        story_state.ch_done = c.done;
        c.strip(*this);
        EXPECT_EQ(offered(), c.names) << c.what;
    }
}

TEST_F(GuideTargets, CompassTierAndTheGuide) {
    // Below tier 2 no story point reaches the compass list, but the guide still takes the nearest.
    gear_tiers[0] = 1;
    story_state.chapter = 1;
    story_state.talked = 1;
    EXPECT_TRUE(offered().empty());
    guide_target_update();
    EXPECT_EQ(guide_state.has_target, 1);
    // Ada is already met, which leaves posts at x 150 and x 170. The nearer one to the hiker at
    // the origin wins.
    EXPECT_EQ(guide_state.x, 150.0f);
    EXPECT_EQ(guide_state.z, -30.0f);
    EXPECT_EQ(guide_state.collecting, 0);
    EXPECT_EQ(compass_points.count, 0);

    // While the guide collects, the compass list stays as it was.
    gear_tiers[0] = 4;
    story_state.chapter = 4;
    // The compass tier would now let the trailhead through, so the empty list below shows that the
    // guide kept its targets to itself and not that the tier hid them.
    guide_target_update();
    EXPECT_EQ(guide_state.x, 150.0f);
    EXPECT_EQ(guide_state.z, -20.0f);
    EXPECT_EQ(compass_points.count, 0);

    // The rebuild of the compass list takes the story's target among its points.
    gear_tiers[0] = 2;
    map_points();
    int targets = 0;
    // The rebuilt list may hold points of other kinds, so the story's are counted by id.
    for (int i = 0; i < compass_points.count; ++i)
        if (compass_points.id[i] == 2) {
            ++targets;
            EXPECT_EQ(compass_points.name[i], "trailhead");
        }
    EXPECT_EQ(targets, 1);

    // Nothing is left to target once the arc is finished.
    story_state.chapter = 9;
    guide_target_update();
    EXPECT_EQ(guide_state.has_target, 0);
}

}  // namespace
