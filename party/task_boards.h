// The shared task boards: a guest's reports of what it does on shared quests, side jobs and contracts,
// the host's merge of them, the host's paid rewards for every guest and the task section of the world
// state. (The report and the announcement senders are declared in party_play.h.)
#pragma once

// Report kinds of message 26.
enum {
    TASK_QUEST_TAKEN = 1,
    TASK_QUEST_HANDED_IN = 2,
    TASK_QUEST_EVENT = 3,
    TASK_JOB_TAKEN = 4,
    TASK_JOB_CHANGED = 5,
    TASK_JOB_DONE = 6,
    TASK_CONTRACT_EVENT = 7,
    TASK_CONTRACT_DAWN = 8,
    TASK_CONTRACT_HANDED_IN = 9,
};

// A side job's progress merged with another hiker's: jobs 1, 2 and 5 keep bit masks (or), job 9 keeps
// the own value, every other job the larger.
int party_task_merge(int job, int own, int other);
// Host: a guest's task report (kind 26) from a peer slot.
void party_task_on_report(int slot);
// Guest: the host's announced reward (kind 27) from a peer slot.
void party_task_on_announce(int slot);
// (The guest's per-frame party_task_watch is declared with the frame sync.)
// The watch copies as last reported (valid once the watch has taken them).
int party_task_watch_state(int job);
int party_task_watch_progress(int job);
