// The valley's people for guests: each slot's occupant when it changes, the positions and
// activities of the people near each guest, and a guest's gliding copies.
#pragma once

// Host: the record (kind 40) of the person at a list index into the writer; every record to one peer.
void person_write(int index);
void people_send_all(int slot);
// Host, every frame of a live party: a record for every slot whose occupant changed.
void people_sync_host();
// Host, on the animal sync tick: the moved flags, and one kind 41 to a peer of the people within
// 700 m that moved (or all of them).
void people_mark_moved();
void people_write_nearby(int slot, float x, float z, bool all);
void person_on_state();
void people_on_nearby();
// After a party: a guest's copies go and its valley tops up at once; every person is sent again.
void people_sync_reset();
// A new trip builds its own people: the copies flag goes and every person is to be sent again.
void people_copies_forget();
bool people_on_message(int slot, int kind, bool host);
