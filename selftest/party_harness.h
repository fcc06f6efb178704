// Party code inside one process: a stance written by hand into the party module's state, faked
// players in the roster (ply_add, ply_set_*), and a message looped from the writer to the reader.
// No socket is opened and the network pump never runs; with every peer row off whatever the game
// sends meanwhile is queued nowhere.
#pragma once

enum SelftestStance {
    SELFTEST_SOLO = 0,   // party_mode 0, the roster down to the local hiker; net_role untouched
    SELFTEST_HOST = 1,   // net_role 1, party_mode 1, net_self_pid 1, peer rows made and all off
    SELFTEST_GUEST = 2,  // net_role 3, party_mode 2, net_self_pid 2, peer rows made and all off
};

// The party module's part of a stance, on the world as it stands.
void selftest_party_take(SelftestStance stance);
// Solo with a roster: the stance alone (no new trip).
void selftest_party_solo();
// A fresh trip on "tavrin", the play screen, then the host or the guest stance. No host is faked
// for a guest.
void selftest_party_host();
void selftest_party_guest();
// The writer's bytes 0..position into the reader (at most 1200: the handler then sees the cut
// payload), its length that many, read position 0, overflow 0. The caller then calls the handler
// of the message's kind directly.
void selftest_net_loopback();
// Messages waiting in every peer row's outbox: 0 while a faked stance sends nowhere.
int selftest_party_queued();
