// A new trip from the creator on the generated valleys: before the ledger is signed it is the main
// story on "tavrin", even when the last trip continued was on Videz; after it, the next survey without
// a trophy on its map, with the survey's greeting. Both open with the first chapter's banner.
#include <gtest/gtest.h>

#include <string>

#include "game/hiker/looks.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "render3d/models/world_setup.h"
#include "tests/game/tavrin_camp_fixture.h"

namespace {

struct NextTrip : testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(tavrintest::camp_enter()); }
    static void TearDownTestSuite() {
        home_reset();
        run_set(0, 0);
        tavrintest::camp_leave();
    }
    static std::string last_toast() { return toast_lines.count ? toast_lines.text[toast_lines.count - 1] : ""; }
};

TEST_F(NextTrip, MainStoryOnTavrinThenTheNextSurvey) {
    current_look.name = "Ines";
    const struct {
        bool signed_ledger;
        std::vector<std::string> won;
        int survey;  // 0 the main story
        const char* map;
    } cases[] = {
        {false, {}, 0, "tavrin"},
        {true, {"ledger"}, 1, "tavrin"},
        {true, {"ledger", "survey:1", "survey:2"}, 3, nullptr},
    };
    for (const auto& c : cases) {
        home_reset();
        home_state.ledger_signed = c.signed_ledger;
        for (const std::string& run : c.won) home_trophy_add(run, run, 0);
        const std::string map = c.map ? c.map : map_list[1]->key;
        // The trip continued last was on Videz.
        map_current = mapdef_find("videz");
        testing::internal::CaptureStdout();
        trip_start_next_arc();
        testing::internal::GetCapturedStdout();
        ASSERT_NE(map_current, nullptr);
        EXPECT_EQ(map_current->key, map) << "survey " << c.survey;
        EXPECT_EQ(survey_active(), c.survey > 0);
        EXPECT_EQ(survey_state.survey_n, c.survey);
        const std::string greeting =
            c.survey ? "Day 1 of " + survey_heading(c.survey) + ", Ines. " + story_state.intro[0]
                     : "Day 1 at Tavrin Vero, Ines. Make camp before dark; the trailhead is behind you.";
        EXPECT_EQ(last_toast(), greeting);
        EXPECT_EQ(story_banner.text, story_chapter_heading(0));
        EXPECT_FLOAT_EQ(story_banner.left, 6.0f);
    }
    EXPECT_EQ(trip_survey_map(2), "tavrin");
    EXPECT_EQ(trip_survey_map(3), map_list[1]->key);
    current_look.name = "Sam";
}

}  // namespace
