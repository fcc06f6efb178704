// The vendor's list of longer jobs in the Talk page, from which a job on offer is taken and Water
// samples handed in, and the journal's list of the side quests taken.
#include <string>

#include "game/life/town.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// A job of this vendor that is under way, ready, or on offer.
static bool sj_listed(int job, int vendor) {
    // States 1 and 3 pass whatever the standing, since the job is already taken; state 0 passes
    // when side_job_available agrees. A finished job, state 2, leaves the list.
    if (side_job_table.giver[job] != vendor) return false;
    const int s = side_job_state.state[job];
    return s == 1 || s == 3 || (s == 0 && side_job_available(job));
}

// Counts the rows side_jobs_talk_list lays out, each true from sj_listed adding 1. The 102 is that
// function's step, a row of 92 and a gap of 10, so the two must change together: three listed jobs
// give 3 * ui_px(102).
int side_jobs_talk_list_height(int vendor) {
    int rows = 0;
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) rows += sj_listed(j, vendor);
    return rows * ui_px(102);
}

// Buttons are drawn and answered in the same pass: a click changes the job's state while this row
// still shows the s read before it, and the next call lists the job afresh.
int side_jobs_talk_list(int x, int y, int width, int vendor) {
    const float a = ui_fade;
    const int row = ui_px(92), step = ui_px(102);
    for (int j = 0; j < SIDE_JOB_SLOTS && (size_t)j < side_job_table.title.size(); ++j) {
        if (!sj_listed(j, vendor)) continue;
        // A row out of view still moves y on, so the rows below keep their places and the returned
        // end agrees with the counted height.
        if (!ui_row_visible(y, row)) {
            y += step;
            continue;
        }
        const int s = side_job_state.state[j], party = side_job_table.party[j];
        ui_theme_button(x, y, width, row, 1, 0.55f * a);
        ui_icon_pal(side_job_table.icon[j], x + ui_px(16), y + ui_px(20), ui_px(52), 3, a);
        ui_text(x + ui_px(84), y + ui_px(10), ui_px(24), side_job_title(j).c_str(), 4, a);
        const std::string reward =
            "$" + std::to_string(side_job_table.money[j]) + "  " + reward_text(party, side_job_table.rep[j]);
        ui_text_right(x + width - ui_px(240), y + ui_px(12), ui_px(20), reward.c_str(), 12, a);
        const std::string desc = s == 1 ? side_job_tracker_text(j) : side_job_table.goal[j];
        text_draw_wrapped(x + ui_px(84), y + ui_px(42), ui_px(18), width - ui_px(340), translate(desc.c_str()),
                          ui_palette[5][0], ui_palette[5][1], ui_palette[5][2], a);
        const int bx = x + width - ui_px(220), by = y + ui_px(22), bw = ui_px(204), bh = ui_px(48);
        // State 3 is set for the water samples when the third one is filled; the button completes
        // and pays the job through side_job_progress.
        if (s == 3) {
            if (ui_button(bx, by, bw, bh, "Hand in", ui_icon_index("check"), true, true)) side_job_progress(j);
        } else if (s == 1) {
            ui_text_right(x + width - ui_px(20), y + ui_px(34), ui_px(22), "in progress", 5, a);
        } else if (ui_button(bx, by, bw, bh, "Take it on", -1, true, true)) {
            // Only state 0 is left here, and sj_listed has already checked that the job is on
            // offer; side_job_take itself tests no more than the index.
            side_job_take(j);
        }
        y += step;
    }
    return y;
}

int side_jobs_journal_list(int x, int y, int width) {
    const float a = ui_fade;
    bool any = false;
    for (int j = 0; j < SIDE_JOB_SLOTS && (size_t)j < side_job_table.title.size(); ++j) {
        const int s = side_job_state.state[j];
        if (s == 0) continue;
        any = true;
        const int pal = s == 2 ? 6 : 4;
        ui_icon_pal(side_job_table.icon[j], x + ui_px(6), y + ui_px(4), ui_px(30), pal, a);
        std::string title = translate(side_job_title(j).c_str());
        if (s == 2) title += translate("   done");
        if (s == 3) title += translate("   ready to turn in");
        ui_text(x + ui_px(48), y, ui_px(24), title.c_str(), pal, a);
        const int giver = side_job_table.giver[j];
        // A giver outside the name list leaves the right side blank instead of indexing past the
        // end.
        if (giver >= 0 && giver < (int)vendor_names.size())
            ui_text_right(x + width - ui_px(10), y + ui_px(2), ui_px(20), vendor_names[(size_t)giver].c_str(), 5, a);
        const std::string desc = s == 1 ? side_job_tracker_text(j) : side_job_table.goal[j];
        const int bottom = text_draw_wrapped(x + ui_px(48), y + ui_px(30), ui_px(19), width - ui_px(60),
                                             translate(desc.c_str()), ui_palette[5][0], ui_palette[5][1],
                                             ui_palette[5][2], a);
        // The goal text wraps to a varying number of lines, so the next entry starts 14 below the
        // end of this one's text.
        y = bottom + ui_px(14);
    }
    if (any) return y;
    ui_text(x + ui_px(14), y, ui_px(24), "No side quests yet. The vendors have longer jobs once they know you.", 5, a);
    return y + ui_px(34);
}
