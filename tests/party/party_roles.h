// The two sides of a party as the handler tests set them up in-process: the host (id 1) with guests
// Ana (id 2, peer slot 1) and Ben (id 3, peer slot 2), or guest id 2 whose host "Hosta" (id 1) is
// peer slot 0, with Ben (id 3) another guest.
#pragma once
#include "party/net.h"
#include "party/net_role.h"
#include "party/players.h"

inline void party_roles_member(int slot, int pid, const char* name) {
    net_peer_open(slot, 0x7F000001u, 40000 + slot, pid);
    ply_set_name(ply_add(pid), name, 0);
}

inline void party_roles_host() {
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    party_roles_member(1, 2, "Ana");
    party_roles_member(2, 3, "Ben");
}

inline void party_roles_guest() {
    net_role = 3;
    party_mode = 2;
    net_self_pid = 2;
    net_peer_open(0, 0x7F000001u, 40000, 1);
    ply_set_name(ply_add(1), "Hosta", 0);
    ply_set_name(ply_add(3), "Ben", 0);
}
