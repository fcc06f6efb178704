// The story as the trip sees it: chapter progress, the daily tasks, story wants and surveys.
#pragma once
#include <string>

// The day's three tasks and the trailhead flag.
struct DailyTaskFlags {
    int kind[3];  // -1 after a reset
    int done;     // bits
    int visited;  // the trailhead was visited today
};
extern DailyTaskFlags daily_task_flags;

// The running survey, as far as the rates, events and fire rules read it.
struct SurveyState {
    int mode;         // 1 while a survey runs
    int number;
    int extra;        // the plan's extra rule; 3 is the fire ban
    int valley_event; // the valley event the plan names, -1 none
    float ev_hunger, ev_cold, ev_bite, ev_wariness;  // the plan event's multipliers
    float cond_cold, cond_bite, cond_wariness;       // the year condition's multipliers
};
extern SurveyState survey_state;
// The running survey's event and the regrow factors of the event and the year condition.
struct SurveyEvent {
    int event;     // -1 none; 9 is the Beetle Kill
    int in_force;  // the event's last chapter has not passed
    float ev_regrow, cond_regrow;
};
extern SurveyEvent survey_event;
// The farthest distance from the campsite at which the hiker slept, whole metres.
extern int farthest_night;
// The sub-kind of the first open step found by the last story_want_count, -1 none.
extern int story_want_sub;

void chapter_progress(float dt);
void daily_tasks();
void daily_tasks_roll();
// The largest count among the open steps of kind k (0 none).
int story_want_count(int k);
bool story_wants_flag(int s);
bool story_wants_kind(int k);
// The current chapter is within the year condition's chapters.
bool survey_condition_active();

// One-off story flags ("sflags"): bit 0 the fire was lit, 1 something was eaten, 5 a larger animal tagged.
extern int story_flags;
// Huckleberry picks counted for the daily tasks.
extern int berries_picked;
// In a survey, a chance to turn up the survey's token item (0 firewood, 1 tracks, 2 drinking).
void survey_token_chance(int kind, int species);
// The species photographed for the day's tasks, and the night-sky photo flag.
extern int daily_photo_mask;
extern int night_sky_shot;

struct Animal;
// The running survey keeps the animal out of sight.
bool survey_day_hidden(const Animal* a);
// A legend animal's look for its legend and variant over the species tint factor t.
void legend_tint_apply(Animal* a, int legend, int variant, float t);
// The timed line under the compass: its text and the real seconds left.
struct StoryBanner {
    std::string text;
    float left;
};
extern StoryBanner story_banner;
// A survey runs with the extra rule "Tracks Only".
bool survey_tracks_only();

// The running arc's current chapter index.
struct StoryState {
    int chapter;
};
extern StoryState story_state;
// "Chapter N: <title>"; "" outside the arc.
std::string story_chapter_heading(int c);
// The current chapter's first open step: its label (or the arc's end line) and its where-text.
std::string story_open_step_label();
std::string story_open_step_where();
