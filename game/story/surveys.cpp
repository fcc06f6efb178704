#include "game/story/surveys.h"

// No survey runs yet.
int survey_debris_laid = -1;

SurveyPlans survey_plans = {{}, {}, {}, {}, 0};

// The survey events, conditions and legends are not built yet: nothing is planned.
void survey_plan_next(int) {}
