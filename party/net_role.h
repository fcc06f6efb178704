// Party role as the rest of the program sees it.
#pragma once

// 0 off, 1 hosting, 2 joining, 3 guest, 4 ended with a reason.
extern int net_role;

// Receiving a departing host's valley: the trip file becomes handoff/trip.json.
void hand_over_take_valley();
// Leaving the party: the trip file is the player's own again.
void party_leave();

// 0 solo, 1 host, 2 guest.
extern int party_mode;
