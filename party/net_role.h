// Party role as the rest of the program sees it.
#pragma once
#include <string>
#include <vector>

// 0 off, 1 hosting, 2 joining, 3 guest, 4 ended with a reason.
extern int net_role;

// 0 solo, 1 host, 2 guest.
extern int party_mode;

// Made by the first party hosted on a trip or received from its host; names the guests' own save
// files (trip key "party_key"); "" until then.
extern std::string party_key;

// The player table and the party messages, for the callers that include this header.
#include "party/net.h"
#include "party/players.h"

// Why the party ended, for the party-over screen; a copy of the text given to party_end.
extern std::string party_end_reason;

// Leaving by choice: the others are told (kind 5 with the reason, a guest writing its own save
// first), then party_leave. Reasons "left", "ended", "quit".
void party_quit(const std::string& reason);
// Host only: removes the player with that id and tells the rest.
void party_kick(int pid);
// Closes the party on this machine only: peers, socket, player table, matchmaker and party copies;
// the trip file is the player's own again. Neither the screen nor the end reason change.
void party_leave();
// Ends the party with a reason: party_leave, role 4 and the party-over screen.
void party_end(const std::string& reason);
// The party-over screen with a reason, and what became of this player's own things.
void party_over_show(const std::string& reason);
// 1 when the guest save on the way out of the last party failed.
extern int party_own_unsaved;

// The guest save, the marks and the hand-over, for the callers that include this header.
#include "party/guest_save.h"
#include "party/hand_over.h"
