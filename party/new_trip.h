// The host setting out on a new trip.
#pragma once

// On a party host, tells every guest (kind 42, with the survey heading) to follow; nothing solo.
void party_new_trip_send();
