#include "game/quests/quests.h"

#include "game/quests/records.h"

SideJobState side_job_state = {};
int sidejob_figure_walking = 0;
int indoors = 0;

// No side jobs, records or house are built yet.
void side_jobs_tick(int, float) {}
void sidejob_figure_pose(int, float) {}
void side_job_progress(int) {}
void side_jobs_recheck() {}
float porch_torch_distance() { return 1000.0f; }

// No photo side jobs are built yet.
void side_jobs_photo_event(int) {}

// The house has no yard yet: the town's cabin and its Thing are all there is.
void house_place(float, float, float) {}
// No side-job Things or yard are built yet.
const char* side_job_thing_prompt(const Thing*) { return ""; }
void side_job_thing_use(Thing*) {}
const char* yard_thing_name(const Thing*) { return ""; }
// The house has no yard flames yet.
void yard_flames_tick(float) {}

// No side-job prompt yet.
int side_jobs_panel_draw(int, int y) { return y; }
const char* side_job_prompt() { return ""; }

