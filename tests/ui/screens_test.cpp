// The title, pause and creator screens through the recording overlay: which widgets each shows for
// solo and party play, where the title's focus opens, and the saved-trip card read from a trip file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/hiker/creator.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "platform/input.h"
#include "runtime/app.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "support/tmpdir.h"
#include "ui/screens.h"
#include "ui_record.h"

using namespace uirec;

namespace {

class Screens : public UiTest {
protected:
    void TearDown() override { party_mode = 0; }
    // The widgets a screen drew this frame.
    template <class Fn>
    int widgets(Fn draw) {
        begin();
        draw();
        const int n = ui_input.count;
        end();
        return n;
    }
};

TEST_F(Screens, PauseButtonsBySoloGuestAndHost) {
    const struct {
        int mode, buttons;
    } cases[] = {{0, 8}, {2, 9}, {1, 10}};
    for (const auto& c : cases) {
        party_mode = c.mode;
        EXPECT_EQ(widgets([] { pause_menu(); }), c.buttons) << "party mode " << c.mode;
    }
}

// The objective line under the title: the first open step of the chapter, nothing once the chapter's
// steps are met, the ledger's end after the last chapter.
TEST_F(Screens, PauseObjectiveLineIsTheLedgersOpenStep) {
    const StoryState saved = story_state;
    const SurveyState saved_survey = survey_state;
    story_arc_new();
    story_add_chapter("Arrival", "", 0, 0);
    story_add_step(0, 0, 1, "Talk to Ada", "");
    story_add_step(0, 1, 1, "Buy a map", "");
    story_state.ch_done = 1;
    const auto glyphs = [](const char* s) {
        int n = 0;
        for (; *s; s++) n += *s != ' ';
        return n;
    };
    const struct {
        int chapter, done;
        const char* line;
    } cases[] = {{0, 1, "Buy a map"}, {0, 3, ""}, {1, 0, "The ledger is signed."}};
    for (const auto& c : cases) {
        story_state.chapter = c.chapter;
        story_state.ch_done = c.done;
        begin();
        pause_menu();
        int line = 0;
        for (const Text& t : texts(quads()))
            if (t.size == 20 && t.pal == 5) line += t.glyphs;
        end();
        EXPECT_EQ(line, glyphs(c.line)) << c.line;
    }
    story_state = saved;
    survey_state = saved_survey;
}

TEST_F(Screens, PauseResumeFiresOnEnterFromTheFirstFocus) {
    hold(KEY_ENTER);
    begin();
    EXPECT_EQ(pause_menu(), 1);
    end();
}

// The pause menu's buttons through the screen router: Enter on the focused button.
TEST_F(Screens, PauseJournalAndPartyButtonsOpenTheirScreens) {
    const struct {
        int mode, focus, screen;
        const char* button;
    } cases[] = {{0, 2, 10, "Journal"}, {1, 1, 17, "The party"}, {2, 3, 10, "Journal"}};
    for (const auto& c : cases) {
        party_mode = c.mode;
        screen_id = 2;
        ui_input.focus = c.focus;
        std::memset(input_state.keys_before, 0, sizeof input_state.keys_before);
        hold(KEY_ENTER);
        begin();
        screen_router();
        std::memcpy(input_state.keys_before, input_state.keys_now, sizeof input_state.keys_now);
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
        EXPECT_EQ(screen_id, c.screen) << c.button << ", party mode " << c.mode;
        EXPECT_EQ(ui_input.focus, 0) << "the new screen starts with its widgets reset";
    }
    screen_id = 0;
}

// A save from the pause menu that fails says so and keeps the player in the trip; leaving again leaves.
TEST_F(Screens, PauseSavesThatFailSaySoAndStay) {
    tvtest::TmpDir dir("pause-save");
    tvtest::EnvGuard app("APPDATA", dir.path.c_str());
    ASSERT_TRUE(file_write_atomic(trip_path(), "{\"version\":6,\"day\":2}"));
    ASSERT_TRUE(mkdir_p(trip_path() + ".tmp"));
    party_mode = 0;
    auto press_button = [&](int focus) {
        screen_id = 2;
        ui_input.focus = focus;
        toast_clear();
        std::memset(input_state.keys_before, 0, sizeof input_state.keys_before);
        hold(KEY_ENTER);
        begin();
        screen_router();
        std::memcpy(input_state.keys_before, input_state.keys_now, sizeof input_state.keys_now);
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
    };
    const std::string failed = "The trip could not be saved. Your last save is kept.";
    press_button(1);  // Save the trip
    EXPECT_EQ(screen_id, 1);
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], failed);
    press_button(7);  // Quit to desktop: not over a failed save, the first time
    EXPECT_EQ(quit_flag, 0);
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(toast_lines.text[0], failed);
    press_button(6);  // Main menu, right after: leaves without the save
    EXPECT_EQ(screen_id, 0);
    EXPECT_EQ(file_read_text(trip_path()), "{\"version\":6,\"day\":2}");
    file_delete(trip_path() + ".tmp");
    press_button(1);
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], "Trip saved.");
    screen_id = 0;
}

TEST_F(Screens, TitleOpensOnNewTripWithoutASavedTrip) {
    saved_trip = SavedTripSummary{};
    begin();
    EXPECT_EQ(title_menu(), 0);
    end();
    EXPECT_EQ(ui_input.focus, 1);
    hold(KEY_ENTER);
    begin();
    EXPECT_EQ(title_menu(), 2);
    end();
    // With a trip to continue the focus stays on Continue.
    saved_trip.present = saved_trip.can_continue = 1;
    saved_trip.day = 3;
    ui_input.focus = 0;
    begin();
    title_menu();
    end();
    EXPECT_EQ(ui_input.focus, 0);
}

TEST_F(Screens, SavedTripSummaryCases) {
    tvtest::TmpDir dir("summary");
    trip_path_override = dir.path + "/trip.json";
    const std::string photo = "{\"file\":\"" + photos_dir() + "/p1.png\"}";
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        int present, can_continue, day;
        const char* name;
        bool cover, noted;
    };
    const Case cases[] = {
        {"no file", "", 0, 1, 0, "", false, false},
        {"damaged", "garbage", 1, 0, 0, "", false, true},
        {"newer format", "{\"version\":7,\"day\":2}", 1, 0, 0, "", false, true},
        {"no name", "{\"version\":6,\"day\":4,\"money\":52}", 1, 1, 4, "Sam", false, false},
        {"cover beyond the photos", "{\"version\":6,\"day\":2,\"name\":\"Ada\",\"cover\":1,\"photos\":[" + photo + "]}",
         1, 1, 2, "Ada", false, false},
        {"cover", "{\"version\":6,\"day\":2,\"cover\":0,\"photos\":[" + photo + "]}", 1, 1, 2, "Sam", true, false},
    };
    for (const Case& c : cases) {
        file_delete(trip_path_override);
        if (!c.text.empty()) file_write_atomic(trip_path_override, c.text);
        saved_trip_summary();
        EXPECT_EQ(saved_trip.present, c.present) << c.what;
        EXPECT_EQ(saved_trip.can_continue, c.can_continue) << c.what;
        EXPECT_EQ(saved_trip.day, c.day) << c.what;
        if (c.present && c.can_continue) {
            EXPECT_EQ(saved_trip.name, c.name) << c.what;
        }
        EXPECT_EQ(!saved_trip.cover_path.empty(), c.cover) << c.what;
        EXPECT_EQ(!saved_trip.note.empty(), c.noted) << c.what;
    }
    trip_path_override.clear();
    saved_trip = SavedTripSummary{};
}

TEST_F(Screens, DifficultyNames) {
    EXPECT_STREQ(difficulty_name(7), "Standard (3/5)");
    EXPECT_STREQ(difficulty_name(3), "Gentle (1/5)");
}

// The creator's rows: a suit takes the Top and Bottom rows away, the colour rows stay; every piece
// index is brought into its list before its row.
TEST_F(Screens, CreatorRowsBySuit) {
    look_palettes_init();
    Look& l = current_look.look;
    const int step = 66, y = 100, y1 = y + 6;
    const struct {
        int suit, bottom;
    } cases[] = {{-1, y1 + 14 * step}, {3, y1 + 12 * step}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suit);
        l = Look{};
        l.suit = c.suit;
        l.hair = 99;
        l.shoec = -4;
        begin();
        const int bottom = creator_rows(40, y, 700, 54, step);
        end();
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(l.suit, c.suit);
        EXPECT_EQ(l.hair, 0);
        EXPECT_EQ(l.shoec, 0);
    }
    // "Surprise me" keeps the body and brings the look into its lists.
    for (int body = 0; body < 2; ++body) {
        l = Look{};
        l.body = body;
        look_randomize();
        EXPECT_EQ(l.body, body);
        EXPECT_GE(l.hair, 0);
        EXPECT_LT(l.hair, wardrobe_count(body, LOOK_HAIR));
        EXPECT_GE(current_look.tent, 0);
        EXPECT_LT(current_look.tent, 8);
    }
}

TEST_F(Screens, CreatorPanelWidth) {
    gl_window.width = 1000;
    EXPECT_EQ(creator_panel_width(), 476);
    gl_window.width = 2000;
    EXPECT_EQ(creator_panel_width(), 820);
}

}  // namespace
