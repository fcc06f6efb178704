#include <gtest/gtest.h>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "platform/input.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/world.h"
#include "support/tmpdir.h"
#include "ui/settings.h"

namespace {

// A survey with a returning legend selected: the main story replaces it, arc and all.
TEST(SelftestFixtures, MainStoryLeavesNoSurveyBehind) {
    story_init();
    survey_state.arc = 1;
    survey_state.survey_n = 5;
    survey_state.sv_ret = 2;
    survey_state.sv_ret_m = 1;
    run_start();
    selftest_main_story();
    EXPECT_EQ(survey_state.arc, 0);
    EXPECT_EQ(survey_state.survey_n, 0);
    EXPECT_EQ(survey_state.sv_ret, -1);
    EXPECT_EQ(survey_state.sv_ret_m, 0);
    EXPECT_EQ(story_chapter_count(), 9);
    survey_state = SurveyState{};
}

// Entering play sets the skip flag only when the cursor mode changes.
TEST(SelftestFixtures, EnterPlaySkipsMotionOnlyOnAChange) {
    struct Case {
        int look_always, mode_before, mode_after, skip_after;
    };
    const Case cases[] = {{1, 2, 2, 0}, {0, 0, 0, 0}, {1, 0, 2, 1}, {0, 2, 0, 1}, {0, 3, 0, 1}};
    const int look0 = settings_look_always;
    for (const Case& c : cases) {
        settings_look_always = c.look_always;
        input_cursor_mode_set(c.mode_before);
        input_state.motion_reset = 0;
        screen_id = 3;
        hiker_state.control = 0;
        selftest_enter_play();
        EXPECT_EQ(input_state.cursor_mode, c.mode_after) << c.look_always << " from " << c.mode_before;
        EXPECT_EQ(input_state.motion_reset, c.skip_after) << c.look_always << " from " << c.mode_before;
        EXPECT_EQ(screen_id, 1);
        EXPECT_EQ(hiker_state.control, 1);
    }
    settings_look_always = look0;
    input_cursor_mode_set(0);
    input_state.motion_reset = 0;
    screen_id = 0;
}

// The clean home deletes both home files, or an empty folder standing in their place, and clears
// the home in memory.
TEST(SelftestFixtures, CleanHomeRemovesFilesAndEmptyFolders) {
    tvtest::TmpDir dir("tv-cleanhome");
    const std::string old_root = test_root;
    test_root = dir.path;
    ASSERT_TRUE(file_write_atomic(home_path(), "{\"home_version\":2}"));
    ASSERT_TRUE(mkdir_p(home_bak_path()));
    home_state.ledger_signed = 1;
    home_state.read_only = 1;
    home_state.trophies.push_back(HomeTrophy{});
    selftest_clean_home();
    EXPECT_FALSE(file_exists(home_path()));
    EXPECT_FALSE(file_exists(home_bak_path()));
    EXPECT_EQ(home_state.ledger_signed, 0);
    EXPECT_EQ(home_state.read_only, 0);
    EXPECT_EQ(home_trophy_count(), 0);
    test_root = old_root;
}

}  // namespace
