#include "game/story/surveys.h"

// No survey runs yet.
int survey_debris_laid = -1;

SurveyPlans survey_plans = {{}, {}, {}, {}, {}, {}, 0};

// The survey events, conditions and legends are not built yet: nothing is planned.
void survey_plan_next(int) {}

void survey_plan_upto(int n) {
    if (n > 399) n = 399;
    for (int i = survey_plans.count + 1; i <= n; ++i) survey_plan_next(i);
}

// The survey chapters, optional chapters and step targets are not built yet: they add nothing.
void survey_optional_reset() {}
void survey_optional_build(int, int) {}
void survey_tier_set(int) {}
void survey1_chapters() {}
int survey_chapters_build(int) { return -1; }
void survey_step_targets(int, int) {}
