#include "game/quests/quests.h"

#include "game/quests/records.h"

SideJobState side_job_state = {};
// The lost hiker walked in the last step; a guest takes it from the host's world state.
int sidejob_figure_walking = 0;
int records_streak = 0;

void morning_summary() {}

void photo_record_check(int species, int score) {
    if (species < 0 || species >= 10) return;
    if (score > records_state.best[species]) records_state.best[species] = score;
}
void fish_record_check(int kind, int length) {
    if (kind < 0 || kind >= 4) return;
    if (length > records_state.fish[kind]) records_state.fish[kind] = length;
}

// No objective panel yet.
void objective_panel_draw() {}

