// The survey's trip keys and where the compass points for a survey step.
#include "game/story/surveys.h"

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hud/compass.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/trip/trip_state.h"
#include "runtime/json.h"
#include "ui/theme.h"

// The key names must stay the ones survey_load reads. The step array is written with all
// SURVEY_OPTIONAL entries, even for a survey with fewer optional chapters, because the index is
// what ties an entry to its chapter.
void survey_save(Val& obj) {
    const SurveyState& s = survey_state;
    const SurveyOptional& o = survey_optional;
    json_object_set(obj, "arc", json_int(s.arc));
    json_object_set(obj, "survey_n", json_int(s.survey_n));
    json_object_set(obj, "sv_ret", json_int(s.sv_ret));
    json_object_set(obj, "sv_opt", json_int(o.sv_opt));
    json_object_set(obj, "sv_ret_m", json_int(s.sv_ret_m));
    Val steps = json_array();
    for (int i = 0; i < SURVEY_OPTIONAL; ++i) json_array_push(steps, json_int(o.sv_opsteps[i]));
    json_object_set(obj, "sv_opsteps", std::move(steps));
}

// Works in three stages: the returning legend is checked and stored, run_set rebuilds the arc, and
// the saved optional progress goes in last.
void survey_load(const Val& obj) {
    // A returning legend outside the four kinds and their variants is none.
    int ret = json_get_int(obj, "sv_ret", -1), ret_m = json_get_int(obj, "sv_ret_m", 0);
    if (ret < -1 || ret > 3) ret = -1;
    // The variant counts only together with a legend: a saved pair 2 and 5 loads as 2 and 0, and a
    // pair -1 and 2 as -1 and 0.
    if (ret < 0 || ret_m < 0 || ret_m > 3) ret_m = 0;
    survey_state.sv_ret = ret;
    survey_state.sv_ret_m = ret_m;
    // run_set applies the run mode's checks and rebuilds the arc, which clears the optional progress.
    run_set(json_get_int(obj, "arc", 0), json_get_int(obj, "survey_n", 0));
    SurveyOptional& o = survey_optional;
    o.sv_opt = json_get_int(obj, "sv_opt", 0);
    if (!json_object_has(obj, "sv_opsteps")) return;
    const Val& a = json_object_get(obj, "sv_opsteps");
    const int n = json_tag(a) == JSON_ARR ? json_len(a) : 0;
    // Both bounds are needed: a longer saved array is cut at the size of sv_opsteps, and a shorter
    // one leaves the remaining entries as the rebuild left them. A value that is not an array
    // gives n = 0.
    for (int i = 0; i < SURVEY_OPTIONAL && i < n; ++i) o.sv_opsteps[i] = json_as_int(json_at(a, i));
}

// ---- step targets

static void target_at(float x, float z, const char* icon, const char* name, int colour = 3, int min_tier = 2) {
    compass_point_add(x, z, ui_icon_index(icon), colour, min_tier, 2, name);
}

static void target_thing(const Thing* t, const char* icon, const char* name) {
    if (t) target_at(t->x, t->z, icon, name);
}

static void target_trailhead() { target_at(town_point.x, town_point.z, "quest", "trailhead"); }

static void target_boat() {
    if (const Vehicle* b = vehicle_mine(3)) target_at(b->x, b->z, "boat", "the dock");
}

// The range check also guards the index into trail_sign_names. A sign that has no Thing on the map
// adds no point.
void survey_sign_target(int n, int icon) {
    if (n < 0 || n > 3) return;
    const Thing* t = thing_find(6, n);
    if (t) compass_point_add(t->x, t->z, icon, 3, 2, 2, trail_sign_names[n]);
}

// Legend 1 for species 1, legend 0 for species 2, legend 2 for species 3.
static void target_legend(int species) {
    if (survey_tracks_only()) return;
    const int legend = species == 1 ? 1 : species == 2 ? 0 : species == 3 ? 2 : -1;
    if (legend < 0) return;
    const Animal* a = species == 1 ? legend_state.elk : species == 2 ? legend_state.bear : legend_state.fox;
    if (!a || !a->alive) return;
    compass_point_add(a->x, a->z, ui_icon_index("legend"), 12, 4, 2, legend_name(legend));
}

void survey_step_targets(int kind, int sub) {
    switch (kind) {
    case 4: case 5: case 11: case 12: case 14: target_trailhead(); return;
    case 3: {
        bool added = false;
        for (int v = 0; v < 3; ++v) {
            // Bit v of talked stands for vendor v: with talked = 5 (binary 101) vendors 0 and 2
            // are skipped and vendor 1 can still get a point.
            if (story_state.talked >> v & 1) continue;
            const Thing* t = thing_find(11, v);
            if (!t) continue;
            target_at(t->x, t->z, "quest", v < (int)vendor_names.size() ? vendor_names[(size_t)v].c_str() : "");
            added = true;
        }
        // Reached when the three vendors have been talked to or the remaining ones have no Thing,
        // so the step still points somewhere.
        if (!added) target_trailhead();
        return;
    }
    case 1:
        switch (sub) {
        case 2: case 12: target_trailhead(); return;
        case 0: case 10: target_thing(camp_ring.thing, "fire", "camp"); return;
        case 1: target_thing(thing_nearest_of_kind(5), "berry", "berries"); return;
        case 3: case 4: case 11: target_boat(); return;
        case 6: survey_sign_target(1, ui_icon_index("moon")); return;
        case 7: survey_sign_target(3, ui_icon_index("sign")); return;
        default: return;
        }
    case 0: target_thing(thing_nearest_of_kind(4), "wood", "firewood"); return;
    case 9: target_boat(); return;
    case 8:
        // Here sub is a mask of wanted signs. With sub = 13 (binary 1101) and trip_signs = 1, sign
        // 0 is already done and signs 2 and 3 get points.
        for (int b = 0; b < 4; ++b)
            if ((sub >> b & 1) && !(trip_signs >> b & 1)) survey_sign_target(b, ui_icon_index("sign"));
        return;
    case 19: case 20: survey_sign_target(sub, ui_icon_index("sign")); return;
    case 13: target_legend(sub); return;
    default: return;
    }
}

void survey_guide_first_step() {
    const StoryState& s = story_state;
    // A chapter equal to chapter_count lies past the last one, so the slot index below would run
    // beyond the arc's steps.
    if (s.chapter < 0 || s.chapter >= s.chapter_count) return;
    const int i = story_first_open_step();
    if (i < 0) return;
    const int slot = s.chapter * STORY_STEPS + i;
    survey_step_targets(s.kind[slot], s.sub[slot]);
}
