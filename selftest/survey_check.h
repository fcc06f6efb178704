// The survey play-through check: one survey (or the main story) on a fresh trip, its arc walked for
// steps met at once, falling needs, empty chapters, bad text, the chapter count, the report step and
// the optional chapters. Its lines begin "selftest32:" whichever test calls it.
#pragma once
#include <string>

// survey 1..399 plays that survey, below 1 the main story, 400 or more the main story after planning
// 1..399; expected is the base chapter count of the survey's tier. 1 when every check held.
int selftest_survey_check(int survey, int expected);
// What a walk of the running arc found.
struct SurveyWalk {
    int met, falling, empty, bad;  // steps met at once, asking no more than before; empty chapters; bad texts
    int report_last;               // the last chapter opens with the report to Ada
};
// Walks story_state and survey_optional as they stand, printing a line per offending step of survey n.
SurveyWalk selftest_survey_walk(int n);
// A byte below 32 or above 126 somewhere in the text.
bool selftest_text_bad(const std::string& text);
