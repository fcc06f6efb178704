// The per-frame party step that game input runs right after the network pump, and the reset of the
// party copies and pending requests that every change of party uses.
#pragma once

// What a party leaves pending between frames; the idle values are what party_sync_reset sets.
struct PartyRequests {
    int claim_pending;   // claim asked of the host, -1 none
    float claim_asked;   // net clock when it was asked
    int claim_hold;      // the local claim hold, -1 none
    float help_hold;     // help-up hold progress
    int station;         // the station the local hiker works at, -1 none
    int task_copy;       // the task-watch copy taken, 0 none
    int obj_reported;    // the objective-report marker, -1 none
    int obj_summary[2];  // the two party objective summary values, -1 none
};
extern PartyRequests party_requests;

void party_frame_sync(float dt);
void party_sync_reset();
// The host's animal and people sync starts over: every animal and person is sent again as new.
// (The add-wood request to the host is the campfire's own.)
void party_sync_start_over();

// The party-life steps the frame sync runs in order; each decides itself whether it has work here.
// (The host's people, animal and placed-thing syncs are declared with their copies.)
void remote_hikers_update(float dt);
void party_task_watch();
void legend_caught_send();
