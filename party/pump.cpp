/*
 * Runs the party connection once per frame: takes in messages, lets the matchmaker work, queues
 * timed state, then checks and flushes each connected peer. Role 2 is a guest still waiting for an
 * answer and leaves early, role 1 is the host, role 3 a joined guest, and 0 and 4 do nothing.
 * While a loading screen holds up the frames, net_keepalive_all does a reduced pass.
 */
#include "party/pump.h"

#include <string>

#include "game/trip/toast.h"
#include "party/animal_copies.h"
#include "party/handshake.h"
#include "party/matchmaker.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/party_hooks.h"
#include "party/people_copies.h"
#include "party/placed_things.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"

PumpTimers pump_timers = {0.0f, 0.0f, 0.0f};

// Counts a timer down; true once it ran out, when it starts again at its full period.
static bool pump_due(float& timer, float dt, float period) {
    // Restarting at the full period drops the overshoot: with 0.05 left, dt 0.3 and period 0.1 it
    // fires once, not three times.
    timer -= dt;
    if (timer >= 0.0f) return false;
    timer = period;
    return true;
}

static void pump_lost(int slot) {
    const int pid = net_peers[slot].pid;
    // Copied before the drop, so the toast does not depend on what net_peer_drop leaves in the
    // tables.
    const std::string name = hiker_name_by_pid(pid);
    net_peer_drop(slot);
    msg_begin();
    msg_write_int(pid);
    msg_write_string("");
    net_broadcast(5, 1, -1);
    toast((name + " lost the connection.").c_str());
    party_sleep_check();
}

void net_update(float dt) {
    if (net_role == 0 || net_role == 4) return;
    net_clock += dt;
    net_receive_all();
    if (net_role == 0 || net_role == 4) return;
    matchmaker_update(dt);
    if (net_role == 0 || net_role == 4) return;
    if (net_role == 2) {
        if (hello_timer < 0.0f) {
            net_send_hello();
            hello_timer = 0.0f;
        }
        hello_timer += dt;
        if (hello_timer > 10.0f + join_grace)
            party_end("No answer from that address. Check the code, and that the host is hosting.");
        else
            net_flush_peer(0);
        return;
    }
    if (pump_due(pump_timers.state, dt, 0.1f)) {
        msg_begin();
        hiker_state_write();
        for (int i = 0; i < NET_PEERS; ++i) net_queue(i, 6, 0);
    }
    const bool host = net_role == 1;
    if (host && pump_due(pump_timers.world, dt, 0.5f)) {
        msg_begin();
        world_state_write();
        for (int i = 0; i < NET_PEERS; ++i) net_queue(i, 7, 0);
    }
    vote_timer_tick(dt);
    // Asked once, outside the loop: inside it the timer would lose dt for each peer.
    const bool keep = pump_due(pump_timers.keep, dt, 1.0f);
    for (int i = 0; i < NET_PEERS; ++i) {
        NetPeer& p = net_peers[i];
        if (!p.on) continue;
        // Silence, or a reliable stream that stopped moving while other traffic still came: both a lost link.
        if (net_clock - p.heard > NET_LINK_TIMEOUT || net_peer_stalled(i)) {
            if (net_role == 3) {
                party_end("Lost the connection to the host.");
                return;
            }
            if (host) pump_lost(i);
            continue;
        }
        if (keep) {
            msg_begin();
            net_queue(i, 18, 0);
        }
        net_flush_peer(i);
        // A closing peer goes when its close message is acknowledged or when close_t passes,
        // whichever comes first.
        if (p.on && p.close_id > 0 && (p.acked >= p.close_id || net_clock > p.close_t)) net_peer_drop(i);
    }
    mark_tick(dt);
}

void net_keepalive_all() {
    if (net_role != 1 && net_role != 3) return;
    net_receive_all();
    for (int i = 0; i < NET_PEERS; ++i) {
        if (!net_peers[i].on) continue;
        // net_clock does not advance in this pass; restamping heard keeps the loading time from
        // counting as silence later.
        net_peers[i].heard = net_clock;
        msg_begin();
        net_queue(i, 18, 0);
        net_flush_peer(i);
    }
}
