/*
 * Feeds small made-up stories to the survey walk and checks the five tallies it returns and the
 * lines it prints. Each case goes through arc_build, which replaces the story now loaded, and is
 * then walked as survey 9, a number that serves here just to appear in the printed lines. Optional
 * chapters are kept apart from the main ones and have a test of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "selftest/survey_check.h"

namespace {

struct Step {
    int kind, sub, count;
    const char* label;
    const char* where;
};
struct Chapter {
    const char* title;
    const char* intro;
    std::vector<Step> steps;
};
struct Arc {
    const char* name;
    std::vector<Chapter> chapters;
    // The values stand in the order met, falling, empty, bad, report_last.
    SurveyWalk want;
    const char* lines;  // what the walk prints
};

void arc_build(const Arc& a) {
    // Both resets come first, so chapters of the case before, main or optional, are not tallied
    // again.
    story_arc_new();
    survey_optional_reset();
    for (const Chapter& c : a.chapters) {
        story_add_chapter(c.title, c.intro, 0, 0);
        for (const Step& s : c.steps) story_add_step(s.kind, s.sub, s.count, s.label, s.where);
    }
}

// The shared closing step. report_last is 1 in the arcs that end with it and 0 where an empty
// chapter follows.
const Step report{1, 12, 1, "Report to Ada", "the ranger's notice board"};

TEST(SelftestSurveyWalk, TalliesOfMadeUpArcs) {
    // In the first arc the counts run 5, 10, 7, 8: 7 is under 10 and falls, while 8 is measured
    // from 7 and does not. In the arc with bad texts the title and intro make one and the label
    // and where another, so bad is 2.
    const Arc arcs[] = {
        {"only the dip below the step before falls; the next is measured from the dip",
         {{"A", "a", {{0, 0, 5, "wood 5", "w"}, {0, 0, 10, "wood 10", "w"}}},
          {"B", "b", {{0, 0, 7, "wood 7", "w"}, {0, 0, 8, "wood 8", "w"}}},
          {"The Report", "r", {report}}},
         {0, 1, 0, 0, 1},
         "selftest32:   survey 9 ch 2 asks no more than before: wood 7\n"},
        {"an equal count in a later chapter falls, whatever its sub-kind",
         {{"A", "a", {{9, 0, 3, "trout 3", "w"}}}, {"B", "b", {{9, 5, 3, "trout 3 again", "w"}}}, {"R", "r", {report}}},
         {0, 1, 0, 0, 1},
         "selftest32:   survey 9 ch 2 asks no more than before: trout 3 again\n"},
        {"a kind outside the cumulative list never falls",
         {{"A", "a", {{17, 0, 50, "score 50", "w"}, {17, 0, 30, "score 30", "w"}}}, {"R", "r", {report}}},
         {0, 0, 0, 0, 1},
         ""},
        {"a first step asking 0 is met at once and falls, the met line first",
         {{"A", "a", {{2, 0, 0, "sleep 0", "w"}}}, {"R", "r", {report}}},
         {1, 1, 0, 0, 1},
         "selftest32:   survey 9 ch 1 step met on a fresh trip: sleep 0\n"
         "selftest32:   survey 9 ch 1 asks no more than before: sleep 0\n"},
        {"bad title and intro count once, bad label and where once",
         {{"T\x01", "i\x7f", {{12, 0, 10, "rep\n", "wh\xc3\xa9re"}}}, {"R", "r", {report}}},
         {0, 0, 0, 2, 1},
         ""},
        {"an empty chapter, and a report that is not last",
         {{"R", "r", {report}}, {"Empty", "e", {}}},
         {0, 0, 1, 0, 0},
         ""},
        {"no chapters at all", {}, {0, 0, 0, 0, 0}, ""},
    };
    for (const Arc& a : arcs) {
        arc_build(a);
        testing::internal::CaptureStdout();
        const SurveyWalk w = selftest_survey_walk(9);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(w.met, a.want.met) << a.name;
        EXPECT_EQ(w.falling, a.want.falling) << a.name;
        EXPECT_EQ(w.empty, a.want.empty) << a.name;
        EXPECT_EQ(w.bad, a.want.bad) << a.name;
        EXPECT_EQ(w.report_last, a.want.report_last) << a.name;
        EXPECT_EQ(out, a.lines) << a.name;
    }
}

TEST(SelftestSurveyWalk, BadOptionalTextCountsOncePerChapter) {
    arc_build({"", {{"R", "r", {report}}}, {}, ""});
    // These must follow arc_build, which clears the optional chapters. The second has a tab in
    // both title and intro and still counts once, and neither changes report_last.
    survey_optional_chapter_add("Fine", "fine", 0, 0);
    survey_optional_chapter_add("Bad\t", "bad\t", 0, 0);
    const SurveyWalk w = selftest_survey_walk(9);
    EXPECT_EQ(w.bad, 1);
    EXPECT_EQ(w.report_last, 1);
}

}  // namespace
