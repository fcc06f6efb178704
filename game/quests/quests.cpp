#include "game/quests/quests.h"

#include "game/quests/records.h"

SideJobState side_job_state = {};
// The lost hiker walked in the last step; a guest takes it from the host's world state.
int sidejob_figure_walking = 0;

