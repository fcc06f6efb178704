// The side-job and contract sections of the world state for guests, and the small operations of the
// shared side jobs: the seed a job lays out from, laying a party job out again, hiding the opened
// caches, where the lost hiker looks, and the contract reports as the host applies them.
#pragma once

// The party seed for a party job, else the hiker's own.
int side_job_seed(int job);
// For a party job: side_job_setup, and for job 2 its opened caches hidden.
void side_job_party_layout(int job);
// Every active cache crate of job 2 whose bit is set in that job's progress becomes inactive and hidden.
void side_job_caches_hide();
// Where the lost hiker turns: the leader's party row when the leader is another hiker with a party
// slot, else the local hiker.
float lost_hiker_leader_x();
float lost_hiker_leader_z();
// Contract reports 7 (event), 8 (first light holds) and 9 (handed in) on the host.
void contract_report_apply(int report, int index, int target, int amount);
