// The host setting out on a new trip, the party following.
#pragma once

// On a party host, tells every guest (kind 42, with the survey heading) to follow; each old peer
// closes on its acknowledgement or 4 s later. Nothing solo.
void party_new_trip_send();
// A guest's answer to kind 42: its own things saved, the run banked, and a join of the same host again.
void party_on_new_trip();
