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
#include "game/quests/quest_table.h"
#include "game/quests/records.h"
#include "game/story/surveys.h"
#include "platform/sound.h"
#include "runtime/files.h"
#include "support/tmpdir.h"
#include "tests/platform/sound_wav.h"
#include "trip_fixture.h"
#include "ui/ui_record.h"

namespace {

struct Rec {
    int kind;
    int x, y, w, h, size;
    float r, g, b, a;
    int tex;
    std::string text;
};
std::vector<Rec> recs;
void keep(const OverlayRecord& r) {
    recs.push_back(Rec{r.kind, (int)r.x0, (int)r.y0, (int)(r.x1 - r.x0), (int)(r.y1 - r.y0), r.size, r.r, r.g, r.b,
                       r.a, r.tex, r.text ? r.text : ""});
}

bool in_pal(const Rec& r, int pal) {
    return std::fabs(r.r - ui_palette_r(pal)) < 1e-4f && std::fabs(r.g - ui_palette_g(pal)) < 1e-4f &&
           std::fabs(r.b - ui_palette_b(pal)) < 1e-4f;
}

int click_clip() {
    static tvtest::TmpDir dir("journal-click");
    static int h = 0;
    if (h) return h;
    const std::string path = dir / "click.wav";
    if (file_write_atomic(path, wavt::wav_const(4800, 48000, {0.5}))) h = sound_load(path);
    return h;
}

struct FreshTrip : TripTest {
    void TestBody() override {}
};

constexpr int kIconTex = 999;

struct Journal : uirec::UiTest {
    FreshTrip trip;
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
        // Every icon the journal names exists, each drawn from one fake atlas.
        ui_theme.icon_names = {"quest", "star", "paw", "info", "legend", "heart", "lock", "check", "bird"};
        ui_theme.icons = kIconTex;
        sound_output_hold(1);
        sound_cues.loaded = 1;
        sound_cues.click = click_clip();
        sound_stop_all();
        overlay_record_hook = keep;
    }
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
    }
    int frame() {
        recs.clear();
        begin();
        const int r = journal_screen();
        end();
        return r;
    }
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
    int count_quads(int x, int y, int w, int h) const {
        int n = 0;
        for (const Rec& r : recs) n += r.kind == OVERLAY_REC_QUAD && r.x == x && r.y == y && r.w == w && r.h == h;
        return n;
    }
    // Icon quads of one size at one point.
    int count_icons(int x, int y, int size) const {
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
    static bool clicked() {
        const bool on = sound_cues.click && sound_playing(sound_cues.click);
        sound_stop_all();
        return on;
    }
    // Points at a text, presses and lets go there.
    void click_text(const std::string& t) {
        frame();
        const Rec* r = text(t);
        ASSERT_NE(r, nullptr) << t;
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
    ASSERT_EQ(ui_scale, 1.0f);
    // The selected cell starts the bar; the fifth ends it with four 8 px gaps between.
    EXPECT_EQ(count_quads(376, 162, 227, 50), 1);
    journal_tab = 4;
    frame();
    EXPECT_EQ(count_quads(376 + 4 * 235, 162, 227, 50), 1);
    EXPECT_LE(376 + 4 * 235 + 227, 376 + 1168);
    EXPECT_EQ(count_quads(1324, 942, 220, 48), 1) << "the Close button";
    int closed = 0;
    for (bool down : {false, true, false}) {
        mouse(1400, 960, down);
        closed += frame();
    }
    EXPECT_EQ(closed, 1) << "Close is the screen's result, once";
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
    journal_tab = -3;
    frame();
    EXPECT_EQ(journal_tab, 0);

    // Closing and opening again: the same tab, scrolled where it was.
    net_role = 0;
    journal_tab = 2;
    frame();
    mouse(CX + 100, CY + 100, false, -1);
    frame();
    mouse(5000, 5000);
    frame();
    EXPECT_EQ(count_quads(CX, CY - 40, CW, 66), 1) << "one notch down";
    ui_screen_reset(1);
    frame();
    ui_screen_reset(10);
    frame();
    EXPECT_EQ(journal_tab, 2);
    EXPECT_EQ(count_quads(CX, CY - 40, CW, 66), 1);
}

TEST_F(Journal, ChoosingATabClicksOnlyWhenItChanges) {
    settings_ui_sound = 1;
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
    for (const Case& c : cases) {
        const bool pad = std::string(c.how) == "pad";
        input_state.pads[0] = PadState{};
        input_state.pads[0].connected = pad;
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
    EXPECT_EQ(w->x, CR - 20 - text_width(18, where.c_str()));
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
    story_state.chapter = story_state.chapter_count;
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
    for (int i = 0; i < 10; ++i) EXPECT_EQ(count_quads(CX, CY + 74 * i, CW, 66), i < 9 ? 1 : 0) << i;
    EXPECT_EQ(count_icons(CX + 16, CY + 74 * 6 + 14, 38), 1) << "the jay's bird";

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
    survey_state.arc = 1;
    survey_state.survey_n = 7;
    EXPECT_EQ(journal_run_word(), "survey");
    EXPECT_EQ(journal_run_key(), "survey:7");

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

}  // namespace
