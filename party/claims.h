// Claims on contested things: one id per contested Thing on every machine of a party, who holds each
// one, whether it can still be taken, and the messages by which the host decides who gets it.
//
// Claim ids: 0..999999 an index of the claim list; 1000000 + tree number the deadwood of a tree (the
// tree proxy stands for it); 2000032 + crate number a cache crate; 2000064 the lost hiker; -1 none.
#pragma once
#include <vector>

struct Thing;

constexpr int CLAIM_TREE_BASE = 1000000;
constexpr int CLAIM_SIDE_BASE = 2000000;
constexpr int CLAIM_CRATE_BASE = 2000032;
constexpr int CLAIM_LOST_HIKER = 2000064;
// A list hold older than this many seconds of net time reads as nobody.
constexpr float CLAIM_HOLD_LAPSE = 8.0f;
// A guest's unanswered request is forgotten after this many seconds of net time.
constexpr float CLAIM_PENDING_LAPSE = 3.0f;

// The machine's side of the protocol.
struct ClaimState {
    int pending;       // guest: the id asked of the host, -1 none
    float pending_at;  // net clock when it was asked
    int own_pending;   // host: the id its own use is about to take, -1 none
    int local_hold;    // the id of the local hiker's running hold, -1 none
    int granted_use;   // set while a granted answer runs the use
    int tree;          // the one tree hold: tree number, -1 none
    int tree_pid;      // and its holder, 0 none
};
extern ClaimState claim_state;

// The table. Every operation that needs the list builds it first when there is none.
int claim_count();
bool claim_contested(const Thing* t);
bool claim_is_side_job(int cid);
int claim_id_of(const Thing* t);
Thing* claim_thing(int cid);
bool claim_available(int cid);
void claim_set_holder(int cid, int pid);
// An int, or for a tree the float bits of its return hour.
int claim_value(int cid);
int claim_grant_value(int cid, int requester);
void claim_mark_taken(int cid, int value);
const char* pid_name(int pid);
// Drops the list (rebuilt on next use) and every pending request and hold.
void claims_reset();

// The handlers of the claim kinds; slot is the sender's peer slot.
void claim_on_request(int slot);
void claim_on_answer();
void claim_on_holder(int slot);
void claim_on_taken();
void claim_on_moved();

// Routes a received message of the claim, station, crate and fire kinds to its handler by role;
// false for any other kind.
bool claims_on_message(int slot, int kind, bool host);
