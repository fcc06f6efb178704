// What the survey self-tests share: planning, finding a survey by its rule, beginning a survey on a
// fresh trip of the current map, and the chapter count a survey check expects.
#pragma once
#include <deque>
#include <string>

struct Dict;

// The survey tables built, then surveys planned in rising order until min(n, 399) of them have plans.
void selftest_plan_upto(int n);
// The first survey 2..299 whose rule is key (planning up to each in turn); 0 when none is.
int selftest_find_survey(int key);
// Survey n on a new trip of the current map; outside 1..399 the main story. No finished run banked.
void selftest_survey_begin(int n);
// The chapters survey n has besides a rule chapter: 5 below 3, 7 for 3 to 5, 9 from 6.
int selftest_survey_chapters(int n);

// Adds a text to a set once (empty texts never): into the Dict with the value 1 and onto the list;
// the list's new count.
int text_set_add(Dict* seen, std::deque<std::string>* list, const std::string& text);
// Writes every distinct text that surveys 1 to 40 compose, in first-seen order, one a line, to path;
// leaves the main story's chapter list running.
void survey_texts_dump(const std::string& path);
// How many of 60 tries of survey_token_chance(action, species) turned the find up: the pack count of
// item is emptied before the first try and after every try, so a full pack never hides a find.
int selftest_roll_sum(int item, int action, int species);
