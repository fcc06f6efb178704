// Quests, side jobs and records as the trip sees them.
#pragma once

#include "game/quests/contracts.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"

constexpr int SIDE_JOB_SLOTS = 11;

// 3 the night-sky job, 4 has a walking figure, 7 bear country.
struct SideJobState {
    int state[SIDE_JOB_SLOTS];  // 1 taken
    int progress[SIDE_JOB_SLOTS];
    int done;
};
extern SideJobState side_job_state;
// Whether the walking figure of slot 4 walks.
extern int sidejob_figure_walking;


void side_jobs_tick(int slot, float dt);
void sidejob_figure_pose(int walking, float dt);
void side_job_progress(int k);
void side_jobs_recheck();
// A new day: yesterday's distance against the record, the night counted, a new season greeted.
void morning_summary();

struct Thing;
// Prompt and use of side-job Things (kinds 12-15, 25, 26); nothing for other Things.
const char* side_job_thing_prompt(const Thing* t);
void side_job_thing_use(Thing* t);
// The photo event of the side jobs, with the species mask of the frame.
void side_jobs_photo_event(int mask);
// Keeps the best frame per species in the records.
void photo_record_check(int species, int score);
// Keeps the longest fish per kind (0..3) in the records.
void fish_record_check(int kind, int length);

// The objective panel below the compass; the active side job's use prompt ("" when none).
void objective_panel_draw();
// The pad's buttons in play, each acting on its press: use, sit, pack, map, journal, light, reading
// the ground, radio, a photograph and sneaking, several with a toast.
void mode_hints();
// Up to two side jobs taken or ready from y; the y below them.
int side_jobs_panel_draw(int x, int y);
const char* side_job_prompt();
