// The run state: which arc runs, and the rebuild of its chapters.
#include <algorithm>

#include "game/story/story.h"
#include "game/story/surveys.h"

SurveyState survey_state;

bool survey_active() { return survey_state.arc == 1; }

bool survey_number_valid(int n) { return n > 0 && n < 400; }

int survey_tier_of(int n) { return n < 3 ? 1 : n <= 5 ? 2 : 3; }

void run_set(int arc, int n) {
    SurveyState& s = survey_state;
    s.arc = arc;
    s.survey_n = n;
    if (arc == 0 || (arc == 1 && !survey_number_valid(n))) {
        s.arc = 0;
        s.survey_n = 0;
        s.sv_ret = -1;
        s.sv_ret_m = 0;
    }
    run_start();
}

// A plan entry of survey n, the fallback beyond what the planner holds.
static int plan_at(const std::vector<int>& v, int n, int fallback) {
    return n >= 1 && n <= survey_plans.count && n - 1 < (int)v.size() ? v[n - 1] : fallback;
}

void run_start() {
    SurveyState& s = survey_state;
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
    if (n >= 1) {
        s.token_item = 60 + (n - 1) % 3;
        s.gear_line = n % 2 != 0 ? 12 : 13;
        const int p = std::min(n, 399);
        survey_plan_upto(p);
        if (n <= 399) {
            s.rule = plan_at(survey_plans.rule, n, -1);
            s.variant = plan_at(survey_plans.variant, n, 0);
        }
        s.event = plan_at(survey_plans.event, p, -1);
        s.condition = plan_at(survey_plans.cond, p, -1);
        s.legend = plan_at(survey_plans.legend, p, -1);
        s.extra = plan_at(survey_plans.extra, p, -1);
    }
    s.tier = survey_tier_of(n);
    survey_tier_set(s.tier);
    if (n == 1) {
        survey1_chapters();
        s.event_until = 3;
    } else {
        s.event_until = survey_chapters_build(n);
    }
    survey_optional_build(n, s.sv_ret);
}
