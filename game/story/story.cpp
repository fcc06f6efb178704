#include "game/story/story.h"

DailyTaskFlags daily_task_flags = {{-1, -1, -1}, 0, 0};
SurveyState survey_state = {0, 0, 0, -1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
SurveyEvent survey_event = {-1, 0, 1.0f, 1.0f};
int story_flags = 0;
int berries_picked = 0;
int farthest_night = 0;
int daily_photo_mask = 0;
int night_sky_shot = 0;
int story_want_sub = -1;

// No chapters or daily tasks are built yet: nothing is open and nothing is wanted.
StoryBanner story_banner = {"", 0.0f};

void chapter_progress(float dt) {
    if (story_banner.left > 0.0f) story_banner.left -= dt;
}
void daily_tasks() {}

StoryState story_state = {0};
std::string story_chapter_heading(int) { return ""; }
std::string story_open_step_label() { return ""; }
std::string story_open_step_where() { return ""; }
void daily_tasks_roll() {}

int story_want_count(int) {
    story_want_sub = -1;
    return 0;
}

bool story_wants_flag(int) { return false; }
bool story_wants_kind(int) { return false; }
bool survey_condition_active() { return true; }

// No survey tokens are built yet.
void survey_token_chance(int, int) {}
// No survey hides animals or gives legends their looks yet.
bool survey_day_hidden(const Animal*) { return false; }
void legend_tint_apply(Animal*, int, int, float) {}

bool survey_tracks_only() { return survey_state.mode == 1 && survey_state.extra == 4; }
