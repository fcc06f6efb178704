#include "game/story/surveys.h"

#include "game/story/story.h"
#include "runtime/json.h"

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
