// What the network reaches of party play: the message handlers, the new-guest snapshots, the world
// state's sections, chat and votes. Each does the least its callers rely on until party play builds it.
#pragma once
#include <string>

#include "party/guest_save.h"
#include "party/marks.h"

struct VoteState {
    int id;
    int kind;
    std::string question;
    float left;  // seconds; 0 or less: no vote open
    int yes, no;
    int answer;  // the local answer: -1 none, 0 no, 1 yes
    int result;  // what a guest was told: 1 agreed, 0 not
    int answered[12];   // player ids that have answered answered_vote (host)
    int answered_n;
    int answered_vote;
    int value;  // what the vote would carry out, as a survey number
};
extern VoteState vote_state;

// The last chat line heard, as shown.
extern std::string chat_last_line;
void chat_send(const std::string& text);
void chat_on_line(int pid, const std::string& text);
// Host only: a 30 s vote the host counts as yes, told to the party; 0 with "A vote is already open."
// when one is running, or off the host.
int vote_open(int kind, int value, const std::string& question);
void vote_tally();
void vote_decide();
void party_night_passes();

// Handlers of the party game's own kinds; the slot is the sender.
void party_play_on_message(int slot, int kind);

// New-guest snapshots, queued to the one new peer.
void claim_snapshot_send(int slot);
void signs_send_all(int slot);

// The world state's sections: each writes its words, and reads them back applying only when told.
void party_obj_state_write();
int party_obj_state_read(int apply);
void bench_state_write();
int bench_state_read(int apply);
void party_task_state_write();
int party_task_state_read(int apply);
void sidejob_state_write();
int sidejob_state_read(int apply);
void sidejob_slots_write();
int sidejob_slots_read(int apply);
