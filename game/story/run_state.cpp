// The run state: which arc runs, and the rebuild of its chapters.
#include "game/story/story.h"
#include "game/story/surveys.h"

// Holds which arc runs and rebuilds its chapters from that choice. run_set stores the arc and
// survey number, then run_start empties the arc, resets the plan values and either defines the
// main story or fills survey_state from the plan and builds that survey.
SurveyState survey_state;

bool survey_active() { return survey_state.arc == 1; }

bool survey_number_valid(int n) { return n > 0 && n < 400; }

void run_set(int arc, int n) {
    SurveyState& s = survey_state;
    s.arc = arc;
    s.survey_n = n;
    // run_set(1, 400) lands here and becomes the main story; run_start does not reset sv_ret, so
    // it is cleared here.
    if (arc == 0 || (arc == 1 && !survey_number_valid(n))) {
        s.arc = 0;
        s.survey_n = 0;
        s.sv_ret = -1;
        s.sv_ret_m = 0;
    }
    run_start();
}

void run_start() {
    SurveyState& s = survey_state;
    // The arc must be emptied first, because the builders append to it.
    story_arc_new();
    survey_optional_reset();
    s.event_until = 99;
    s.event = s.condition = s.legend = s.extra = -1;
    s.rule = -1;
    s.variant = 0;
    s.token_item = -1;
    s.gear_line = -1;
    if (s.arc != 1) {
        main_story_define();
        return;
    }
    const int n = s.survey_n;
    const SurveyPlan p = survey_plan_of(n);
    s.token_item = survey_token_item(n);
    s.gear_line = survey_gear_line(n);
    s.rule = p.rule;
    s.variant = p.variant;
    s.event = p.event;
    s.condition = p.cond;
    s.legend = p.legend;
    s.extra = p.extra;
    s.tier = survey_tier(n);
    survey_tier_set(s.tier);
    if (n == 1) {
        survey1_chapters();
        s.event_until = 3;
    } else {
        s.event_until = survey_chapters_build(n);
    }
    survey_optional_build(n, s.sv_ret);
}
