// The party's player table.
#pragma once

// Hikers in the party, the local one included; 1 when there is no table.
int ply_count();

// Squared horizontal distance to the nearest hiker of the party, the local one included; its slot is
// kept in ply_near_slot.
float ply_near(float x, float z);
extern int ply_near_slot;
// The display name of a party hiker; "another hiker" when no slot holds the id.
const char* hiker_name_by_pid(int pid);
// The next party id: 1, 2, 3, ...
int net_id_next();
// The peer slot of a player id, -1 when none.
int net_peer_by_pid(int pid);
