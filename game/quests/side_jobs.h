// Side jobs: the lost hiker's actor.
#pragma once

struct Actor;

// Null while no side job has a lost hiker; survives a map switch.
extern Actor* lost_hiker_actor;

// The use key serves a side job; true when it acted.
bool side_job_use();
// The journal's list of the vendors' jobs at (x, y); the y below it.
int side_jobs_journal_list(int x, int y, int width);
