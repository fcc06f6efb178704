#include "game/quests/quests.h"

#include "game/quests/records.h"

SideJobState side_job_state = {};
// The lost hiker walked in the last step; a guest takes it from the host's world state.
int sidejob_figure_walking = 0;
int records_streak = 0;
int indoors = 0;

// No records or house are built yet.
void morning_summary() {}
float porch_torch_distance() { return 1000.0f; }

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
// No yard is built yet.
const char* yard_thing_name(const Thing*) { return ""; }
// The house has no yard flames yet.
void yard_flames_tick(float) {}

// No objective panel yet.
void objective_panel_draw() {}

