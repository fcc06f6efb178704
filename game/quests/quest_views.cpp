// The notice board, the journal's quest list, the radio's reminder and the HUD's quest tracker.
#include <string>

#include "game/hud/hud.h"
#include "game/life/town.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// Shared by the height and the drawing, so both count the same rows. A quest once taken stays on
// the board even if the standing later drops below its threshold.
static bool quest_on_board(const QuestSlot& q, int giver) {
    if (q.giver != giver || q.state == 2) return false;
    return q.state != 0 || standing_get(q.party ? 1 : 0) >= q.rep_needed;
}

static std::string quest_money_text(const QuestSlot& q) { return "$" + std::to_string(q.money); }

// Off-screen rows count too. With ui_px at one to one, three quests take 282; an empty board takes
// 34 for its message.
int quest_board_height(int giver) {
    int rows = 0;
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i) rows += quest_on_board(quest_table[i], giver);
    return rows ? rows * ui_px(94) : ui_px(34);
}

// Draws the rows and also acts on their buttons, so a click accepts or hands in during the draw.
// The step of 94 is a row of 84 and a gap of 10.
int quest_board(int x, int y, int width, int giver) {
    const float a = ui_fade;
    const int row = ui_px(84), step = ui_px(94);
    int rows = 0;
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i) {
        const QuestSlot& q = quest_table[i];
        if (!quest_on_board(q, giver)) continue;
        ++rows;
        // A row out of view is not drawn but still moves y, so the returned height does not depend
        // on scrolling.
        if (!ui_row_visible(y, row)) {
            y += step;
            continue;
        }
        ui_theme_button(x, y, width, row, 1, 0.55f * a);
        ui_icon_pal(quest_icon(i), x + ui_px(16), y + ui_px(18), ui_px(48), 4, a);
        ui_text(x + ui_px(80), y + ui_px(10), ui_px(24), quest_label(i).c_str(), 4, a);
        const std::string reward = quest_money_text(q) + "  " + reward_text(q.party, q.rep);
        ui_text_right(x + width - ui_px(240), y + ui_px(10), ui_px(20), reward.c_str(), 12, a);
        ui_text(x + ui_px(80), y + ui_px(44), ui_px(19), q.text, 5, a);
        // A goal of one has no partial progress to show. At 2 of 5 the bar is filled to 0.4.
        if (q.state == 1 && q.count >= 2)
            ui_progress_bar(x + ui_px(80), y + ui_px(84 - 14), ui_px(200), ui_px(8),
                            (float)q.progress / (float)q.count, 6, a);
        const int bx = x + width - ui_px(220), by = y + ui_px(18), bw = ui_px(204), bh = ui_px(48);
        // quest_on_board has dropped state 2, so a state other than 0 means active here.
        if (q.state != 0 && q.progress < q.count) {
            ui_text_right(x + width - ui_px(20), y + ui_px(30), ui_px(22), "in progress", 5, a);
        } else if (q.state != 0) {
            // The hand-in changes the row during this pass; it drops off the board on the next
            // draw, when quest_on_board sees state 2.
            if (ui_button(bx, by, bw, bh, "Hand in", ui_icon_index("check"), true, true)) quest_hand_in(i);
        } else if (ui_button(bx, by, bw, bh, "Accept", -1, true, false)) {
            quest_accept(i);
        }
        y += step;
    }
    if (rows > 0) return y;
    if (!ui_row_visible(y, ui_px(34))) return y;
    ui_text(x + ui_px(14), y, ui_px(24), "Nothing on the board for you right now. Come back with more reputation.", 5, a);
    return y + ui_px(34);
}

// Unlike the board, this keeps quests that are handed in, lists those of every giver and ignores
// the standing.
int quest_list(int x, int y, int width) {
    const float a = ui_fade;
    int rows = 0;
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i) {
        const QuestSlot& q = quest_table[i];
        if (q.state == 0) continue;
        ++rows;
        if (!ui_row_visible(y, ui_px(58))) {
            y += ui_px(60);
            continue;
        }
        // A handed-in quest normally has its full count too, so done is tested before complete in
        // the choices below.
        const bool done = q.state == 2, complete = q.progress >= q.count;
        const int pal = done ? 6 : complete ? 12 : 4;
        ui_icon_pal(done ? ui_icon_index("check") : quest_icon(i), x + ui_px(6), y + ui_px(4), ui_px(30), pal, a);
        // Each part translated on its own, as the side jobs' list does.
        std::string line = translate(quest_label(i).c_str());
        if (done) line += translate("   done");
        else if (complete) line += translate("   ready to turn in");
        ui_text(x + ui_px(48), y, ui_px(24), line.c_str(), pal, a);
        // The giver is checked against the list of names before it is used as an index; outside it
        // the name is left blank and the money still shows.
        const int g = q.giver;
        const std::string right = std::string(translate(quest_money_text(q).c_str())) + "   " +
                                  (g >= 0 && g < (int)vendor_names.size() ? translate(vendor_names[(size_t)g].c_str()) : "");
        ui_text_right(x + width - ui_px(10), y + ui_px(2), ui_px(20), right.c_str(), 5, a);
        ui_text(x + ui_px(48), y + ui_px(30), ui_px(19), q.text, 5, a);
        y += ui_px(60);
    }
    if (rows > 0) return y;
    if (!ui_row_visible(y, ui_px(34))) return y;
    ui_text(x + ui_px(14), y, ui_px(24), "No quests yet. Talk to the vendors at the trailhead behind the camp.", 5, a);
    return y + ui_px(34);
}

// Picks the first active quest in table order that is still short of its goal. Those ready to hand
// in are passed over, and if none is left the general line is returned.
std::string quest_radio_reminder() {
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i) {
        const QuestSlot& q = quest_table[i];
        if (q.state != 1 || q.progress >= q.count) continue;
        return std::string("the ranger reminds you: ") + q.title + " (" + std::to_string(q.progress) + "/" +
               std::to_string(q.count) + ").";
    }
    return "the notice board at the trailhead has work for a careful camper.";
}

// Shows the first three active quests in table order; shown counts drawn rows, so skipped quests
// do not use up the limit.
int quests_hud_tracker(int x, int y) {
    int shown = 0;
    // The width left for a label after the 30 for the icon and the right margin. At one to one, a
    // 1280 wide screen with x and the margin both 20 leaves 1210.
    const int fit = ui_screen_w() - x - ui_px(30) - hud_top_margin();
    for (int i = 0; quest_table && i < QUEST_COUNT && shown < 3; ++i) {
        const QuestSlot& q = quest_table[i];
        if (q.state != 1) continue;
        ++shown;
        const bool complete = q.progress >= q.count;
        const int pal = complete ? 6 : 4;
        ui_icon_pal(quest_icon(i), x, y + ui_px(2), ui_px(20), pal, 0.95f);
        ui_text_fit(x + ui_px(30), y, ui_px(20), fit, quest_label(i).c_str(), pal, 1.0f, true);
        // The bar ends 31 below the row's top, past the usual step of 28, so such a row takes 8
        // more. Quests with a goal of one, or ready to hand in, keep the short step.
        if (q.count > 1 && !complete) {
            ui_progress_bar(x + ui_px(30), y + ui_px(25), ui_px(160), ui_px(6), (float)q.progress / (float)q.count,
                            6, 0.9f);
            y += ui_px(8);
        }
        y += ui_px(28);
    }
    return y;
}
