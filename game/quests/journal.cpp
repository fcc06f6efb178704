// The journal: the frame with its tab bar and footer, the Ledger, Quests and Wildlife tabs, the
// stats block other screens share and the small texts the tabs use.
#include "game/quests/journal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/records.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"
#include "party/handshake.h"

// Indexes kTabLabels and the switch in journal_screen, which puts it back to 0 when it lies
// outside the tabs on show.
int journal_tab = 0;

namespace {

// The labels, the icon names and the switch in journal_screen share one order. Party has to stay
// last: outside a session the screen passes a count one lower, and that drops just the final
// entry.
constexpr int kTabs = 6;
const char* const kTabLabels[kTabs] = {"Ledger", "Quests", "Wildlife", "Records", "Life list", "Party"};
const char* const kTabIcons[kTabs] = {"quest", "star", "paw", "info", "legend", "heart"};

// Right-aligned so that the text ends at x.
void text_right(int x, int y, int size, const std::string& t, int pal, float a) {
    ui_text_right(x, y, size, t.c_str(), pal, a);
}

void text_at(int x, int y, int size, const std::string& t, int pal, float a) { ui_text(x, y, size, t.c_str(), pal, a); }

void icon_at(const char* name, int x, int y, int size, int pal, float a) {
    ui_icon_pal(ui_icon_index(name), x, y, size, pal, a);
}

// The story's step texts, "" for an index outside the lists.
const std::string& step_text(const std::vector<std::string>& list, int at) {
    // A reference is returned, so the empty text must outlive the call; a local string would
    // dangle. Chapter intros are looked up this way too, by chapter number.
    static const std::string none;
    return at >= 0 && at < (int)list.size() ? list[(size_t)at] : none;
}

// c must be a valid index into money and rep, since neither is checked here; the ledger takes it
// from a loop that ends at the clamped chapter count. With lead "+$", money 40 and rep 5 the text
// is "+$40  +5 rep".
std::string money_rep(const char* lead, int c) {
    return std::string(lead) + std::to_string(story_state.money[c]) + "  +" + std::to_string(story_state.rep[c]) +
           " rep";
}

// The current chapter opened out; the y below it.
int ledger_current(int x, int ty, int w, int c) {
    const StoryState& s = story_state;
    const float f = ui_fade;
    const int right = x + w;
    // The clamped count sizes the box, bounds the loop and sets the returned y, so the three agree
    // even when the stored count is out of range.
    const int steps = std::clamp(s.steps[c], 0, STORY_STEPS);
    // The box is 116 design pixels plus 40 a step, while the returned y lies 130 plus 40 a step
    // below ty. That leaves a gap of 14 before the next row.
    ui_theme_button(x, ty, w, ui_px(46) + ui_px(70) + steps * ui_px(40), 1, 0.45f * f);
    text_at(x + ui_px(18), ty + ui_px(10), ui_px(28), story_chapter_heading(c), 3, f);
    const std::string& intro = step_text(s.intro, c);
    // The wrapped text takes colour components and not a palette index, so entry 5 is unpacked by
    // hand. Its result is the y below the intro, which pushes the steps down when the intro needs
    // more lines.
    const float* p5 = ui_palette[5];
    int sy = text_draw_wrapped(x + ui_px(18), ty + ui_px(48), ui_px(20), w - ui_px(36), translate(intro.c_str()), p5[0],
                               p5[1], p5[2], f);
    for (int k = 0; k < steps; ++k) {
        // The first step sits 10 below the intro and each later one 40 below the step before, so
        // three steps land at 10, 50 and 90.
        sy += k == 0 ? ui_px(10) : ui_px(40);
        // Bit k belongs to step k of the chapter being played: 0b101 ticks the first and third
        // steps. The mask has no chapter index, so this card is right for the current chapter
        // only.
        const bool done = (s.ch_done >> k) & 1;
        const int pal = done ? 6 : 4;
        icon_at(done ? "check" : "quest", x + ui_px(24), sy + ui_px(2), ui_px(24), pal, f);
        // Labels of all chapters lie in one flat list and first[c] is where chapter c starts: with
        // first[c] = 7, step 2 reads entry 9. It is a copy because progress may be appended to it.
        std::string label = step_text(s.label, s.first[c] + k);
        if (!done) {
            const std::string prog = story_step_progress_text(c, k);
            if (!prog.empty()) label += "  (" + prog + ")";
        }
        text_at(x + ui_px(60), sy, ui_px(22), label, pal, f);
        if (!done) {
            // Hikers still being waited for take the place of the step's location; the location
            // returns once the name list is empty.
            const std::string names = party_obj_waiting_names(k);
            const std::string side = names.empty() ? step_text(s.where, s.first[c] + k) : "waiting on " + names;
            text_right(right - ui_px(20), sy + ui_px(2), ui_px(18), side, 5, f);
        }
    }
    text_right(right - ui_px(20), ty + ui_px(14), ui_px(20), money_rep("reward $", c), 12, f);
    return ty + ui_px(46) + ui_px(84) + steps * ui_px(40);
}

}  // namespace

// The box is 48 design pixels high and the result lies 56 below y, so blocks stacked by passing
// the result back in keep a gap of 8. A null label or value is drawn as empty text.
int journal_stats_block(int x, int y, int w, int icon, const char* label, const char* value) {
    const float f = ui_fade;
    ui_theme_button(x, y, w, ui_px(48), 1, 0.4f * f);
    ui_icon_pal(icon, x + ui_px(14), y + ui_px(10), ui_px(28), 3, f);
    ui_text(x + ui_px(56), y + ui_px(11), ui_px(22), label ? label : "", 4, f);
    ui_text_right(x + w - ui_px(18), y + ui_px(11), ui_px(22), value ? value : "", 12, f);
    return y + ui_px(56);
}

std::string journal_run_word() { return survey_active() ? "survey" : "trip"; }

// life_detail hands this key to home_life_total, so the text has to match the keys the home
// records use.
std::string journal_run_key() { return survey_active() ? survey_run_key(survey_state.survey_n) : "ledger"; }

std::string species_blurb(int i) {
    static const char* const blurbs[9] = {
        "Mule deer. Meadows morning and evening; flees at 35 m, half that if you sneak.",
        "Elk. Higher meadows, wary. The Ghost Elk walks the far meadow at dawn.",
        "Black bear. The forest at dusk; bluff-charges and takes fish. Old Bruin is the big cinnamon one.",
        "Red fox. Forest edges; comes to a fish scent. The Silver Fox only after dark.",
        "Yellow-bellied marmot. Talus in the afternoon sun; whistles when you come close.",
        "Snowshoe hare. Meadow edges; small enough for a snare.",
        "Steller's jay. Perches in the forest, scolds. Comes to camp.",
        "Raven. Circles the cliffs, follows the bear.",
        "Golden eagle. High over the cliffs at midday.",
    };
    // Below 0 is no species either; it reads as the first.
    if (i > 8) return "The horse at the rail.";
    return blurbs[i < 0 ? 0 : i];
}

// Both parts are truncated, not rounded: 12999 m gives whole 12 and tenths 9, "12.9 km". The sign
// is taken off first and put back in front, so -50 m reads "-0.0 km".
std::string journal_km_text(float metres) {
    // Only NaN differs from itself; it becomes 0 here because converting it to an integer below
    // would be undefined.
    if (!(metres == metres)) metres = 0.0f;
    const bool neg = metres < 0.0f;
    const float m = neg ? -metres : metres;
    const long long whole = (long long)(m / 1000.0f);
    const int tenths = std::clamp((int)(std::fmod(m, 1000.0f) / 100.0f), 0, 9);
    return (neg ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenths) + " km";
}

void journal_ledger_tab(int x, int y, int w, int h) {
    const StoryState& s = story_state;
    const float f = ui_fade;
    const int right = x + w;
    const int count = std::clamp(s.chapter_count, 0, STORY_CHAPTERS);
    // cur may equal count, which means every chapter is finished: the loop then draws only ticked
    // rows and the closing lines follow. Chapters below cur are done, cur itself is open and those
    // above are locked.
    const int cur = std::clamp(s.chapter, 0, count);
    // An estimate for the scroll range made before anything is drawn: 120 for each chapter up to
    // the current one, 300 for the open card, 40 for each locked row, and the survey panel's own
    // height.
    const int content = (cur + 1) * ui_px(120) + ui_px(300) + survey_optional_panel_h() +
                        ui_px(40) * std::max(0, count - cur - 1);
    // The scroll offset moves the whole column up. Rows outside the view skip drawing but still
    // add their height to ty, otherwise everything below them would jump while scrolling.
    int ty = y - ui_scroll_list(1, x, y, w, h, content);
    if (ui_row_visible(ty, ui_px(34))) {
        const std::string head = cur < count ? "Chapter " + std::to_string(cur + 1) + " of " + std::to_string(count)
                                             : "All " + std::to_string(count) + " chapters";
        text_at(x + ui_px(6), ty, ui_px(22), head, 3, f);
        text_right(right - ui_px(16), ty, ui_px(20), story_end_phrase(), 5, f);
    }
    ty += ui_px(38);
    for (int i = 0; i < count; ++i) {
        if (i > cur) {
            if (ui_row_visible(ty, ui_px(36))) {
                icon_at("lock", x + ui_px(8), ty + ui_px(4), ui_px(22), 5, 0.5f * f);
                text_at(x + ui_px(44), ty + ui_px(2), ui_px(22), "Chapter " + std::to_string(i + 1), 5, 0.5f * f);
            }
            ty += ui_px(36);
        } else if (i < cur) {
            if (ui_row_visible(ty, ui_px(44))) {
                icon_at("check", x + ui_px(6), ty + ui_px(6), ui_px(26), 6, f);
                text_at(x + ui_px(44), ty + ui_px(4), ui_px(24), story_chapter_heading(i), 6, f);
                text_right(right - ui_px(16), ty + ui_px(6), ui_px(20), money_rep("+$", i), 5, f);
            }
            ty += ui_px(44);
        } else if (ui_row_visible(ty, ui_px(300))) {
            ty = ledger_current(x, ty, w, i);
        } else {
            // Must equal the height ledger_current adds, 130 plus 40 a step, or the rows below
            // would shift as the card leaves the view. With three steps both give 250 design
            // pixels.
            ty += ui_px(46) + ui_px(84) + std::clamp(s.steps[i], 0, STORY_STEPS) * ui_px(40);
        }
    }
    if (cur >= count) {
        const int tx = x + ui_px(18);
        if (survey_active()) {
            text_at(tx, ty, ui_px(24), survey_heading(survey_state.survey_n) + " is complete. The trophy is yours.", 12,
                    f);
            ty += ui_px(34);
            text_at(tx, ty, ui_px(21), "Ada's notice board says what comes next.", 5, f);
        } else {
            text_at(tx, ty, ui_px(24), "The ledger is signed. The valley is yours.", 12, f);
            ty += ui_px(34);
            text_at(tx, ty, ui_px(21),
                    "The life list is what is left: " + std::to_string(life_list_count()) + " of " +
                        std::to_string(life_list_total()) +
                        " squares filled, and Ada has a survey when you want one.",
                    5, f);
        }
        ty += ui_px(40);
    }
    survey_optional_panel(x, ty + ui_px(20), w);
    ui_scroll_end();
}

void journal_quests_tab(int x, int y, int w, int h) {
    const float f = ui_fade;
    // The content height is a fixed 2200 design pixels, not a sum of the three lists; the notice
    // board's length is known only after quest_list has drawn it and returned its y.
    const int ty = y - ui_scroll_list(2, x, y, w, h, ui_px(2200));
    ui_text(x, ty, ui_px(22), "Today", 3, f);
    const bool first = clock_day == 1;
    const int n = tasks_today_count();
    // Day 1 has its own checklist mask and later days use the daily flags. Bit k is task k in
    // either case, so the loop below need not know which day it is.
    const int bits = first ? first_day_checklist : daily_task_flags.done;
    for (int k = 0; k < n; ++k) {
        const int top = ty + ui_px(32) + ui_px(30) * k;
        if (!ui_row_visible(top, ui_px(30))) continue;
        const bool met = (bits >> k) & 1;
        const int pal = met ? 6 : 4;
        icon_at(met ? "check" : "quest", x + ui_px(6), top + ui_px(2), ui_px(22), pal, f);
        text_at(x + ui_px(40), top, ui_px(22), first_day_task_text(k), pal, f);
    }
    const int yq = ty + ui_px(32) + ui_px(30) * n;
    ui_text(x, yq + ui_px(16), ui_px(22), "The notice board", 3, f);
    const int yn = quest_list(x, yq + ui_px(16) + ui_px(32), w);
    ui_text(x, yn + ui_px(16), ui_px(22), "The vendors' jobs", 3, f);
    side_jobs_journal_list(x, yn + ui_px(16) + ui_px(32), w);
    ui_scroll_end();
}

void journal_wildlife_tab(int x, int y, int w, int h) {
    const float f = ui_fade;
    const int right = x + w;
    const WildlifeMasks& m = wildlife_masks;
    // Nine rows of 74 take 666 design pixels and the range is 760, which leaves room below the
    // last row.
    int ty = y - ui_scroll_list(3, x, y, w, h, ui_px(20) + ui_px(74) * 10);
    // ty advances in the loop header so that the continue for a hidden row still moves on to the
    // next row's place.
    for (int i = 0; i < 9; ++i, ty += ui_px(74)) {
        if (!ui_row_visible(ty, ui_px(66))) continue;
        ui_theme_button(x, ty, w, ui_px(66), 1, 0.45f * f);
        // Bit i of each mask stands for species i. An unseen species keeps its row and its bird or
        // paw icon, but the name becomes "?" and the blurb "not seen yet".
        const bool seen = (m.seen >> i) & 1;
        const int pal = seen ? 4 : 5;
        icon_at(species_table.bird[i] ? "bird" : "paw", x + ui_px(16), ty + ui_px(14), ui_px(38), pal, f);
        const char* name = species_table.long_name[i] ? species_table.long_name[i] : "";
        ui_text(x + ui_px(70), ty + ui_px(8), ui_px(24), seen ? name : "?", pal, f);
        text_at(x + ui_px(70), ty + ui_px(38), ui_px(18), seen ? species_blurb(i) : "not seen yet", 5, f);
        std::string tags = (m.shot >> i) & 1 ? "photographed" : "";
        if ((m.legend_shot >> i) & 1) tags += "   legend on film";
        if ((m.fed_mask >> i) & 1) tags += "   fed";
        if (!tags.empty()) text_right(right - ui_px(16), ty + ui_px(20), ui_px(19), tags, 6, f);
    }
    ui_scroll_end();
}

int journal_screen() {
    const int W = ui_screen_w(), H = ui_screen_h();
    // The panel shrinks to leave 24 design pixels on each side of a small screen. At 1920 by 1080
    // with a scale of 1 it is 1240 by 940, with its corner at 340, 70.
    const int pw = std::min(ui_px(1240), W - ui_px(48)), ph = std::min(ui_px(940), H - ui_px(48));
    const int left = W / 2 - pw / 2, top = H / 2 - ph / 2;
    const std::string subtitle = current_look.name + ", day " + std::to_string(clock_day);
    const int yt = ui_modal_panel(pw, ph, ui_icon_index("quest"), "Journal", subtitle.c_str());

    const int count = net_in_session() ? kTabs : kTabs - 1;
    // This has to come before ui_tabs and the switch: when a session ends with Party selected,
    // index 5 is no longer below the count of 5 and the Ledger opens instead.
    if (journal_tab < 0 || journal_tab >= count) journal_tab = 0;
    int icons[kTabs];
    for (int i = 0; i < count; ++i) icons[i] = ui_icon_index(kTabIcons[i]);
    const int tab = ui_tabs(left + ui_px(36), yt, pw - ui_px(72), ui_px(50), kTabLabels, count, icons, journal_tab);
    // The range test keeps a result that is no tab from being stored. Focus, selection and click
    // sound change together, and only when the tab really changes.
    if (tab != journal_tab && tab >= 0 && tab < count) {
        journal_tab = tab;
        ui_input.focus = tab;
        sound_click();
    }

    // The body starts 66 below the tab bar's top and stops 100 above the panel's bottom edge,
    // which keeps the footer strip free.
    const int x = left + ui_px(36), y = yt + ui_px(66), w = pw - ui_px(72), h = top + ph - y - ui_px(100);
    switch (journal_tab) {
    case 0: journal_ledger_tab(x, y, w, h); break;
    case 1: journal_quests_tab(x, y, w, h); break;
    case 2: journal_wildlife_tab(x, y, w, h); break;
    case 3: journal_records_tab(x, y, w, h); break;
    case 4: journal_life_tab(x, y, w, h); break;
    case 5: journal_party_tab(x, y, w, h); break;
    default: break;
    }
    return ui_panel_footer(left, top, pw, ph, "J or Esc closes   Tab: map   I: pack", "Close") != 0;
}
