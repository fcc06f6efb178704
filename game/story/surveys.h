// Surveys: what the world set-up resets, and the survey plans the home file reads.
#pragma once
#include <vector>

// The survey whose blocked-route debris has been laid, -1 when none.
extern int survey_debris_laid;

// Survey n's plan at index n - 1: event, year condition, legend kind, extra rule.
struct SurveyPlans {
    std::vector<int> event, cond, legend, extra;
    int count;  // surveys planned so far
};
extern SurveyPlans survey_plans;
// Plans survey n from the plans before it.
void survey_plan_next(int n);
