#include "game/quests/quests.h"

#include "game/quests/records.h"

SideJobState side_job_state = {};
int sidejob_figure_walking = 0;
int records_streak = 0;

// No side jobs or records are built yet.
void side_jobs_tick(int, float) {}
void sidejob_figure_pose(int, float) {}
void side_job_progress(int) {}
void side_jobs_recheck() {}
void morning_summary() {}

// No photo side jobs are built yet.
void side_jobs_photo_event(int) {}

void photo_record_check(int species, int score) {
    if (species < 0 || species >= 10) return;
    if (score > records_state.best[species]) records_state.best[species] = score;
}
void fish_record_check(int kind, int length) {
    if (kind < 0 || kind >= 4) return;
    if (length > records_state.fish[kind]) records_state.fish[kind] = length;
}
// No side-job Things are built yet.
const char* side_job_thing_prompt(const Thing*) { return ""; }
void side_job_thing_use(Thing*) {}

// No objective panel or side-job prompt yet.
void objective_panel_draw() {}
int side_jobs_panel_draw(int, int y) { return y; }
const char* side_job_prompt() { return ""; }

