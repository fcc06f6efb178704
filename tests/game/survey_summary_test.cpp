// The survey summary's layout at 1920 x 1080 and scale 1, the trophy row in its grade's colour, the
// optional chapter rows; and the journal's optional-chapters panel.
#include <gtest/gtest.h>

#include <string>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "tests/game/hud_fixture.h"
#include "ui/ui_frame.h"

namespace {

// Puts a finished survey into the game's global state, draws the summary screen or the journal
// panel, and checks the overlay records that result, found by the text they carry. SetUp clears
// that shared state and fixes scale and fade at 1, so the pixel positions hold. A case then calls
// finished to choose how many optional chapters exist and how many are done, draws, and looks up
// its records.
struct SurveySummary : hudtest::Hud {
    void SetUp() override {
        Hud::SetUp();
        maps_register();
        home_reset();
        survey_plan_reset();
        survey_state = SurveyState{};
        story_init();
        ui_scale = 1.0f;
        ui_fade = 1.0f;
    }
    // Survey 9 finished with n optional chapters of one step each, the first d done.
    static void finished(int n, int d) {
        run_set(1, 9);
        story_state.chapter = story_state.chapter_count;
        // Cleared first, because GradeColours calls this once per case and the chapters would
        // otherwise pile up.
        survey_optional_reset();
        for (int c = 0; c < n; ++c) {
            survey_optional_chapter_add("Side " + std::to_string(c), "", 10, 1);
            survey_optional_step_add(12, 0, 99, "Step " + std::to_string(c), "somewhere");
        }
        // One bit per chapter from bit 0: d = 2 gives 4 - 1 = 3, so chapters 0 and 1 are done, and
        // d = 0 gives none.
        survey_optional.sv_opt = (1 << d) - 1;
    }
    // Null when no record has this text, so callers assert before they read a field.
    const OverlayRecord* text(const std::string& t) const {
        const int i = find_text(t);
        return i < 0 ? nullptr : &hudtest::recs[(size_t)i];
    }
};

TEST_F(SurveySummary, LayoutAt1080) {
    finished(4, 2);
    survey_summary_screen();
    const OverlayRecord* trophy = text("A silver trophy");
    ASSERT_NE(trophy, nullptr);
    EXPECT_EQ((int)trophy->x0, 446 + 100);
    EXPECT_TRUE(hudtest::is_pal(*trophy, 4));
    const OverlayRecord* left = text("Days in the valley");
    const OverlayRecord* right = text("Kinds photographed");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ((int)left->x0, 446 + 56);
    EXPECT_EQ((int)right->x0, 970 + 56);
    EXPECT_EQ((int)right->y0, (int)left->y0);
    const OverlayRecord* head = text("Optional chapters: 2 of 4");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ((int)head->x0, 446);
    EXPECT_TRUE(hudtest::is_pal(*head, 3));
    // The rows, 34 apart, done ones in colour 6 and open ones in 5.
    const OverlayRecord* r0 = text("Side 0");
    const OverlayRecord* r3 = text("Side 3");
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r3, nullptr);
    EXPECT_EQ((int)r0->y0, (int)head->y0 + 40);
    EXPECT_EQ((int)r3->y0, (int)r0->y0 + 3 * 34);
    EXPECT_TRUE(hudtest::is_pal(*r0, 6));
    EXPECT_TRUE(hudtest::is_pal(*r3, 5));
    EXPECT_NE(text("still open"), nullptr);
    EXPECT_NE(find_text("Back to the valley"), -1);
}

TEST_F(SurveySummary, GradeColours) {
    struct Case {
        int n, d;
        const char* line;
        int pal;
    };
    // Done in full is gold, 1 of 2 silver and 1 of 3 bronze; 0 of 0 counts as bronze, although no
    // chapter is left open.
    const Case cases[] = {{2, 2, "A gold trophy", 12}, {2, 1, "A silver trophy", 4}, {3, 1, "A bronze trophy", 3},
                          {0, 0, "A bronze trophy", 3}};
    for (const Case& c : cases) {
        // Drops the last case's records, or the bronze line of the third case would satisfy the
        // fourth.
        clear();
        finished(c.n, c.d);
        survey_summary_screen();
        const OverlayRecord* t = text(c.line);
        ASSERT_NE(t, nullptr) << c.line;
        EXPECT_TRUE(hudtest::is_pal(*t, c.pal)) << c.line;
    }
    EXPECT_NE(text("Optional chapters: 0 of 0"), nullptr);
}

TEST_F(SurveySummary, JournalPanelRows) {
    EXPECT_EQ(survey_optional_panel(10, 100, 800), 100) << "nothing outside a survey";
    finished(2, 1);
    const int end = survey_optional_panel(10, 100, 800);
    // 42 for the heading, then 40 + 34 + 12 = 86 for each one-step chapter: 100 + 42 + 172 = 314.
    EXPECT_EQ(end, 100 + 42 + 40 + 34 + 12 + 40 + 34 + 12);
    EXPECT_LE(end - 100, survey_optional_panel_h());
    EXPECT_NE(text("Optional chapters - 1 of 2 done; the trophy is silver"), nullptr);
    const OverlayRecord* step = text("Step 1");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ((int)step->x0, 10 + 84);
    EXPECT_NE(text("somewhere"), nullptr) << "an open step shows where to go";
}

}  // namespace
