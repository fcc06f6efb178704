// The survey summary: the heading, the trophy in its grade's colour, eight figures of the trip, the
// optional chapters and what comes next, over the paused game.
#include <string>

#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/quests/journal.h"
#include "game/quests/records.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// Draws the summary in one pass from the trip, home and survey state and reports its button: 1
// when "Back to the valley" is pressed, otherwise 0, so acting on it is left to the caller.
// Content flows down from the top that ui_modal_panel returns: trophy row, two columns of figures,
// optional chapters, closing text. The button alone is placed from the screen's centre, so a
// longer list does not push it down.
static int grade_palette(int g) { return g == 2 ? 12 : g == 1 ? 4 : 3; }

int survey_summary_screen() {
    const SurveyState& s = survey_state;
    const SurveyOptional& o = survey_optional;
    const float a = ui_fade;
    const int sw = ui_screen_w(), sh = ui_screen_h();
    const int w = ui_px(1100), h = ui_px(880);
    const std::string day = std::to_string(clock_day);
    const int legend_icon = ui_icon_index("legend");
    const int top = ui_modal_panel(w, h, legend_icon, survey_heading(s.survey_n).c_str(), ("finished on day " + day).c_str());
    // The panel is centred, so half its width is taken off the middle before the margin of 36. The
    // content gives up both margins: 1100 - 72 = 1028 at scale 1.
    const int left = sw / 2 - w / 2 + ui_px(36);
    const int content = w - ui_px(72);
    // The trophy row.
    const int g = survey_grade();
    const int pal = grade_palette(g);
    const int row = top + ui_px(10);
    ui_icon_pal(legend_icon, left + ui_px(10), row, ui_px(70), pal, a);
    ui_text(left + ui_px(100), row + ui_px(4), ui_px(34), (std::string("A ") + survey_grade_word(g) + " trophy").c_str(),
            pal, a);
    ui_text(left + ui_px(100), row + ui_px(50), ui_px(20),
            "It is on the shelf in your house at the trailhead, and it stays there.", 5, a);
    // The figures.
    const int col = (content - ui_px(20)) / 2;
    int y = row + ui_px(112);
    // Each block returns the height at which the next one starts, so blocks can be added or moved
    // without new offsets.
    y = journal_stats_block(left, y, col, ui_icon_index("clock"), "Days in the valley", day.c_str());
    y = journal_stats_block(left, y, col, ui_icon_index("moon"), "Nights out", std::to_string(trip_nights).c_str());
    y = journal_stats_block(left, y, col, ui_icon_index("quest"), "Jobs turned in",
                            std::to_string(side_job_state.done + trip_qdone).c_str());
    y = journal_stats_block(left, y, col, ui_icon_index("paw"), "Life list squares",
                            std::to_string(life_list_count()).c_str());
    const int rx = left + col + ui_px(20);
    // The right column has its own cursor from the same start. Both columns hold four blocks, so
    // the chapter list goes on from the left one's y and the last ry is dropped. Adding a block on
    // the right alone would break that.
    int ry = row + ui_px(112);
    ry = journal_stats_block(rx, ry, col, ui_icon_index("photo"), "Kinds photographed",
                             std::to_string(story_bit_count(wildlife_masks.shot)).c_str());
    ry = journal_stats_block(rx, ry, col, ui_icon_index("fish"), "Trout landed", std::to_string(trip_fish_n).c_str());
    const int kind = s.legend;
    // Kind 3 has a single form, so no variant is passed for it.
    const std::string legend = legend_display_name(kind, kind >= 0 && kind <= 2 ? s.variant : 0);
    ry = journal_stats_block(rx, ry, col, legend_icon, legend.c_str(), legend_on_film(kind) ? "taken" : "not this time");
    journal_stats_block(rx, ry, col, ui_icon_index("star"), "Squares ever", std::to_string(home_life_squares()).c_str());
    // The optional chapters.
    const int n = o.optional_count < SURVEY_OPTIONAL ? o.optional_count : SURVEY_OPTIONAL;
    // The mask counts bits for chapters that can exist and no others.
    const int done = story_bit_count(o.sv_opt & ((1 << SURVEY_OPTIONAL) - 1));
    y += ui_px(18);
    ui_text(left, y, ui_px(24),
            ("Optional chapters: " + std::to_string(done) + " of " + std::to_string(n)).c_str(), 3, a);
    y += ui_px(40);
    for (int c = 0; c < n; ++c, y += ui_px(34)) {
        const bool ok = (o.sv_opt >> c & 1) != 0;
        const int rp = ok ? 6 : 5;
        ui_icon_pal(ui_icon_index(ok ? "check" : "lock"), left + ui_px(8), y + ui_px(2), ui_px(24), rp, a);
        ui_text(left + ui_px(46), y, ui_px(22), o.titles[(size_t)c].c_str(), rp, a);
        ui_text_right(left + content, y + ui_px(2), ui_px(20), ok ? "done" : "still open", rp, a);
    }
    // What comes next.
    const int m = survey_next_number();
    const std::string foot =
        m < 1 ? "The optional chapters stay open for as long as you stay on this survey."
              : "Ada has " + survey_heading(m) +
                    " at the notice board when you want it. The optional chapters stay open until you sign on.";
    text_draw_wrapped(left, y + ui_px(14), ui_px(20), content, translate(foot.c_str()), ui_palette_r(4),
                      ui_palette_g(4), ui_palette_b(4), a);
    // The lower half including an odd pixel: 881 gives 441. The button then starts 78 above the
    // panel's bottom edge and, being 48 high, leaves 30 below it.
    const int hh = h - h / 2;
    return ui_button(sw / 2 - ui_px(150), sh / 2 + hh - ui_px(78), ui_px(300), ui_px(48), "Back to the valley", -1,
                     true, true)
               ? 1
               : 0;
}
