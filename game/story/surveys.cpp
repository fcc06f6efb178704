#include "game/story/surveys.h"

#include <algorithm>

#include "game/story/story.h"
#include "runtime/json.h"
#include "ui/ui_frame.h"

// No survey runs yet.
int survey_debris_laid = -1;

// Survey 1's fixed arc, the step targets and the optional chapters' progress are not built yet.
void survey1_chapters() {}
void survey_step_targets(int, int) {}
void survey_optional_progress(float) {}

// Optional chapters are not tested in play yet, so their progress saves as nothing done.
void survey_save(Val& obj) {
    const SurveyState& s = survey_state;
    json_object_set(obj, "arc", json_int(s.arc));
    json_object_set(obj, "survey_n", json_int(s.survey_n));
    json_object_set(obj, "sv_ret", json_int(s.sv_ret));
    json_object_set(obj, "sv_opt", json_int(0));
    json_object_set(obj, "sv_ret_m", json_int(s.sv_ret_m));
    Val steps = json_array();
    for (int i = 0; i < 4; ++i) json_array_push(steps, json_int(0));
    json_object_set(obj, "sv_opsteps", std::move(steps));
}

void survey_load(const Val& obj) {
    survey_state.sv_ret = json_get_int(obj, "sv_ret", -1);
    survey_state.sv_ret_m = json_get_int(obj, "sv_ret_m", 0);
    run_set(json_get_int(obj, "arc", 0), json_get_int(obj, "survey_n", 0));
}
void survey_complete() {}

std::string survey_title(int n) {
    if (n == 1) return "The Raided Camp";
    if (!survey_number_valid(n)) return "";
    const SurveyTables& t = survey_tables;
    const int e = survey_plan_axis(n, 0), c = survey_plan_axis(n, 1);
    if (e < 0 || e >= (int)t.event_titles.size()) return "";
    for (int k = 1; k < n; ++k)
        if (survey_plan_axis(k, 0) == e)
            return c >= 0 && c < (int)t.condition_titles.size() ? t.event_titles[e] + " in " + t.condition_titles[c]
                                                                 : t.event_titles[e];
    return t.event_titles[e];
}

std::string survey_heading(int n) { return "Survey " + std::to_string(n) + ": " + survey_title(n); }

std::string survey_run_key(int n) { return "survey:" + std::to_string(n); }

// The panel's rows come with the optional chapters' play; until then it draws nothing.
int survey_optional_panel(int, int y, int) { return y; }

int survey_optional_panel_h() {
    if (!survey_active()) return 0;
    const int n = std::clamp(survey_optional.optional_count, 0, SURVEY_OPTIONAL);
    return ui_px(80) + n * ui_px(154);
}
