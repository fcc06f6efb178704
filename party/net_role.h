// Party role as the rest of the program sees it.
#pragma once
#include <string>
#include <vector>

// 0 off, 1 hosting, 2 joining, 3 guest, 4 ended with a reason.
extern int net_role;

// Receiving a departing host's valley: the trip file becomes handoff/trip.json.
void hand_over_take_valley();
// Leaving the party: the trip file is the player's own again.
void party_leave();

// 0 solo, 1 host, 2 guest.
extern int party_mode;

// Made by the first party hosted on a trip or received from its host; names the guests' own save
// files (trip key "party_key"); "" until then.
extern std::string party_key;
// A guest's own things (the player keys of the trip file) in guest/<party key>.json; a key that is
// empty or holds anything but letters, digits, '-' and '_' writes nothing.
void guest_save_write();

// The player table and the party messages, for the callers that include this header.
#include "party/net.h"
#include "party/players.h"

// Why the party ended, for the party-over screen.
extern std::string party_end_reason;
// Ends the party with a reason: role 4, the peers and the socket closed.
void party_end(const char* reason);
