#include "game/quests/side_jobs.h"

// No side job is built yet.
Actor* lost_hiker_actor = nullptr;

bool side_job_use() { return false; }

// No side job can be taken yet, so the journal lists none.
int side_jobs_journal_list(int, int y, int) { return y; }
