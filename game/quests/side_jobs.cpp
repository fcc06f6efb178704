#include "game/quests/side_jobs.h"

// No side job is built yet.
Actor* lost_hiker_actor = nullptr;

bool side_job_use() { return false; }
