#include "game/quests/quests.h"

#include "game/quests/records.h"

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

static int standing_clamp(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

void standing_add(int n) {
    rep = standing_clamp(rep + n);
    if (n > 0) party_rep = standing_clamp(party_rep + n);
}

// No quests, side-job Things or yard are built yet.
void quest_progress(int, int, int) {}
// No contracts or photo side jobs are built yet.
void contract_progress(int, int, int) {}
void side_jobs_photo_event(int) {}

void photo_record_check(int species, int score) {
    if (species < 0 || species >= 10) return;
    if (score > records_state.best[species]) records_state.best[species] = score;
}
void fish_record_check(int kind, int length) {
    if (kind < 0 || kind >= 4) return;
    if (length > records_state.fish[kind]) records_state.fish[kind] = length;
}
// The house has no yard yet: the town's cabin and its Thing are all there is.
void house_place(float, float, float) {}
const char* side_job_thing_prompt(const Thing*) { return ""; }
void side_job_thing_use(Thing*) {}
const char* yard_thing_name(const Thing*) { return ""; }
// The house has no yard flames yet.
void yard_flames_tick(float) {}
// With no quests taken the reminder points at the board.
const char* quest_radio_reminder() { return "the notice board at the trailhead has work for a careful camper."; }

// No objective panel or side-job prompt yet.
void objective_panel_draw() {}
int side_jobs_panel_draw(int, int y) { return y; }
const char* side_job_prompt() { return ""; }

