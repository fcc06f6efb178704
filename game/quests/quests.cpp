#include "game/quests/quests.h"

SideJobState side_job_state = {};
int sidejob_figure_walking = 0;
int rep = 0, party_rep = 0;
int records_streak = 0;
int indoors = 0;

// No quests, side jobs, contracts, records or house are built yet.
void side_jobs_tick(int, float) {}
void sidejob_figure_pose(int, float) {}
void side_job_progress(int) {}
void side_jobs_recheck() {}
void quests_recheck() {}
void contracts_tick() {}
void contracts_refresh() {}
void morning_summary() {}
float porch_torch_distance() { return 1000.0f; }
