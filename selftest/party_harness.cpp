/*
 * Puts the party module into a solo, host or guest state by writing its globals, and carries a
 * written message back to the reader. The host and guest helpers make a fresh trip and enter the
 * play screen first, so the stance is written last, over whatever those steps leave.
 */
#include "selftest/party_harness.h"

#include "game/trip/trip_start.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/players.h"
#include "selftest/selftest.h"

void selftest_party_take(SelftestStance stance) {
    switch (stance) {
        case SELFTEST_SOLO:
            party_mode = 0;
            ply_init();
            ply_clear();
            return;
        case SELFTEST_HOST:
        case SELFTEST_GUEST:
            net_init();
            // Rows still on after net_init are closed before net_role takes its new value.
            for (int i = 0; i < NET_PEERS; ++i)
                if (net_peers[i].on) net_peer_close(i);
            ply_init();
            net_role = stance == SELFTEST_HOST ? 1 : 3;
            party_mode = stance == SELFTEST_HOST ? 1 : 2;
            net_self_pid = stance == SELFTEST_HOST ? 1 : 2;
            return;
    }
}

void selftest_party_solo() { selftest_party_take(SELFTEST_SOLO); }

void selftest_party_host() {
    selftest_fresh_trip("tavrin");
    play_screen_enter();
    selftest_party_take(SELFTEST_HOST);
}

void selftest_party_guest() {
    selftest_fresh_trip("tavrin");
    play_screen_enter();
    selftest_party_take(SELFTEST_GUEST);
}

void selftest_net_loopback() {
    int n = msg_out.pos;
    // Clamps to 0..MSG_CAP: a position of MSG_CAP + 100 loads MSG_CAP bytes.
    if (n > MSG_CAP) n = MSG_CAP;
    if (n < 0) n = 0;
    msg_in_load(msg_out.buf, n);
}

int selftest_party_queued() {
    int n = 0;
    for (const NetPeer& p : net_peers) n += (int)p.queue.size();
    return n;
}
