// Surveys: what the world set-up resets, the survey plans, and the survey arc's builders.
#pragma once
#include <vector>

// The survey whose blocked-route debris has been laid, -1 when none.
extern int survey_debris_laid;

// Survey n's plan at index n - 1: event, year condition, legend kind, extra chapter, extra rule and
// legend variant.
struct SurveyPlans {
    std::vector<int> event, cond, legend, extra, rule, variant;
    int count;  // surveys planned so far
};
extern SurveyPlans survey_plans;
// Plans survey n from the plans before it.
void survey_plan_next(int n);
// Plans every survey up to n that is not planned yet.
void survey_plan_upto(int n);

// The optional chapters of the running survey: emptied, then built for survey n with the returning
// legend.
void survey_optional_reset();
void survey_optional_build(int n, int returning);
// Resets the chapter builder for a tier.
void survey_tier_set(int tier);
// The fixed arc of survey 1.
void survey1_chapters();
// Adds survey n's chapters; the index of the last chapter during which its event is in force.
int survey_chapters_build(int n);
// Tests and pays the running survey's optional chapters.
void survey_optional_progress(float dt);
// The running survey is done: its grade, trophy and summary.
void survey_complete();
struct Val;
// The survey keys of the trip file; a load rebuilds the arc.
void survey_save(Val& obj);
void survey_load(const Val& obj);
// The compass targets of one survey step.
void survey_step_targets(int kind, int sub);
