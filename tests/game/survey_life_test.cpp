// The survey life cycle: titles and run keys, the grade, which survey is offered next, beginning a
// survey in a scratch user folder and completing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "tests/game/tavrin_camp_fixture.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"

namespace {

// The newest toast sits at count - 1. With no toasts the result is an empty string, so a
// comparison fails instead of reading before the array.
std::string last_toast() { return toast_lines.count > 0 ? toast_lines.text[toast_lines.count - 1] : ""; }

// Looks through the first count toasts for an exact match, for steps where the expected toast need
// not be the last one raised.
bool toasted(const std::string& t) {
    for (int i = 0; i < toast_lines.count; ++i)
        if (toast_lines.text[i] == t) return true;
    return false;
}

// Survey, story, home and toast state are globals that outlive a test, so SetUp puts them back
// before each one. A new global that these tests change needs a reset here or at the end of the
// test that changes it.
struct SurveyLife : testing::Test {
    // Members are destroyed in reverse order, so both environment guards go before the folder that
    // APPDATA points to.
    tvtest::TmpDir dir{"tv-survey"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    void SetUp() override {
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        maps_register();
        party_mode = 0;
        home_reset();
        records_reset();
        survey_plan_reset();
        toast_clear();
        // The survey is cleared before the story is set up again. The playtest test uses the same
        // pair to drop the current run from memory.
        survey_state = SurveyState{};
        story_init();
    }
    // A finished arc: the current chapter past the last.
    static void finish_arc() { story_state.chapter = story_state.chapter_count; }
};

TEST_F(SurveyLife, TitlesRunKeysAndGrades) {
    struct Case {
        int n;
        const char* title;
    };
    // 0 and 400 lie just outside the valid numbers 1 to 399 and give an empty title.
    const Case cases[] = {{1, "The Raided Camp"},
                          {2, "The Early Snow"},
                          {11, "The Early Snow in a Dear Store"},
                          {12, "The Raided Camp in Slow Water"},
                          {0, ""},
                          {400, ""}};
    for (const Case& c : cases) EXPECT_EQ(survey_title(c.n), c.title) << c.n;
    EXPECT_EQ(survey_heading(2), "Survey 2: The Early Snow");
    // An out-of-range number still gets a heading, with nothing after the colon and space.
    EXPECT_EQ(survey_heading(400), "Survey 400: ");
    EXPECT_EQ(survey_run_key(7), "survey:7");
    EXPECT_EQ(survey_run_key(0), "survey:0");
    struct Grade {
        int done, n, grade;
    };
    // All steps done is gold, at least half is silver and less is bronze: 2 of 4 gives 1, 1 of 3
    // gives 0. The exception is 0 of 0, which is bronze although nothing is left undone.
    const Grade grades[] = {{0, 0, 0}, {3, 3, 2}, {2, 3, 1}, {1, 3, 0}, {2, 4, 1}, {1, 4, 0}, {4, 4, 2}, {1, 2, 1}};
    for (const Grade& g : grades) EXPECT_EQ(survey_grade_of(g.done, g.n), g.grade) << g.done << " of " << g.n;
    EXPECT_STREQ(survey_grade_word(0), "bronze");
    EXPECT_STREQ(survey_grade_word(1), "silver");
    EXPECT_STREQ(survey_grade_word(2), "gold");
}

TEST_F(SurveyLife, FirstOpenAndNextNumber) {
    EXPECT_EQ(survey_first_open(), 0);
    finish_arc();
    EXPECT_EQ(survey_next_number(), 0) << "the ledger is not signed";
    home_state.ledger_signed = 1;
    EXPECT_EQ(survey_first_open(), 1);
    // The gap at 3 shows that the lowest number without a trophy is wanted, not the one after the
    // highest, which would be 5.
    for (int n : {1, 2, 4}) ASSERT_TRUE(home_trophy_add(survey_run_key(n), survey_title(n), 0));
    EXPECT_EQ(survey_first_open(), 3);
    EXPECT_EQ(survey_next_number(), 3);
    home_state.read_only = 1;
    EXPECT_EQ(survey_next_number(), 0) << "a read-only home offers nothing";
    home_state.read_only = 0;

    // Survey 3 completes; survey 4 already has its trophy.
    run_set(1, 3);
    // survey_first_open looks for a number without a trophy, while survey_next_number also refuses
    // during a running arc, with an unsigned ledger or in a read-only home.
    EXPECT_EQ(survey_next_number(), 0) << "the arc is still running";
    finish_arc();
    survey_complete();
    EXPECT_TRUE(survey_has_trophy(3));
    // Trophies now cover 1 to 4 and survey 5 has none, yet nothing is offered. After a completed
    // survey, a free number further on does not count.
    EXPECT_EQ(survey_next_number(), 0);
    EXPECT_EQ(last_toast(), survey_heading(3) +
                                " is complete - its trophy is on the shelf in your house. Ada has nothing else ready yet.");
    EXPECT_EQ(screen_id, 14);

    // Survey 5 completes with 6 open.
    run_set(1, 5);
    finish_arc();
    survey_complete();
    EXPECT_EQ(last_toast(), survey_heading(5) + " is complete - its trophy is on the shelf in your house. Ada has " +
                                survey_heading(6) + " ready when you are.");
    const int i = home_trophy_index("survey:5");
    // Must stop the test here: a negative index cast to size_t would read far outside the
    // trophies.
    ASSERT_GE(i, 0);
    EXPECT_EQ(home_state.trophies[(size_t)i].grade, survey_grade());

    home_reset();
    home_state.ledger_signed = 1;
    for (int n = 1; n <= 398; ++n) home_state.trophies.push_back(HomeTrophy{survey_run_key(n), "", 0, n, 1, 0, 0, 0, {}});
    EXPECT_EQ(survey_first_open(), 399);
    home_state.trophies.push_back(HomeTrophy{survey_run_key(399), "", 0, 399, 1, 0, 0, 0, {}});
    // A result of 399 therefore does not prove that survey 399 is still open.
    EXPECT_EQ(survey_first_open(), 399) << "399 is returned without looking at its trophy";
}

TEST_F(SurveyLife, SurveyOneKeepsItsFixedArc) {
    run_set(1, 1);
    // An assertion that ends the test, because the checks below index six chapters.
    ASSERT_EQ(story_state.chapter_count, 6);
    EXPECT_EQ(story_state.title[0], "The Raided Camp");
    EXPECT_EQ(story_state.title[5], "The Report");
    const int money[6] = {20, 40, 60, 80, 120, 200}, rep[6] = {4, 6, 8, 10, 14, 20};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(story_state.money[c], money[c]) << c;
        EXPECT_EQ(story_state.rep[c], rep[c]) << c;
    }
    EXPECT_EQ(story_state.steps[4], 1);
    // Steps of all chapters share one flat array, STORY_STEPS slots to a chapter, so 4 *
    // STORY_STEPS is the first step of the fifth chapter.
    EXPECT_EQ(story_state.kind[4 * STORY_STEPS], 13);
    EXPECT_EQ(story_state.sub[4 * STORY_STEPS], 2);
    EXPECT_EQ(survey_state.event_until, 3);
}

// survey_begin on the built "tavrin", in the scratch folder.
struct SurveyBegin : SurveyLife {
    // Runs once, before the first test's SetUp, so the camp is entered before APPDATA points to a
    // scratch folder.
    static void SetUpTestSuite() { built = tavrintest::camp_enter(); }
    static void TearDownTestSuite() { tavrintest::camp_leave(); }
    // Static because GoogleTest makes a new fixture object for each test, while the result of the
    // one build must reach them all.
    static inline bool built = false;
    std::string read(const std::string& path) const {
        std::string s;
        file_read_all(path, &s);
        return s;
    }
};

TEST_F(SurveyBegin, RefusedWhileTheArcRunsAndStartedFromTheSignedLedger) {
    if (!built) GTEST_SKIP() << "tavrin was not built";
    settings_autosave_every = 1;
    // Signed already, so the refusal below comes from the running arc and not from the ledger.
    home_state.ledger_signed = 1;
    trip_save();
    const std::string before = read(trip_path());
    // Two empty reads would compare equal and make the unchanged-file check below meaningless.
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(survey_begin(1)) << "the main story is still running";
    EXPECT_EQ(read(trip_path()), before);
    EXPECT_FALSE(survey_begin(0));
    EXPECT_FALSE(survey_begin(400));

    finish_arc();
    // A value the survey would not give, so the 40 checked below must have been set by
    // survey_begin.
    money = 999;
    toast_clear();
    ASSERT_TRUE(survey_begin(1));
    // The finished main story is banked under "ledger"; a finished survey is banked under its own
    // run key.
    EXPECT_TRUE(home_run_banked("ledger"));
    EXPECT_TRUE(survey_active());
    EXPECT_EQ(survey_state.survey_n, 1);
    EXPECT_EQ(map_current_id, "tavrin");
    EXPECT_EQ(money, 40);
    EXPECT_TRUE(toasted("Survey 1: The Raided Camp. " + survey_briefing(1)));
    EXPECT_TRUE(file_exists(trip_path())) << "autosave is on, so the new trip is saved";
    EXPECT_FALSE(file_exists(trip_bak_path())) << "the old trip files went before the new save";

    finish_arc();
    survey_complete();
    EXPECT_TRUE(survey_has_trophy(1));
    EXPECT_EQ(screen_id, 14);
    // SetUp does not touch this setting, so it is put back here for later tests.
    settings_autosave_every = 0;
}

TEST_F(SurveyBegin, FromAFinishedSurveyTheRunIsBankedAsItsTrophy) {
    if (!built) GTEST_SKIP() << "tavrin was not built";
    settings_autosave_every = 0;
    home_state.ledger_signed = 1;
    run_set(1, 2);
    finish_arc();
    // survey_complete was not called for survey 2, so its trophy can only come from survey_begin
    // banking the finished run before it starts survey 3.
    ASSERT_TRUE(survey_begin(3));
    EXPECT_TRUE(home_run_banked("survey:2"));
    EXPECT_TRUE(survey_has_trophy(2));
    EXPECT_FALSE(file_exists(trip_path())) << "with autosave off nothing is saved";
    EXPECT_TRUE(run_pending_key().empty());
    EXPECT_EQ(survey_state.survey_n, 3);
}

TEST_F(SurveyBegin, PlaytestStartsThenResumesInItsOwnFolder) {
    if (!built) GTEST_SKIP() << "tavrin was not built";
    tvtest::EnvGuard on{"R3D_DEV", "1"};
    tvtest::EnvGuard n{"R3D_PLAYTEST", "5"};
    // This global outlives the guards, so it is set to -1 after R3D_DEV changes and again at the
    // end of the test.
    dev_switch_state = -1;
    settings_autosave_every = 0;
    // Stops the test before playtest_start can write into any folder but the playtest one.
    ASSERT_NE(user_data_dir().find("Tavrin Vero Playtest"), std::string::npos);
    // GoogleTest allows one stdout capture at a time, so each capture is closed by
    // GetCapturedStdout before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(playtest_start(5));
    const std::string first = testing::internal::GetCapturedStdout();
    EXPECT_NE(first.find("playtest: started survey 5 in " + user_data_dir()), std::string::npos) << first;
    // The test never signs the ledger; playtest_start does it, so a playtest needs no finished
    // main story.
    EXPECT_TRUE(home_state.ledger_signed);
    EXPECT_EQ(home_state.ledger_day, 1);
    EXPECT_TRUE(toasted("Playtest: " + survey_heading(5) + ". " + survey_briefing(5)));
    EXPECT_TRUE(file_exists(trip_path())) << "saved whatever autosave says";

    // Drops the run from memory but leaves the saved trip, so the second call has to get survey 5
    // back from the file.
    survey_state = SurveyState{};
    story_init();
    toast_clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(playtest_start(5));
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE(second.find("playtest: resumed survey 5 from " + user_data_dir()), std::string::npos) << second;
    EXPECT_TRUE(toasted("Playtest: back in Survey 5: The Washed-Out Road. This is not your real save."));
    EXPECT_EQ(survey_state.survey_n, 5);

    // Another number replaces the playtest trip.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(playtest_start(6));
    const std::string third = testing::internal::GetCapturedStdout();
    EXPECT_NE(third.find("playtest: started survey 6 in "), std::string::npos) << third;
    EXPECT_EQ(survey_state.survey_n, 6);

    toast_clear();
    // Returns true without a toast for an out-of-range number, where survey_begin returns false. A
    // true result does not mean that a survey was started.
    EXPECT_TRUE(playtest_start(400));
    EXPECT_EQ(toast_lines.count, 0);
    home_state.read_only = 1;
    EXPECT_FALSE(playtest_start(5));
    home_state.read_only = 0;
    dev_switch_state = -1;
}

}  // namespace
