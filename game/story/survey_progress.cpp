// The survey's per-step work: the blocked route, the home's legend claims and the optional chapters
// with their rewards and grade; and the journal's panel of optional chapters.
#include <string>

#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "party/net_state.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Carries the optional chapters from open steps to paid reward, and draws them for the journal.
// survey_optional_progress deals with the blocked route and the legend claims first, then lets
// optional_steps_met latch steps and optional_chapter_done pay for a finished chapter. Both halves
// share survey_optional: sv_opsteps holds a bit for a met step, sv_opt a bit for a finished
// chapter. The panel reads those bits and changes none of them.
static int clamp_meter(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// The variant of legend kind k that a photograph of it claims.
static int claim_variant(int k) {
    if (!survey_active()) return 0;
    // The running survey's own legend is tested before sv_ret, so its variant wins if both name
    // the same kind.
    if (k == survey_state.legend) return survey_state.variant;
    if (k == survey_state.sv_ret) return survey_state.sv_ret_m;
    return 0;
}

// Runs again and again with the same masks, so the home is saved only when a claim bit is new.
static void legend_claims() {
    if (home_state.read_only) return;
    static const int species[3] = {2, 1, 3};
    const int shot = wildlife_masks.legend_shot | wildlife_masks.legends_party;
    for (int k = 0; k < 3; ++k) {
        if (!(shot >> species[k] & 1)) continue;
        const int v = claim_variant(k);
        if (v < 0 || v > 3) continue;
        // Four bits go to each kind: kind 1 with variant 2 gives bit 6. A variant above 3 would
        // spill into the next kind's bits, hence the test above. Kinds 0 to 2 fill bits 0 to 11,
        // which leaves bit 12 for the trout.
        const int bit = 4 * k + v;
        if (home_state.lg_claimed >> bit & 1) continue;
        home_state.lg_claimed |= 1 << bit;
        home_save();
    }
    if ((trip_fish_legend || legend_fish_party) && !(home_state.lg_claimed >> 12 & 1)) {
        home_state.lg_claimed |= 1 << 12;
        home_save();
    }
}

// Chapter c's steps that are met now; true when all of them are.
static bool optional_steps_met(int c) {
    SurveyOptional& o = survey_optional;
    bool open = false;
    for (int j = 0; j < o.steps[c]; ++j) {
        // A latched step stays met even if its objective no longer holds later, and its toast is
        // not shown again.
        if (o.sv_opsteps[c] >> j & 1) continue;
        // Objectives sit at a fixed stride per chapter, while labels are found from first[c].
        const int slot = c * SURVEY_OPTIONAL_STEPS + j;
        if (!objective_met(o.kind[slot], o.sub[slot], o.count[slot])) {
            open = true;
            continue;
        }
        o.sv_opsteps[c] |= 1 << j;
        const int e = o.first[c] + j;
        toast(("Optional: " + (e >= 0 && e < (int)o.labels.size() ? o.labels[(size_t)e] : std::string())).c_str());
    }
    return !open;
}

static void optional_chapter_done(int c) {
    SurveyOptional& o = survey_optional;
    // The caller skips a chapter whose bit is set, so this is what keeps the reward from being
    // paid twice.
    o.sv_opt |= 1 << c;
    money += o.money[c];
    rep = clamp_meter(rep + o.rep[c]);
    // A negative reward lowers rep alone; party_rep moves only on a gain.
    if (o.rep[c] > 0) party_rep = clamp_meter(party_rep + o.rep[c]);
    sound_chime();
    const int g = survey_grade();
    toast(("Optional chapter done: " + o.titles[(size_t)c] + "   +$" + std::to_string(o.money[c]) + "  +" +
           std::to_string(o.rep[c]) + " rep. The trophy is " + survey_grade_word(g) + " now.")
              .c_str());
    if (story_state.chapter >= story_state.chapter_count) {
        const int n = survey_state.survey_n;
        home_trophy_add(survey_run_key(n), survey_title(n), g);
    }
}

void survey_optional_progress(float dt) {
    // These three calls come before the return below, since they have work without a survey too:
    // logs are hidden, the guard records a free spot and claims fall back to variant 0.
    survey_block_debris();
    survey_route_guard(dt);
    legend_claims();
    const SurveyOptional& o = survey_optional;
    if (!survey_active() || o.optional_count <= 0) return;
    const int n = o.optional_count < SURVEY_OPTIONAL ? o.optional_count : SURVEY_OPTIONAL;
    for (int c = 0; c < n; ++c) {
        if (o.sv_opt >> c & 1) continue;
        if (optional_steps_met(c)) optional_chapter_done(c);
    }
}

// ---- the journal's panel

int survey_optional_panel_h() {
    if (!survey_active()) return 0;
    // A chapter with three steps takes 12 + 40 + 34 + 34 + 34 = 154 at scale 1. Change this
    // together with the row steps in survey_optional_panel.
    return (int)(80.0f * ui_scale) + survey_optional.optional_count * (int)(154.0f * ui_scale);
}

// A row of height h at y is drawn unless a scroll view's band leaves it out.
static bool row_visible(int y, int h) {
    if (!ui_input.band) return true;
    return ui_input.band_top < y + h && y < ui_input.band_bottom;
}

int survey_optional_panel(int x, int y, int w) {
    const SurveyOptional& o = survey_optional;
    if (!survey_active() || o.optional_count <= 0) return y;
    const float a = ui_fade;
    const int n = o.optional_count < SURVEY_OPTIONAL ? o.optional_count : SURVEY_OPTIONAL;
    const int done = story_bit_count(o.sv_opt & ((1 << SURVEY_OPTIONAL) - 1));
    if (row_visible(y, ui_px(40))) {
        const std::string head = "Optional chapters - " + std::to_string(done) + " of " + std::to_string(n) +
                                 " done; the trophy is " + survey_grade_word(survey_grade());
        ui_text(x + ui_px(6), y, ui_px(22), head.c_str(), 3, a);
    }
    for (int c = 0; c < n; ++c) {
        y += ui_px(c == 0 ? 42 : 12);
        const bool chapter_done = (o.sv_opt >> c & 1) != 0;
        const int pal = chapter_done ? 6 : 4;
        if (row_visible(y, ui_px(40))) {
            ui_icon_pal(ui_icon_index(chapter_done ? "check" : "legend"), x + ui_px(6), y + ui_px(4), ui_px(26), pal, a);
            ui_text(x + ui_px(44), y + ui_px(2), ui_px(24), o.titles[(size_t)c].c_str(), pal, a);
            const std::string reward = "+$" + std::to_string(o.money[c]) + "  +" + std::to_string(o.rep[c]) + " rep";
            ui_text_right(x + w - ui_px(16), y + ui_px(6), ui_px(20), reward.c_str(), 5, a);
        }
        for (int j = 0; j < o.steps[c]; ++j) {
            // y moves on before the visibility test, so rows left out by the scroll band still
            // take their space.
            y += ui_px(j == 0 ? 40 : 34);
            const bool met = (o.sv_opsteps[c] >> j & 1) != 0;
            const int e = o.first[c] + j;
            if (e < 0 || e >= (int)o.labels.size() || !row_visible(y, ui_px(34))) continue;
            const int sp = met ? 6 : 4;
            ui_icon_pal(ui_icon_index(met ? "check" : "quest"), x + ui_px(50), y + ui_px(2), ui_px(22), sp, a);
            ui_text(x + ui_px(84), y, ui_px(21), o.labels[(size_t)e].c_str(), sp, a);
            if (!met && e < (int)o.wheres.size())
                ui_text_right(x + w - ui_px(20), y + ui_px(2), ui_px(18), o.wheres[(size_t)e].c_str(), 5, a);
        }
        if (o.steps[c] > 0) y += ui_px(34);
    }
    return y + ui_px(12);
}
