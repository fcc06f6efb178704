// The journal through the recording overlay on a fresh trip: the frame's geometry, the tab bar with
// mouse, keys and pad, the Ledger, Quests and Wildlife tabs, and the small texts the tabs share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/life/species.h"
#include "game/quests/journal.h"
#include "game/quests/contracts.h"
#include "game/quests/quest_table.h"
#include "game/quests/records.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "game/story/surveys.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "party/handshake.h"
#include "platform/sound.h"
#include "runtime/files.h"
#include "support/tmpdir.h"
#include "tests/platform/sound_wav.h"
#include "trip_fixture.h"
#include "ui/ui_record.h"

namespace {

// A copy of one overlay record that outlives the draw call. The corners become a position and a
// size cut to whole pixels, so tests can compare them exactly, and the text is copied into a
// string of its own, with null kept as an empty string.
struct Rec {
    int kind;
    int x, y, w, h, size;
    float r, g, b, a;
    int tex;
    std::string text;
};
// Shared by the hook that appends to it and the lookups that read it. It holds what was drawn
// since the last clear, which is normally one frame.
std::vector<Rec> recs;
void keep(const OverlayRecord& r) {
    recs.push_back(Rec{r.kind, (int)r.x0, (int)r.y0, (int)(r.x1 - r.x0), (int)(r.y1 - r.y0), r.size, r.r, r.g, r.b,
                       r.a, r.tex, r.text ? r.text : ""});
}

// Compares colour only, within 1e-4 per channel. Alpha is left out, so a test that cares about
// fading checks r.a itself, as the locked chapters do with 0.5 and the season squares with 0.8.
bool in_pal(const Rec& r, int pal) {
    return std::fabs(r.r - ui_palette_r(pal)) < 1e-4f && std::fabs(r.g - ui_palette_g(pal)) < 1e-4f &&
           std::fabs(r.b - ui_palette_b(pal)) < 1e-4f;
}

// Writes and loads the click sound once for the whole run and hands out the same handle
// afterwards. A handle of 0 means not loaded, so a failed write is tried again at the next call.
// The folder is static because the handle is kept across tests.
int click_clip() {
    static tvtest::TmpDir dir("journal-click");
    static int h = 0;
    if (h) return h;
    const std::string path = dir / "click.wav";
    if (file_write_atomic(path, wavt::wav_const(4800, 48000, {0.5}))) h = sound_load(path);
    return h;
}

// The empty TestBody makes the trip fixture a type that can be created outside TEST_F. Journal
// already derives from the UI fixture, so it holds the trip as a member and calls its SetUp by
// hand.
struct FreshTrip : TripTest {
    void TestBody() override {}
};

// A made-up texture number given to the theme as its icon atlas. It lets count_icons tell an icon
// from a panel or a card of the same size.
constexpr int kIconTex = 999;

// Runs the real journal screen against global game state and reads back what it drew. A test sets
// the globals, calls frame(), then looks up texts and quads in recs. Since the state is global,
// whatever SetUp or a test changes has to be put back for the tests that follow.
struct Journal : uirec::UiTest {
    FreshTrip trip;
    // The order matters: the base fixture and the trip come first, then the tables are built, and
    // only then are single fields set on top of them. quests_init has to run before the loop that
    // writes quest_table. The record hook goes in last, so nothing drawn during setup lands in
    // recs.
    void SetUp() override {
        UiTest::SetUp();
        trip.SetUp();
        species_init();
        quests_init();
        for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].state = quest_table[i].progress = 0;
        story_init();
        story_reset();
        records_reset();
        wildlife_masks = {};
        current_look.name = "Sam";
        stat_wood = 0;
        journal_tab = 0;
        home_reset();
        // Every icon the journal names exists, each drawn from one fake atlas.
        ui_theme.icon_names = {"quest", "star", "paw", "info", "legend", "heart", "lock", "check", "bird",
                               "clock", "boots", "wood", "photo", "fish", "coin", "map", "flower", "sun",
                               "leaf", "snow"};
        ui_theme.icons = kIconTex;
        sound_output_hold(1);
        sound_cues.loaded = 1;
        sound_cues.click = click_clip();
        sound_stop_all();
        overlay_record_hook = keep;
    }
    // Takes the hook out first so that later steps record nothing, then returns the globals to
    // their resting values. quest_table is freed and set to null here, and the next SetUp builds
    // it again through quests_init.
    void TearDown() override {
        overlay_record_hook = nullptr;
        sound_stop_all();
        sound_cues.loaded = 0;
        sound_cues.click = 0;
        ui_theme = UiTheme{};
        delete[] quest_table;
        quest_table = nullptr;
        net_role = 0;
        survey_state = SurveyState{};
        journal_tab = 0;
        home_reset();
        // The rows are overwritten in place, so the pointers held by the table stay the same. Slot
        // 0, which the party tests leave to the local hiker, is then switched on again, unless the
        // table is empty.
        for (Player* p : ply_table) *p = Player{};
        if (!ply_table.empty()) ply_table[0]->on = 1;
        party_flags = {0, 0.0f, 0};
    }
    // Draws one journal frame between begin() and end() and returns the screen's result, which is
    // 1 on the frame that Close is chosen. The records of the frame before are dropped first, so
    // lookups see this frame alone.
    int frame() {
        recs.clear();
        begin();
        const int r = journal_screen();
        end();
        return r;
    }
    // Finds the first text equal to the whole string, not a part of it: "Chapter 1" does not match
    // "Chapter 1 of 9". The result is null when nothing matches. It points into recs, so it holds
    // only until the next frame() or clear; copy what you need before drawing again.
    const Rec* text(const std::string& t) const {
        for (const Rec& r : recs)
            if (r.kind == OVERLAY_REC_TEXT && r.text == t) return &r;
        return nullptr;
    }
    int count_text(const std::string& t) const {
        int n = 0;
        for (const Rec& r : recs) n += r.kind == OVERLAY_REC_TEXT && r.text == t;
        return n;
    }
    // Needs all four numbers to match exactly after the cut to whole pixels. Colour and texture
    // are not looked at, so the count says that a box is there, not how it looks.
    int count_quads(int x, int y, int w, int h) const {
        int n = 0;
        for (const Rec& r : recs) n += r.kind == OVERLAY_REC_QUAD && r.x == x && r.y == y && r.w == w && r.h == h;
        return n;
    }
    // Icon quads of one size at one point.
    int count_icons(int x, int y, int size) const {
        // The width alone is compared with size; the height is not checked.
        int n = 0;
        for (const Rec& r : recs)
            n += r.kind == OVERLAY_REC_QUAD && r.tex == kIconTex && r.x == x && r.y == y && r.w == size;
        return n;
    }
    // A frame with the pad's menu edges sampled first, as the game loop does.
    int pad_frame() {
        pad_menu_edges();
        return frame();
    }
    // Reads and resets in one go: stopping the sounds means a second call does not report the same
    // click again. It is also false when the clip could not be loaded, because the handle is then
    // 0.
    static bool clicked() {
        const bool on = sound_cues.click && sound_playing(sound_cues.click);
        sound_stop_all();
        return on;
    }
    // Points at a text, presses and lets go there.
    void click_text(const std::string& t) {
        // A first frame is drawn just to find where the text is. The point is then hovered,
        // pressed and released in a frame each, because a click needs the screen to see the button
        // both go down and come up.
        frame();
        const Rec* r = text(t);
        ASSERT_NE(r, nullptr) << t;
        // Copied out now, because the next frame() clears the record r points to. Two pixels in
        // and half the text size down lands on the text itself, and so inside the cell around it.
        const int x = r->x + 2, y = r->y + r->size / 2;
        mouse(x, y);
        frame();
        mouse(x, y, true);
        frame();
        mouse(x, y);
        frame();
    }
};

// The content rectangle at 1920 x 1080 and scale 1.
constexpr int CX = 376, CY = 228, CW = 1168, CH = 682, CR = CX + CW;

TEST_F(Journal, FrameGeometryFollowsTheWindow) {
    // The design size is 1240 x 940, scaled and centred. At 1280 x 720 the scale is 2/3: 826.67 x
    // 626.67 is cut to 826 x 626, and (1280 - 826) / 2 = 227 and (720 - 626) / 2 = 47 give the
    // corner. At 1000 x 600 with hud 1.5 the scale is 0.833 and the design would be 1033 px wide,
    // so the panel shrinks to 1000 - 40 by 600 - 40.
    struct Case {
        int w, h;
        float hud;
        int px, py, pw, ph;
    } cases[] = {
        {1920, 1080, 1.0f, 340, 70, 1240, 940},
        {1280, 720, 1.0f, 227, 47, 826, 626},
        // Smaller than the design size: W - 48 s by H - 48 s.
        {1000, 600, 1.5f, 20, 20, 960, 560},
    };
    for (const Case& c : cases) {
        gl_window.width = c.w;
        gl_window.height = c.h;
        settings_hud = c.hud;
        frame();
        EXPECT_EQ(count_quads(c.px, c.py, c.pw, c.ph), 1) << c.w << " x " << c.h;
    }
    gl_window.width = 1920;
    gl_window.height = 1080;
    settings_hud = 1.0f;
    frame();
    // The positions from here on are design pixels, which equal screen pixels only at scale 1, so
    // the test stops here if the scale is anything else.
    ASSERT_EQ(ui_scale, 1.0f);
    // The selected cell starts the bar; the fifth ends it with four 8 px gaps between.
    EXPECT_EQ(count_quads(376, 162, 227, 50), 1);
    // Five cells share 1168 - 4 x 8 = 1136 px, which is 227.2 each and is cut to 227. With the gap
    // they step by 235, so the fifth runs from 1316 to 1543, one pixel inside the content's right
    // edge at 1544.
    journal_tab = 4;
    frame();
    EXPECT_EQ(count_quads(376 + 4 * 235, 162, 227, 50), 1);
    EXPECT_LE(376 + 4 * 235 + 227, 376 + 1168);
    EXPECT_EQ(count_quads(1324, 942, 220, 48), 1) << "the Close button";
    // Hover, press and release over the button, one frame each. Adding up the results shows that
    // Close is reported on one of the three frames and not repeated while the button is held.
    int closed = 0;
    for (bool down : {false, true, false}) {
        mouse(1400, 960, down);
        closed += frame();
    }
    EXPECT_EQ(closed, 1) << "Close is the screen's result, once";
    // Moves the pointer far outside the window so it hovers over nothing in later frames. No frame
    // is drawn here, so the four texts below are still read from the frame of the release.
    mouse(5000, 5000);
    EXPECT_NE(text("Close"), nullptr);
    EXPECT_NE(text("J or Esc closes   Tab: map   I: pack"), nullptr);
    EXPECT_NE(text("Sam, day 1"), nullptr);
    EXPECT_NE(text("Journal"), nullptr);
    // The content: the first card at its top, and at the end of the scroll the bottom of the
    // 760 px list meets the bottom of the 682 px rectangle.
    journal_tab = 2;
    frame();
    EXPECT_EQ(count_quads(CX, CY, CW, 66), 1);
    // An offset far past the end is pulled back to the end of the list, here 760 - 682 = 78. The
    // first card would then end at 66 - 78 = -12, above the band, while the second starts at 74 -
    // 78 = -4 and still shows. The first argument picks the scroll list: 1 Ledger, 2 Quests, 3
    // Wildlife, 9 Life list.
    ui_scroll_set(3, 100000);
    frame();
    EXPECT_EQ(count_quads(CX, CY - (760 - CH), CW, 66), 0) << "the first card is above the band and skipped";
    EXPECT_EQ(count_quads(CX, CY - (760 - CH) + 74, CW, 66), 1);
}

TEST_F(Journal, TabsFollowThePartyAndKeepTheirPlace) {
    net_role = 3;
    journal_tab = 5;
    frame();
    EXPECT_NE(text("Party"), nullptr);
    EXPECT_EQ(journal_tab, 5);
    // With these roles there is no Party tab, so a remembered index of 5 would point past the bar.
    // The screen falls back to the first tab instead, and the bar returns to five cells of 227 px.
    for (int role : {0, 2, 4}) {
        net_role = role;
        journal_tab = 5;
        frame();
        EXPECT_EQ(text("Party"), nullptr) << role;
        EXPECT_NE(text("Life list"), nullptr);
        EXPECT_EQ(journal_tab, 0) << role;
        EXPECT_EQ(count_quads(376, 162, 227, 50), 1) << "five cells, the first selected";
    }
    net_role = 1;
    frame();
    EXPECT_NE(text("Party"), nullptr);
    // An index below zero is brought back to the first tab as well, even while the Party tab is
    // there.
    journal_tab = -3;
    frame();
    EXPECT_EQ(journal_tab, 0);

    // Closing and opening again: the same tab, scrolled where it was.
    net_role = 0;
    journal_tab = 2;
    frame();
    // The wheel counts only over the content, so the pointer is put there for the notch. One notch
    // is 40 px, which leaves the first card partly in view, from CY - 40 to CY + 26, and so still
    // drawn and countable.
    mouse(CX + 100, CY + 100, false, -1);
    frame();
    mouse(5000, 5000);
    frame();
    EXPECT_EQ(count_quads(CX, CY - 40, CW, 66), 1) << "one notch down";
    // Going to screen 1 and back to 10, the journal's own number, stands for closing and opening
    // it. Neither reset may clear the journal's tab or its scroll offset.
    ui_screen_reset(1);
    frame();
    ui_screen_reset(10);
    frame();
    EXPECT_EQ(journal_tab, 2);
    EXPECT_EQ(count_quads(CX, CY - 40, CW, 66), 1);
}

TEST_F(Journal, ChoosingATabClicksOnlyWhenItChanges) {
    settings_ui_sound = 1;
    // The Ledger is already open, so this click changes nothing and has to stay silent.
    click_text("Ledger");
    EXPECT_EQ(journal_tab, 0);
    EXPECT_FALSE(clicked()) << "the selected tab";
    click_text("Wildlife");
    EXPECT_EQ(journal_tab, 2);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(ui_input.focus, 2);
    settings_ui_sound = 0;
    click_text("Quests");
    EXPECT_EQ(journal_tab, 1);
    EXPECT_FALSE(clicked()) << "ui_sound off";

    // A focused cell chosen by Enter or the pad's A keeps the focus.
    settings_ui_sound = 1;
    struct Case {
        const char* how;
        int cell;
    } cases[] = {{"enter", 3}, {"pad", 4}, {"enter", 0}};
    // The Quests tab is open when the loop starts, and the cells go 3, 4, 0, so each case really
    // changes the tab and a click is due each time. A case that named the open tab would fail on
    // the sound.
    for (const Case& c : cases) {
        const bool pad = std::string(c.how) == "pad";
        input_state.pads[0] = PadState{};
        input_state.pads[0].connected = pad;
        // Two idle frames let the button or key of the case before be seen as up, so that the
        // coming press counts as a new one. The focus is set after them, just before the press.
        pad_frame();
        pad_frame();
        ui_input.focus = c.cell;
        if (pad)
            input_state.pads[0].buttons = 1 << PAD_A;
        else
            hold(KEY_ENTER);
        pad_frame();
        input_state.pads[0].buttons = 0;
        pad_frame();
        EXPECT_EQ(journal_tab, c.cell) << c.how;
        EXPECT_EQ(ui_input.focus, c.cell) << c.how;
        EXPECT_TRUE(clicked()) << c.how;
    }
    input_state.pads[0] = PadState{};
}

TEST_F(Journal, LedgerOnTheFirstDay) {
    stat_wood = 2;
    frame();
    EXPECT_NE(text("Chapter 1 of 9"), nullptr);
    EXPECT_NE(text("8 more after this"), nullptr);
    for (int n = 2; n <= 9; ++n) {
        // A locked chapter shows its number but not its title. The text sits 2 px below the top of
        // its row and the lock 4 px below it, which gives the icon height checked here.
        const Rec* r = text("Chapter " + std::to_string(n));
        ASSERT_NE(r, nullptr) << n;
        EXPECT_TRUE(in_pal(*r, 5));
        EXPECT_FLOAT_EQ(r->a, 0.5f);
        EXPECT_EQ(count_icons(CX + 8, r->y - 2 + 4, 22), 1) << "the lock of chapter " << n;
        EXPECT_EQ(text(story_chapter_heading(n - 1)), nullptr) << "no title for chapter " << n;
    }
    EXPECT_NE(text(story_chapter_heading(0)), nullptr);
    const Rec* step = text("Gather 5 firewood  (2/5)");
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(in_pal(*step, 4));
    const std::string where = story_step_where(0, 0);
    const Rec* w = text(where);
    ASSERT_NE(w, nullptr);
    // Right-aligned text is checked by its left edge: the content's right edge, less the 20 px
    // margin, less the width measured at the same text size. A change of size in the screen has to
    // be made here too.
    EXPECT_EQ(w->x, CR - 20 - text_width(18, where.c_str()));
    // Built from the story's own tables, so a change to the first chapter's pay does not break the
    // test; only the wording is fixed here.
    const std::string reward = "reward $" + std::to_string(story_state.money[0]) + "  +" +
                               std::to_string(story_state.rep[0]) + " rep";
    ASSERT_NE(text(reward), nullptr);
    EXPECT_TRUE(in_pal(*text(reward), 12));

    // Content 120 + 300 + 8 x 40 = 740: the end of the scroll moves every row up by 740 - 682.
    const int y9 = text("Chapter 9")->y;
    ui_scroll_set(1, 100000);
    frame();
    ASSERT_NE(text("Chapter 9"), nullptr);
    EXPECT_EQ(text("Chapter 9")->y, y9 - (740 - CH));

    // Met: no progress, no where-text.
    ui_scroll_set(1, 0);
    stat_wood = 5;
    story_state.ch_done = 1;
    frame();
    ASSERT_NE(text("Gather 5 firewood"), nullptr);
    EXPECT_TRUE(in_pal(*text("Gather 5 firewood"), 6));
    EXPECT_EQ(text("Gather 5 firewood  (5/5)"), nullptr);
    EXPECT_EQ(text(where), nullptr);
}

TEST_F(Journal, LedgerSignedAndSurveyDone) {
    // An index one past the last chapter means that all of them are done.
    story_state.chapter = story_state.chapter_count;
    // The squares are one bit per season, for nine species and five seasons, 45 in all. Mask 0b101
    // gives two and mask[3] gives one, its bit 6 being ignored, which makes the 3 of 45 expected
    // below.
    records_state.mask[0] = 0b101;
    records_state.mask[3] = 1 | 1 << 6;  // a bit past the five seasons does not count
    frame();
    EXPECT_NE(text("All 9 chapters"), nullptr);
    EXPECT_NE(text("the ledger is signed"), nullptr);
    for (int i = 0; i < 9; ++i) {
        const Rec* r = text(story_chapter_heading(i));
        ASSERT_NE(r, nullptr) << i;
        EXPECT_TRUE(in_pal(*r, 6));
    }
    EXPECT_EQ(count_text("reward $" + std::to_string(story_state.money[8]) + "  +" +
                         std::to_string(story_state.rep[8]) + " rep"),
              0);
    const Rec* a = text("The ledger is signed. The valley is yours.");
    const Rec* b = text(
        "The life list is what is left: 3 of 45 squares filled, and Ada has a survey when you want one.");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->y - a->y, 34);
    EXPECT_EQ(a->y, CY + 38 + 9 * 44);

    // With arc set, the same finished ledger speaks of a survey instead, and survey_n picks the
    // number and the title shown.
    survey_state.arc = 1;
    survey_state.survey_n = 1;
    frame();
    EXPECT_NE(text("the survey is done"), nullptr);
    EXPECT_NE(text("Survey 1: The Raided Camp is complete. The trophy is yours."), nullptr);
    EXPECT_NE(text("Ada's notice board says what comes next."), nullptr);
    survey_state.survey_n = 11;
    frame();
    EXPECT_NE(text("Survey 11: The Early Snow in a Dear Store is complete. The trophy is yours."), nullptr);
}

TEST_F(Journal, QuestsListTodayThenTheBoards) {
    journal_tab = 1;
    daily_task_flags.kind[0] = 0;
    daily_task_flags.kind[1] = 1;
    daily_task_flags.kind[2] = 2;
    // One bit per first-day task, so 2 marks the second row, k == 1, as done. On day 1 these eight
    // tasks take the place of the daily ones set just above.
    first_day_checklist = 2;
    frame();
    const Rec* today = text("Today");
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->y, CY);
    for (int k = 0; k < 8; ++k) {
        const Rec* r = text(first_day_task_text(k));
        ASSERT_NE(r, nullptr) << k;
        EXPECT_EQ(r->y, CY + 32 + 30 * k);
        EXPECT_TRUE(in_pal(*r, k == 1 ? 6 : 4)) << k;
    }
    EXPECT_EQ(text("The notice board")->y, CY + 32 + 30 * 8 + 16);
    EXPECT_NE(text("No quests yet. Talk to the vendors at the trailhead behind the camp."), nullptr);
    EXPECT_NE(text("The vendors' jobs"), nullptr);

    // From the second day on, the three daily tasks replace the checklist. Their done field is a
    // mask as well: 4 is bit 2, the third task. The heading below moves up, since it follows the
    // number of rows.
    clock_day = 2;
    daily_task_flags.done = 4;
    frame();
    EXPECT_EQ(text("Light the campfire"), nullptr);
    for (int k = 0; k < 3; ++k) {
        const Rec* r = text(daily_task_text(k));
        ASSERT_NE(r, nullptr) << k;
        EXPECT_TRUE(in_pal(*r, k == 2 ? 6 : 4)) << k;
    }
    EXPECT_EQ(text("The notice board")->y, CY + 32 + 30 * 3 + 16);

    // With no tasks, only the 32 px heading and the 16 px gap are left, hence 48 px between the
    // two headings.
    daily_tasks_clear();
    frame();
    EXPECT_EQ(text("The notice board")->y, text("Today")->y + 48);

    // 2200 px whatever the lists hold.
    ui_scroll_set(2, 100000);
    frame();
    EXPECT_EQ(text("Today")->y, CY - (2200 - CH));
}

TEST_F(Journal, WildlifeCardsForTheNineWildSpecies) {
    journal_tab = 2;
    frame();
    EXPECT_EQ(count_text("?"), 9);
    EXPECT_EQ(count_text("not seen yet"), 9);
    for (const Rec& r : recs) {
        if (r.kind == OVERLAY_REC_TEXT && (r.text == "?" || r.text == "not seen yet")) {
            EXPECT_TRUE(in_pal(r, 5));
        }
    }
    // Card 9 would be the horse and must not be there. The nine cards end at 74 x 8 + 66 = 658 px,
    // so they all fit the 682 px band without scrolling and none is skipped.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(count_quads(CX, CY + 74 * i, CW, 66), i < 9 ? 1 : 0) << i;
    EXPECT_EQ(count_icons(CX + 16, CY + 74 * 6 + 14, 38), 1) << "the jay's bird";

    // Bit 1 is the elk and bit 9 the horse, which gets neither a name nor a text even when seen.
    // Cards 4 and 5 have no seen bit, which shows that the tags do not depend on it.
    wildlife_masks.seen = 1 << 1 | 1 << 9;
    wildlife_masks.shot = 1 << 1 | 1 << 5;
    wildlife_masks.legend_shot = 1 << 1;
    wildlife_masks.fed_mask = 1 << 1 | 1 << 4;
    frame();
    const Rec* elk = text("elk");
    ASSERT_NE(elk, nullptr);
    EXPECT_TRUE(in_pal(*elk, 4));
    EXPECT_NE(text(species_blurb(1)), nullptr);
    EXPECT_EQ(text("horse"), nullptr);
    EXPECT_EQ(text(species_blurb(9)), nullptr);
    // The later tags bring their three leading spaces with them, even when nothing stands before
    // them, so a lone "fed" starts with spaces. They count in the measured width and so in the
    // text's left edge.
    struct Case {
        int card;
        const char* tags;
    } cases[] = {{1, "photographed   legend on film   fed"}, {4, "   fed"}, {5, "photographed"}};
    for (const Case& c : cases) {
        const Rec* r = text(c.tags);
        ASSERT_NE(r, nullptr) << c.tags;
        EXPECT_EQ(r->x, CR - 16 - text_width(19, c.tags)) << c.tags;
        EXPECT_EQ(r->y, CY + 74 * c.card + 20) << c.tags;
        EXPECT_TRUE(in_pal(*r, 6));
    }
}

TEST_F(Journal, SmallTextsAndTheStatsBlock) {
    // Distances are cut to a tenth, not rounded: 999 m reads 0.9 km and 1999.9 m reads 1.9 km.
    struct Km {
        float m;
        const char* text;
    } kms[] = {{12345.0f, "12.3 km"}, {999.0f, "0.9 km"}, {0.0f, "0.0 km"}, {1000.0f, "1.0 km"}, {1999.9f, "1.9 km"}};
    for (const Km& k : kms) EXPECT_EQ(journal_km_text(k.m), k.text) << k.m;
    EXPECT_EQ(species_blurb(0), "Mule deer. Meadows morning and evening; flees at 35 m, half that if you sneak.");
    EXPECT_EQ(species_blurb(8), "Golden eagle. High over the cliffs at midday.");
    for (int i : {9, 10, 1000}) EXPECT_EQ(species_blurb(i), "The horse at the rail.") << i;
    EXPECT_EQ(journal_run_word(), "trip");
    EXPECT_EQ(journal_run_key(), "ledger");
    // The key names a run in the home's list of runs, and the Life list uses it to tell whether
    // this run's sightings are already in the home's totals. The plain trip is "ledger"; a survey
    // adds its number.
    survey_state.arc = 1;
    survey_state.survey_n = 7;
    EXPECT_EQ(journal_run_word(), "survey");
    EXPECT_EQ(journal_run_key(), "survey:7");

    // The block is drawn directly, without a frame, so recs is cleared by hand. The function
    // returns the top of the next block: 200 + 48 px of block + 8 px of gap = 256. The value ends
    // 18 px short of the right edge, at 100 + 500 - 18 = 582.
    recs.clear();
    EXPECT_EQ(journal_stats_block(100, 200, 500, 2, "Nights out", "14"), 256);
    EXPECT_EQ(count_quads(100, 200, 500, 48), 1);
    EXPECT_EQ(count_icons(114, 210, 28), 1);
    const Rec* label = text("Nights out");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, 156);
    EXPECT_EQ(label->y, 211);
    EXPECT_TRUE(in_pal(*label, 4));
    const Rec* value = text("14");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->x, 582 - text_width(22, "14"));
    EXPECT_TRUE(in_pal(*value, 12));
}

// The value drawn right-aligned in the block whose label is label; "" when the label is missing.
std::string block_value(const std::vector<Rec>& rs, const std::string& label) {
    // The value is known by its place: on the label's line, to its right, and ending 18 px before
    // the block's right edge. The label starts 56 px into the block, so l.x - 56 is the block's
    // left side. This holds for blocks of the full content width CW, not for narrower ones. A
    // label without such a value also gives "".
    for (const Rec& l : rs) {
        if (l.kind != OVERLAY_REC_TEXT || l.text != label) continue;
        for (const Rec& v : rs)
            if (v.kind == OVERLAY_REC_TEXT && &v != &l && v.y == l.y && v.x > l.x &&
                v.x + text_width(v.size, v.text.c_str()) == l.x - 56 + CW - 18)
                return v.text;
    }
    return "";
}

TEST_F(Journal, RecordsOfANewTripAndItsGrowth) {
    trip_state_reset();
    current_look.name = "Sam";
    journal_tab = 3;
    frame();
    struct Row {
        const char* icon;
        const char* label;
        const char* value;
    } rows[] = {
        {"clock", "Days at the lake", "1   (0 nights)"},
        {"boots", "Walked", "0.0 km"},
        {"wood", "Firewood gathered", "0"},
        {"photo", "Photographs", "0  (0 species)"},
        {"fish", "Fish landed", "0   biggest 0 cm"},
        {"paw", "Tracks read", "0"},
        {"star", "Reputation", "0"},
        {"heart", "The party's reputation", "0"},
        {"coin", "Money", "$40"},
        {"quest", "Quests done", "0 board, 0 vendors' jobs"},
        {"map", "Explored", "0%"},
        {"heart", "Walked out", "0 times"},
        {"legend", "Legends on film", "0 of 3"},
    };
    for (int k = 0; k < 13; ++k) {
        const Row& r = rows[k];
        const int top = CY + 56 * k;
        EXPECT_EQ(count_quads(CX, top, CW, 48), 1) << r.label;
        const Rec* l = text(r.label);
        ASSERT_NE(l, nullptr) << r.label;
        EXPECT_EQ(l->y, top + 11) << r.label;
        EXPECT_EQ(block_value(recs, r.label), r.value) << r.label;
        // The icon's cell is its key's place in the icon list.
        int cell = -1;
        // The place is worked out from the theme's list itself and compared with ui_icon_index, so
        // reordering the names in SetUp does not break the rows.
        for (size_t i = 0; i < ui_theme.icon_names.size(); ++i)
            if (ui_theme.icon_names[i] == r.icon) cell = (int)i;
        EXPECT_EQ(ui_icon_index(r.icon), cell) << r.icon;
        EXPECT_EQ(count_icons(CX + 14, top + 10, 28), 1) << r.label;
    }
    // The thirteenth block ends 720 px below the top of the 682 px content, over the footer's divider,
    // and the tab does not scroll.
    EXPECT_EQ(CY + 56 * 12 + 48 - CY, 720);
    // The same notch that moves the Wildlife list by 40 px has to leave the first block at CY.
    mouse(CX + 100, CY + 100, false, -1);
    frame();
    mouse(5000, 5000);
    EXPECT_EQ(count_quads(CX, CY, CW, 48), 1) << "the wheel moves nothing";

    // Each case sets all seven values, so nothing carries over from the one before. The photo mask
    // 0b1000010011 has bits 0, 1, 4 and 9 set, hence 4 species, and the legend mask 0b1110 has
    // three. The wording does not change for one, and a debt keeps its minus sign after the dollar
    // sign.
    struct Case {
        float dist;
        int day, nights, shot, legends, collapses, money;
        const char* label;
        const char* value;
    } cases[] = {
        {2450.6f, 1, 0, 0, 0, 0, 40, "Walked", "2.4 km"},
        {999.0f, 1, 0, 0, 0, 0, 40, "Walked", "0.9 km"},
        {0.0f, 12, 1, 0, 0, 0, 40, "Days at the lake", "12   (1 nights)"},
        {0.0f, 1, 0, 0b1000010011, 0, 0, 40, "Photographs", "0  (4 species)"},
        {0.0f, 1, 0, 0, 0b1110, 0, 40, "Legends on film", "3 of 3"},
        {0.0f, 1, 0, 0, 0, 1, 40, "Walked out", "1 times"},
        {0.0f, 1, 0, 0, 0, 0, -5, "Money", "$-5"},
    };
    for (const Case& c : cases) {
        trip_dist = c.dist;
        clock_day = c.day;
        trip_nights = c.nights;
        wildlife_masks.shot = c.shot;
        wildlife_masks.legend_shot = c.legends;
        trip_collapses = c.collapses;
        money = c.money;
        frame();
        EXPECT_EQ(block_value(recs, c.label), c.value) << c.label;
    }
    trip_qdone = 3;
    side_job_state.done = 2;
    party_rep = 12;
    frame();
    EXPECT_EQ(block_value(recs, "Quests done"), "3 board, 2 vendors' jobs");
    EXPECT_EQ(block_value(recs, "The party's reputation"), "12") << "shown in solo play too";
}

TEST_F(Journal, LifeListSeasonAndSummary) {
    journal_tab = 4;
    struct Day {
        int day;
        const char* turn;
        const char* date;
    } days[] = {
        {20, "1 days until it turns", "early summer, day 10 of 10 - year 1"},
        {21, "30 days until it turns", "high summer, day 1 of 10 - year 1"},
        {1, "20 days until it turns", "early summer, day 1 of 10 - year 1"},
        {111, "30 days until it turns", "early summer, day 1 of 10 - year 1"},
    };
    // The first season runs from day 1 to day 20, so day 1 has 20 days left and day 20 has 1,
    // while day 21 opens a season of 30. Day 111 is early summer again, this time with 30 days to
    // go.
    for (const Day& d : days) {
        clock_day = d.day;
        frame();
        const Rec* t = text(d.turn);
        ASSERT_NE(t, nullptr) << d.day;
        EXPECT_EQ(t->x, CR - 10 - text_width(20, d.turn));
        EXPECT_EQ(t->y, CY);
        const Rec* date = text(d.date);
        ASSERT_NE(date, nullptr) << d.day;
        EXPECT_EQ(date->x, CX);
        EXPECT_TRUE(in_pal(*date, 3));
    }
    clock_day = 1;
    // Seen this trip: the horse counts among the kinds, not among the squares.
    records_state.first_day[9] = 1;
    records_state.mask[9] = 1;
    records_state.first_day[0] = 1;
    records_state.mask[0] = 1;
    // Squares from earlier runs are added to the "ever" figure alone. The run has one bit in each
    // of two masks, which is 2, and the two bits here make it 4. This species no longer reads "not
    // seen yet" either, so 7 of the nine rows still do.
    home_state.mask[2] = 0b110;
    frame();
    EXPECT_NE(text("This trip: 2 of 10 kinds seen, 2 of 45 squares   -   ever: 4 squares"), nullptr);
    EXPECT_EQ(text("horse"), nullptr);
    EXPECT_EQ(count_text("not seen yet"), 7);

    // A running event puts its line under the paragraph and moves the summary down 32 px.
    const int sy = text("This trip: 2 of 10 kinds seen, 2 of 45 squares   -   ever: 4 squares")->y;
    valley_event.cur = 1;
    valley_event.left = 3;
    frame();
    const Rec* ev = text(valley_event_text());
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->x, CX + 34);
    EXPECT_EQ(text("This trip: 2 of 10 kinds seen, 2 of 45 squares   -   ever: 4 squares")->y, sy + 32);
    // Back to no event, which also removes its line from the next frame. Journal::TearDown does
    // not touch valley_event, so the test does it here.
    valley_event.cur = -1;

    // In a survey the run's word changes.
    survey_state.arc = 1;
    survey_state.survey_n = 2;
    frame();
    EXPECT_NE(text("This survey: 2 of 10 kinds seen, 2 of 45 squares   -   ever: 4 squares"), nullptr);
}

TEST_F(Journal, LifeListSpeciesRows) {
    journal_tab = 4;
    // The left edge of the first season square: five squares at a step of 58 px, 52 of square and
    // 6 of gap, with 20 px kept at the right. That is 1544 - 310 = 1234.
    const int sx = CR - (20 + 5 * 58);
    // A row that was not drawn gives a height far off the screen, so the comparison fails with a
    // readable number instead of reading through a null pointer.
    auto row_y = [&](int species) {
        const Rec* r = text(species_table.long_name[species]);
        return r ? r->y : -100000;
    };
    // The square j of a row is a quad of one palette at alpha 0.8.
    auto square_pal = [&](int ly, int j) {
        // Palette 6 is a square filled in this run, 8 one filled only in earlier runs and 13 an
        // empty one. The result is -1 when the square is missing or has some other colour.
        for (const Rec& r : recs)
            if (r.kind == OVERLAY_REC_QUAD && r.x == sx + 58 * j && r.y == ly + 6 && r.w == 52 && r.h == 40) {
                EXPECT_FLOAT_EQ(r.a, 0.8f);
                for (int pal : {6, 8, 13})
                    if (in_pal(r, pal)) return pal;
            }
        return -1;
    };
    // Deer: seen on day 2 in early summer, 3 sightings, no photo, a best of 60 at home.
    records_state.first_day[0] = 2;
    records_state.first_season[0] = 0;
    records_state.seen[0] = 3;
    records_state.mask[0] = 1;
    home_state.mask[0] = 1 | 4;
    home_state.best[0] = 60;
    // Elk: only in earlier runs, two seasons, 14 sightings, best 60.
    home_state.mask[1] = 2 | 8;
    home_state.seen[1] = 14;
    home_state.best[1] = 60;
    // Bear: seen and photographed, nothing better at home.
    records_state.first_day[2] = 5;
    records_state.first_season[2] = 1;
    records_state.seen[2] = 1;
    records_state.mask[2] = 2;
    records_state.best[2] = 77;
    home_state.best[2] = 50;
    // Fox: seen this run, home's best above the run's photo.
    records_state.first_day[3] = 9;
    records_state.first_season[3] = 4;
    records_state.seen[3] = 2;
    records_state.mask[3] = 16;
    records_state.best[3] = 20;
    home_state.best[3] = 95;
    frame();
    // The home's best is shown as "ever" only when it beats the run's: the bear's 77 hides the
    // home's 50, the fox's 20 is followed by 95, and the deer, without a photo, shows the 60
    // alone. The deer's first square is in both masks and takes the run's colour.
    struct Case {
        int species;
        bool seen;
        const char* detail;
        int squares[5];
    } cases[] = {
        {0, true, "first seen day 2 in early summer   3 sightings   ever 60", {6, 13, 8, 13, 13}},
        {1, false, "not seen yet this trip - seen in 2 seasons ever, 14 sightings, best frame 60", {13, 8, 13, 8, 13}},
        {2, true, "first seen day 5 in high summer   1 sightings   best frame 77 (fine)", {13, 6, 13, 13, 13}},
        {3, true, "first seen day 9 in deep winter   2 sightings   best frame 20 (a record shot)   ever 95",
         {13, 13, 13, 13, 6}},
        {4, false, "not seen yet", {13, 13, 13, 13, 13}},
    };
    const int first = row_y(0);
    for (const Case& c : cases) {
        const int ly = row_y(c.species);
        EXPECT_EQ(ly, first + 68 * c.species) << c.species;
        const Rec* name = text(species_table.long_name[c.species]);
        ASSERT_NE(name, nullptr) << c.species;
        EXPECT_EQ(name->x, CX + 44);
        EXPECT_TRUE(in_pal(*name, c.seen ? 4 : 5)) << c.species;
        EXPECT_EQ(count_icons(CX + 4, ly + 10, 30), 1) << c.species;
        // Matched by place as well as by text, because "not seen yet" stands in several rows and
        // text() would return the first.
        bool found = false;
        for (const Rec& r : recs)
            if (r.kind == OVERLAY_REC_TEXT && r.text == c.detail && r.y == ly + 26 && r.x == CX + 44) found = true;
        EXPECT_TRUE(found) << c.detail;
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(square_pal(ly, j), c.squares[j]) << c.species << " square " << j;
            EXPECT_EQ(count_icons(sx + 58 * j + 10, ly + 12, 26), 1) << c.species << " square " << j;
        }
    }

    // Once the home holds this run's key, its sightings are no longer added twice.
    records_state.seen[1] = 4;
    // The row goes by first_day, not by the sightings: at 0 it still reads as not seen this trip,
    // though 4 are counted. Those 4 are added to the home's 14, giving 18.
    records_state.first_day[1] = 0;
    frame();
    EXPECT_NE(text("not seen yet this trip - seen in 2 seasons ever, 18 sightings, best frame 60"), nullptr);
    // "ledger" is the key of the plain trip. With it in the list the home's 14 already include
    // this run, so the 4 are left out.
    home_state.runs.push_back("ledger");
    frame();
    EXPECT_NE(text("not seen yet this trip - seen in 2 seasons ever, 14 sightings, best frame 60"), nullptr);

    // Scrolled to the end, the first rows above the band are skipped.
    ui_scroll_set(9, 100000);
    frame();
    EXPECT_EQ(text(species_table.long_name[0]), nullptr);
    EXPECT_NE(text(species_table.long_name[8]), nullptr);
}

TEST_F(Journal, GradeWords) {
    // The scores stand in pairs on both sides of the lower limits, which are 90, 75, 55 and 30. A
    // score on the limit gets the better word.
    struct Case {
        int score;
        const char* word;
    } cases[] = {{100, "one for the wall"}, {90, "one for the wall"}, {89, "fine"},  {75, "fine"},
                 {74, "good"},               {55, "good"},             {54, "fair"},  {30, "fair"},
                 {29, "a record shot"},      {1, "a record shot"}};
    for (const Case& c : cases) EXPECT_EQ(journal_grade_word(c.score), c.word) << c.score;
}

TEST_F(Journal, LifeListBests) {
    journal_tab = 4;
    ui_scroll_set(9, 100000);
    map_current = mapdef_find("tavrin");
    ASSERT_NE(map_current, nullptr);
    ASSERT_FALSE(map_current->fish.empty());
    const std::string first_fish = map_current->fish[0];
    // Slot 0 has a length only at home and slot 3 only in this run, and either is enough for a
    // line. Slots 1 and 2 have none and take no space, so the legend in slot 3 follows 26 px below
    // the first fish.
    home_state.fish[0] = 44;
    records_state.fish[3] = 61;
    records_state.nights = 2;
    records_state.best_nights = 5;
    ct_total = 3;
    frame();
    const Rec* bests = text("Bests");
    ASSERT_NE(bests, nullptr);
    EXPECT_TRUE(in_pal(*bests, 3));
    const Rec* f0 = text(first_fish + ": 0 cm   (ever 44 cm)");
    ASSERT_NE(f0, nullptr) << first_fish;
    EXPECT_EQ(f0->y, bests->y + 32);
    EXPECT_EQ(f0->x, CX + 10);
    const std::string legend = map_current->legend.empty() ? "Old Tavrin" : map_current->legend;
    const Rec* f3 = text(legend + ": 61 cm   (ever 0 cm)");
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->y, f0->y + 26);
    EXPECT_EQ(count_text(": 0 cm   (ever 0 cm)"), 0);
    // No walk: the nights line moves up into the longest day's place.
    EXPECT_EQ(text("longest day: 0.0 km"), nullptr);
    const Rec* nights = text("nights out: 2 in a row, best 5");
    ASSERT_NE(nights, nullptr);
    EXPECT_EQ(nights->y, f3->y + 26);
    const Rec* work = text("standing work done: 3");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->y, nights->y + 26);

    // Once there is a walk to show, its line takes the place under the fish and the nights move
    // down by one step of 26 px.
    records_state.longest = 12345.0f;
    frame();
    const Rec* longest = text("longest day: 12.3 km");
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->y, text(legend + ": 61 cm   (ever 0 cm)")->y + 26);
    EXPECT_EQ(text("nights out: 2 in a row, best 5")->y, longest->y + 26);

    // Without a map the fish are "trout" and the legend "Old Tavrin".
    MapDef* keep_map = map_current;
    // map_current is global and Journal::TearDown leaves it alone, so the pointer is put back at
    // the end. The checks between are EXPECTs, which do not leave the test early, so that line is
    // reached.
    map_current = nullptr;
    records_state.fish[1] = 30;
    frame();
    EXPECT_NE(text("trout: 0 cm   (ever 44 cm)"), nullptr);
    EXPECT_NE(text("trout: 30 cm   (ever 0 cm)"), nullptr);
    EXPECT_NE(text("Old Tavrin: 61 cm   (ever 0 cm)"), nullptr);
    map_current = keep_map;
}

// A party as the table holds it: the host's game with two guests, or a guest's with the host.
struct JournalParty : Journal {
    // The base goes first because it sets the journal to tab 0 and builds the tables. Role 1 is
    // the host, and the limit and reputation are what the heading prints. Screen 10 is what makes
    // the local hiker read "in a menu", and the hiker's position is the point distances are
    // measured from.
    void SetUp() override {
        Journal::SetUp();
        ply_init();
        side_jobs_init();
        contracts_init();
        side_jobs_reset();
        net_role = 1;
        party_limit = 4;
        party_rep = 12;
        screen_id = 10;
        journal_tab = 5;
        hiker_state.x = 100.0f;
        hiker_state.z = 50.0f;
    }
    // Resets the whole slot before filling it, so no state is left from an earlier case. The
    // defaults describe a guest walking at the local hiker's own spot, with no vendor. Slot is the
    // place in the table and decides the order on screen; pid is the player's number, 1 being the
    // host. Slot 0 is not used, as it is the local hiker's.
    Player& row(int slot, int pid, const char* name) {
        Player& p = *ply_table[(size_t)slot];
        p = Player{};
        p.on = 1;
        p.pid = pid;
        p.name = name;
        p.vendor = -1;
        p.menu = 1;
        p.x = hiker_state.x;
        p.z = hiker_state.z;
        return p;
    }
};

TEST_F(JournalParty, HikersAndWhatTheyDo) {
    row(1, 2, "Guesta");
    row(2, 3, "Guestb");
    frame();
    const Rec* head = text("The party: 3 of 4, reputation 12");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->y, CY);
    EXPECT_EQ(head->x, CX);
    EXPECT_EQ(count_quads(CX, CY + 40, CW, 48), 1) << "the local block";
    EXPECT_EQ(block_value(recs, "Sam (you)"), "in a menu") << "the journal itself is a menu";
    EXPECT_EQ(text("Sam (you) (host)"), nullptr);
    // Having turned in wins over the open journal, which would otherwise read "in a menu".
    party_flags.turned_in = 1;
    frame();
    EXPECT_EQ(block_value(recs, "Sam (you)"), "in the tent");
    party_flags.turned_in = 0;

    // The cases fix which state wins. Being down beats sleeping and talking. Sleeping shows with
    // menu 10 but not with menu 1, which gives the distance, cut to whole metres. Menu 7 names the
    // vendor if the number is a known one, and otherwise falls back to "in a menu", as unknown
    // menu numbers do, negative ones included.
    struct Case {
        int menu, vendor, sleeping, down;
        float dx;
        const char* value;
    } cases[] = {
        {1, -1, 0, 0, 37.9f, "37 m away"},
        {1, -1, 1, 0, 37.2f, "37 m away"},
        {1, -1, 0, 0, 0.4f, "0 m away"},
        {10, -1, 1, 0, 5.0f, "in the tent"},
        {10, -1, 0, 1, 5.0f, "down - needs a hand"},
        {1, -1, 0, 1, 5.0f, "down - needs a hand"},
        {7, 2, 1, 1, 5.0f, "down - needs a hand"},
        {7, 2, 0, 0, 5.0f, "talking to June (marina)"},
        {7, 0, 0, 0, 5.0f, "talking to Ranger Ada"},
        {7, 7, 0, 0, 5.0f, "in a menu"},
        {7, -1, 0, 0, 5.0f, "in a menu"},
        {4, -1, 0, 0, 5.0f, "walked out"},
        {11, -1, 0, 0, 5.0f, "in the valley"},
        {9, 1, 0, 0, 5.0f, "in a menu"},
        {-3, -1, 0, 0, 5.0f, "in a menu"},
        {250, 1, 0, 0, 5.0f, "in a menu"},
    };
    for (const Case& c : cases) {
        Player& p = row(2, 3, "Guestb");
        p.menu = c.menu;
        p.vendor = c.vendor;
        p.sleeping = c.sleeping;
        p.down = c.down;
        // The guest is moved along x alone, so the distance is dx itself.
        p.x = hiker_state.x + c.dx;
        frame();
        EXPECT_EQ(block_value(recs, "Guestb"), c.value) << c.menu << " " << c.vendor;
    }
    // The local status follows the screen and the vendor.
    struct Local {
        int screen, vendor;
        const char* value;
    } locals[] = {{7, 1, "talking to Mateo (general store)"}, {1, -1, "in the valley"}, {4, -1, "walked out"}};
    for (const Local& l : locals) EXPECT_EQ(journal_hiker_status(l.screen, l.vendor), l.value) << l.screen;

    // Rows in table order, the rows that are off left out.
    row(4, 5, "Guestd");
    // With slot 2 off, Guestd in slot 4 moves up to the line right under Guesta: the gap in the
    // table leaves none on screen. Three blocks of 56 px then put the jobs heading at 40 + 168 +
    // 16.
    ply_table[2]->on = 0;
    frame();
    EXPECT_EQ(text("Guestb"), nullptr);
    ASSERT_NE(text("Guesta"), nullptr);
    ASSERT_NE(text("Guestd"), nullptr);
    EXPECT_EQ(text("Guesta")->y, CY + 40 + 56 + 11);
    EXPECT_EQ(text("Guestd")->y, CY + 40 + 112 + 11);
    EXPECT_EQ(text("The party's jobs")->y, CY + 40 + 168 + 16);
}

TEST_F(JournalParty, TheHostOnAGuestsJournal) {
    // Seen from a guest, the host is a row like the others and is marked by its pid of 1, not by
    // its slot. The empty slot 2 is not counted, so the heading still says 3.
    net_role = 3;
    row(1, 1, "Hosta");
    row(3, 2, "Guesta");
    frame();
    EXPECT_NE(text("Hosta (host)"), nullptr);
    EXPECT_NE(text("Guesta"), nullptr);
    EXPECT_NE(text("Sam (you)"), nullptr);
    EXPECT_NE(text("The party: 3 of 4, reputation 12"), nullptr);
}

TEST_F(JournalParty, ThePartysJobs) {
    row(1, 2, "Guesta");
    // Everything the party shares starts as finished, state 2, and everything else as untouched.
    // Neither may be listed, which leaves the line saying there is nothing to do. A contract slot
    // of kind -1 is empty.
    for (int q = 0; q < QUEST_COUNT; ++q) quest_table[q].state = quest_table[q].party ? 2 : 0;
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) side_job_state.state[j] = side_job_table.party[j] ? 2 : 0;
    for (int c = 0; c < CONTRACT_SLOTS; ++c) contract_slots[c].kind = -1;
    contract_slots[0].kind = 0;
    contract_slots[0].state = 2;
    frame();
    const Rec* jobs = text("The party's jobs");
    ASSERT_NE(jobs, nullptr);
    const Rec* none = text("Nothing the party has to do right now.");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->y, jobs->y + 36);
    EXPECT_TRUE(in_pal(*none, 5));

    int party_q = -1, solo_q = -1;
    // Leaves the last party quest and the last solo quest in the two variables. The indices are
    // searched for, so the test does not depend on the order of the quest table.
    for (int q = 0; q < QUEST_COUNT; ++q) (quest_table[q].party ? party_q : solo_q) = q;
    ASSERT_GE(party_q, 0);
    int party_j = -1;
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
        if (side_job_table.party[j]) party_j = j;
    ASSERT_GE(party_j, 0);
    quest_table[party_q].state = 0;
    quest_table[solo_q].state = 1;
    side_job_state.state[party_j] = 0;
    // The first contract has 1 of 3 done and shows its count; the second has 2 of 2 and is ready
    // to hand in.
    contract_slots[1] = ContractSlot{0, 0, 3, 1, 10, 2, 0, 1};
    contract_slots[2] = ContractSlot{3, -1, 2, 2, 10, 2, 1, 1};
    frame();
    EXPECT_EQ(text("Nothing the party has to do right now."), nullptr);
    EXPECT_EQ(block_value(recs, quest_table[party_q].title), "on offer");
    EXPECT_EQ(text(quest_table[solo_q].title), nullptr) << "a solo quest is not the party's";
    EXPECT_EQ(block_value(recs, side_job_table.title[(size_t)party_j]), "on offer");
    EXPECT_EQ(block_value(recs, contract_text(1)), "1/3");
    EXPECT_EQ(block_value(recs, contract_text(2)), "ready to hand in");
    const int top = jobs->y + 36;
    // The list runs in a fixed order, quests, then the vendors' jobs, then contracts, one block
    // every 56 px with no gap between the groups.
    EXPECT_EQ(text(quest_table[party_q].title)->y, top + 11);
    EXPECT_EQ(text(side_job_table.title[(size_t)party_j])->y, top + 56 + 11);
    EXPECT_EQ(text(contract_text(1))->y, top + 112 + 11);

    // Once taken, a quest shows its progress against its count instead of "on offer", and a
    // vendor's job shows the same text as its tracker.
    quest_table[party_q].state = 1;
    quest_table[party_q].progress = 2;
    side_job_state.state[party_j] = 1;
    frame();
    EXPECT_EQ(block_value(recs, quest_table[party_q].title),
              "2/" + std::to_string(quest_table[party_q].count));
    EXPECT_EQ(block_value(recs, side_job_table.title[(size_t)party_j]), side_job_tracker_text(party_j));
}

}  // namespace
