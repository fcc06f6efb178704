// The quest views through the overlay's recording hook: the notice board, the journal list, the
// radio's reminder, the HUD tracker and Ada's standing work board.
#include <string>

#include "game/life/species.h"
#include "tests/game/hud_fixture.h"

namespace {
using namespace hudtest;

// Each test starts with fresh quest and contract tables, no standing and an empty photo roll, then
// sets table entries by hand and draws a view. The checks read what was recorded: recs holds the
// quads and texts, and rec_texts holds the string at the same index.
struct QuestViews : Hud {
    UiTheme keep_theme;
    void SetUp() override {
        Hud::SetUp();
        species_init();
        quests_init();
        contracts_init();
        rep = party_rep = 0;
        photo_roll.count = 0;
        ui_fade = 1.0f;
        ui_input.band = false;
        // Saved because only_icon overwrites the theme's icon list and texture. TearDown restores
        // it before the base fixture is torn down.
        keep_theme = ui_theme;
    }
    void TearDown() override {
        ui_theme = keep_theme;
        // The other suites run without the task tables, as before the game module starts.
        delete[] quest_table;
        // Cleared after the delete so that a later suite finds no table instead of a pointer to
        // freed memory.
        quest_table = nullptr;
        delete[] contract_slots;
        contract_slots = nullptr;
        Hud::TearDown();
    }
    // Only the named icon exists: a drawn icon quad is that icon.
    static void only_icon(const char* name) {
        // 999 is a marker texture: a recorded quad that carries it can only have come from the
        // icon named here.
        ui_theme.icon_names = {name};
        ui_theme.icons = 999;
    }
    // Matches by size alone, with the sides cut to whole pixels, so equal boxes on different rows
    // are counted together.
    int count_quads(int w, int h) const {
        int n = 0;
        for (const OverlayRecord& r : recs)
            if (r.kind == OVERLAY_REC_QUAD && (int)(r.x1 - r.x0) == w && (int)(r.y1 - r.y0) == h) ++n;
        return n;
    }
    // The text itself, drawn after its shadow.
    int find_last(const std::string& t) const {
        // A shadowed text is recorded twice with the same string. The last match is the one whose
        // colour matters, and -1 means the text was not recorded.
        int at = -1;
        for (size_t i = 0; i < rec_texts.size(); ++i)
            if (recs[i].kind == OVERLAY_REC_TEXT && rec_texts[i] == t) at = (int)i;
        return at;
    }
    bool has_text_part(const std::string& part) const {
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].kind == OVERLAY_REC_TEXT && rec_texts[i].find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(QuestViews, TrackerShowsTheFirstThreeActiveWithBarsForOpenCounts) {
    // Four quests are active but the tracker has room for three, taken in table order, so quest 12
    // (Old Bruin) is the one left out.
    for (int i : {1, 4, 9, 12}) quest_table[i].state = 1;
    quest_table[9].progress = 2;  // complete: no bar
    const int end = quests_hud_tracker(1400, 100);
    EXPECT_GE(find_text("Read the ground  (0/5)"), 0);
    EXPECT_GE(find_text("First catch  (0/3)"), 0);
    EXPECT_GE(find_text("Marmots on the rocks  (2/2)"), 0);
    EXPECT_LT(find_text("Old Bruin  (0/1)"), 0);
    // Three text lines of 28 and two bars of 8: the completed 2/2 quest takes no bar and no room
    // for one. Each piece is scaled separately, as rounding the sum once could differ by a pixel.
    EXPECT_EQ(end, 100 + 3 * ui_px(28) + 2 * ui_px(8));
    EXPECT_EQ(count_quads(ui_px(160), ui_px(6)), 2) << "the boxes of the two open counts' bars";
    // A complete quest is drawn in palette colour 6 and an open one in colour 4.
    EXPECT_TRUE(is_pal(recs[find_last("Marmots on the rocks  (2/2)")], 6));
    EXPECT_TRUE(is_pal(recs[find_last("First catch  (0/3)")], 4));

    clear();
    for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].state = 0;
    quest_table[0].state = 1;  // one count
    quests_hud_tracker(1400, 100);
    EXPECT_EQ(count_quads(ui_px(160), ui_px(6)), 0);
    clear();
    quest_board(100, 100, 1200, 0);
    EXPECT_EQ(count_quads(ui_px(200), ui_px(8)), 0) << "no bar on the board for a one-count quest";
    quest_table[9].state = 1;
    // At 1 of 2 the quest is open and needs more than one count, which is what brings the board's
    // bar back.
    quest_table[9].progress = 1;
    rep = 3;
    clear();
    quest_board(100, 100, 1200, 0);
    EXPECT_GT(count_quads(ui_px(200), ui_px(8)), 0);
}

TEST_F(QuestViews, RadioPassesOverAReadyQuest) {
    EXPECT_EQ(quest_radio_reminder(), "the notice board at the trailhead has work for a careful camper.");
    // Quest 0 is active but already has its single count, so the reminder moves on to quest 1 at 2
    // of 5.
    quest_table[0].state = 1;
    quest_table[0].progress = 1;
    quest_table[1].state = 1;
    quest_table[1].progress = 2;
    EXPECT_EQ(quest_radio_reminder(), "the ranger reminds you: Read the ground (2/5).");
    quest_table[10].state = 1;
    // State 2 is handed in, which leaves quest 10 as the first one still open. The board adds
    // "(party)" to its title, but the radio does not.
    quest_table[1].state = 2;
    EXPECT_EQ(quest_radio_reminder(), "the ranger reminds you: Ten trout (0/10).") << "no party mark";
}

TEST_F(QuestViews, BoardOffersByStandingAndTheJournalKeepsHandedInQuests) {
    // Four points of own reputation bring up the first three quests. The others stay hidden, the
    // party ones because party_rep is still 0.
    rep = 4;
    quest_board(100, 100, 1400, 0);
    for (const char* t : {"Meadow count", "Read the ground", "Marmots on the rocks"}) EXPECT_GE(find_text(t), 0) << t;
    for (const char* t : {"Marmot tagging", "Fox on film", "Ten trout (party)", "Fed and calm (party)"})
        EXPECT_LT(find_text(t), 0) << t;
    EXPECT_GE(find_text("$20  +10 rep"), 0);
    EXPECT_GE(find_text("Accept"), 0);

    clear();
    party_rep = 10;
    quest_board(100, 100, 1400, 2);
    EXPECT_GE(find_text("Ten trout (party)"), 0);
    EXPECT_GE(find_text("$46  +12 party rep"), 0);
    clear();
    quest_board(100, 100, 1400, 0);
    EXPECT_GE(find_text("$26  +12 party rep"), 0) << "Fed and calm at party reputation 10";

    clear();
    // Even with full standing of both kinds vendor 1 has nothing to offer, so the message is drawn
    // and takes one line of 34.
    party_rep = rep = 100;
    const int end = quest_board(100, 100, 1400, 1);
    EXPECT_GE(find_text("Nothing on the board for you right now. Come back with more reputation."), 0);
    EXPECT_EQ(end, 100 + ui_px(34));

    clear();
    // No quest has been accepted yet, so the journal shows its own empty line, of the same height
    // as the board's.
    EXPECT_EQ(quest_list(100, 100, 1400), 100 + ui_px(34));
    EXPECT_GE(find_text("No quests yet. Talk to the vendors at the trailhead behind the camp."), 0);

    // Handed in: in the journal with "done" and the check, off the board.
    quest_table[0].state = 2;
    quest_table[0].progress = 1;
    quest_table[4].state = 1;
    // 3 of 3 but still state 1: the journal calls it ready to turn in, while quest 0 in state 2
    // reads done.
    quest_table[4].progress = 3;
    only_icon("check");
    clear();
    quest_list(100, 100, 1400);
    const int done = find_text("Meadow count   done");
    // Must stop the test on failure, because the index is used on recs in the next line.
    ASSERT_GE(done, 0);
    EXPECT_TRUE(is_pal(recs[done], 6));
    EXPECT_GE(find_text("$20   Ranger Ada"), 0);
    EXPECT_GE(find_text("First catch  (3/3)   ready to turn in"), 0);
    EXPECT_GE(find_text("$20   June (marina)"), 0);
    int checks = 0;
    // Looks only at the icon's place in the first row, 6 across and 4 down from its corner, where
    // the handed-in quest stands.
    for (const OverlayRecord& r : recs)
        if (r.kind == OVERLAY_REC_QUAD && r.tex == 999 && (int)r.x0 == 100 + ui_px(6) && (int)r.y0 == 100 + ui_px(4))
            ++checks;
    EXPECT_EQ(checks, 1) << "only the handed-in row has an icon here";
    clear();
    quest_board(100, 100, 1400, 0);
    EXPECT_LT(find_text("Meadow count"), 0);
}

TEST_F(QuestViews, BoardRowsOutsideTheBandTakeRoomAndSkipDrawing) {
    rep = 100;
    ui_input.band = true;
    // The band lies one pixel inside the second row. At a scale of 1 that row runs from 194 to 288
    // and the band from 195 to 287, so neither neighbour touches it.
    ui_input.band_top = 100 + ui_px(94) + 1;
    ui_input.band_bottom = 100 + 2 * ui_px(94) - 1;
    const int end = quest_board(100, 100, 1400, 0);
    EXPECT_LT(find_text("Meadow count"), 0);
    EXPECT_GE(find_text("Read the ground"), 0);
    EXPECT_LT(find_text("Marmot tagging"), 0);
    // Skipped rows still advance the position, so the end is the same as for a fully drawn board.
    EXPECT_EQ(end, 100 + 12 * ui_px(94)) << "Ada's twelve quests at reputation 100, party ones out";
    // The measured height has to agree with the height that drawing takes up, also while the band
    // hides rows.
    EXPECT_EQ(quest_board_height(0), end - 100);
    EXPECT_EQ(quest_board_height(1), ui_px(34)) << "Mateo's empty line";
    ui_input.band = false;
}

TEST_F(QuestViews, StandingWorkBoardRowsAndHeading) {
    // Fresh slots hold no work: nothing is drawn and the starting y comes back unchanged.
    EXPECT_EQ(contract_board(100, 100, 1400), 100);
    // This slot stands at 0 of 1 and pays $26 and 4 reputation, while the one at index 2 has its 3
    // of 3. Slot 1 stays empty between them.
    contract_slots[0] = ContractSlot{5, 3, 1, 0, 26, 4, 0, 2};
    contract_slots[2] = ContractSlot{0, 4, 3, 3, 36, 3, 1, 2};
    ct_total = 7;
    const int y = contract_board_heading(100, 100, 1400);
    EXPECT_GE(find_text("Standing work"), 0);
    EXPECT_GE(find_text("7 done"), 0);
    const int end = contract_board(100, y, 1400);
    // Two rows of 96, not three: the empty middle slot leaves no gap. The rows start at the y that
    // the heading returned.
    EXPECT_EQ(end, y + 2 * ui_px(96));
    EXPECT_EQ(contract_board_height(), 2 * ui_px(96));
    EXPECT_GE(find_text("Be at the Summit sign at first light"), 0);
    EXPECT_GE(find_text("$26  +4 rep"), 0);
    EXPECT_GE(find_text("0/1"), 0);
    // The hint is wrapped glyph by glyph: dim glyphs on the first row's hint line.
    int hint_glyphs = 0;
    // Wrapped text leaves no text record to search for, so this counts font quads in palette
    // colour 5 that overlap the hint line, 38 to 55 below the row's top. The sentence has 32
    // characters without its spaces, so at least 30 means that it was drawn nearly whole.
    for (const OverlayRecord& r : recs)
        if (r.kind == OVERLAY_REC_QUAD && r.tex == font_tex && is_pal(r, 5) && r.y1 > y + ui_px(38) &&
            r.y0 < y + ui_px(38 + 17) && r.x0 >= 100 + ui_px(70))
            ++hint_glyphs;
    EXPECT_GE(hint_glyphs, 30) << "Between five and eight in the morning.";
    EXPECT_GE(find_text("Count 3 marmot"), 0);
    EXPECT_GE(find_text("Hand it in"), 0);
    EXPECT_LT(find_text("3/3"), 0) << "a ready row shows its button instead";
}

}  // namespace
