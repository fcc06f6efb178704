/*
 * Takes one received message, checks that its sender may be heard, and passes it by kind to the
 * code that handles it. Handshake kinds go first, because they come before a peer has a guest pid;
 * after them the host ignores peers whose pid is below 2. Kinds the switch does not know are
 * offered to the claim, placed-thing, animal and people routers, then to the party game's handler
 * if the role fits. Fields are read from msg_in in the order they were written.
 */
#include "party/dispatch.h"

#include <cmath>
#include <string>

#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/trip/toast.h"
#include "party/animal_copies.h"
#include "party/claims.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/new_trip.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/people_copies.h"
#include "party/placed_things.h"
#include "party/players.h"

// Who handles each of the party game's own kinds: 1 the host, 2 a guest, 3 both.
static int dispatch_handler_side(int kind) {
    // A kind not listed gets 0, which matches no role in net_dispatch, so it is dropped there.
    switch (kind) {
    case 13: case 20: case 21: case 23: case 25: case 27: case 29: case 32: case 33: case 37: case 38:
    case 39: case 40: case 41: case 42: case 43: case 44: case 46: case 49: return 2;
    case 19: case 24: case 26: case 34: case 45: case 47: case 48: return 1;
    case 17: case 22: case 30: case 31: case 35: case 36: case 50: return 3;
    default: return 0;
    }
}

// Relays the received message unchanged to every peer but the sender.
static void dispatch_relay(int slot, int kind) {
    msg_copy_received();
    net_broadcast(kind, 1, slot);
}

// A guest applies what its host sends. The host also forwards a guest's state to the other guests,
// thinned by distance: every second message goes to all of them, the ones between only to those
// whose hiker is less than 150 away. With two hikers 200 apart, body_n 7 is held back and 8 is
// sent.
static void dispatch_hiker_state(int slot, bool host) {
    if (!host) {
        hiker_state_apply(0);
        return;
    }
    NetPeer& from = net_peers[slot];
    const int pid = hiker_state_apply(from.pid);
    // Only a state that was applied under the sender's own pid is forwarded.
    if (pid != from.pid) return;
    msg_copy_received();
    from.body_n++;
    const int a = ply_find(from.pid);
    for (int i = 1; i < NET_PEERS; ++i) {
        if (i == slot || !net_peers[i].on || net_peers[i].pid < 2) continue;
        const int b = ply_find(net_peers[i].pid);
        // Without both hikers in the table there is no distance to measure, so the state is sent.
        bool send = a < 0 || b < 0 || (from.body_n % 2) == 0;
        if (!send) {
            const float dx = ply_x(a) - ply_x(b), dz = ply_z(a) - ply_z(b);
            send = std::sqrt(dx * dx + dz * dz) < 150.0f;
        }
        if (send) net_queue(i, 6, 0);
    }
}

static void dispatch_left(int slot, bool host) {
    const int pid = msg_read_int();
    const std::string text = msg_read_text(MSG_STRING_MAX);
    if (msg_in.over) return;
    if (!host && pid == 1) {
        party_end(text.c_str());
        return;
    }
    // A guest can announce only its own leaving.
    if (host && pid != net_peers[slot].pid) return;
    const int s = ply_find(pid);
    if (s >= 0) {
        // Copied first, as the entry is gone by the time the toast needs the name.
        const std::string name = ply_name(s);
        ply_remove(s);
        toast((name + " left the party.").c_str());
    }
    if (!host) return;
    // Closed before the broadcast, so the news goes only to those who remain; pid is a local and
    // outlives the close.
    net_peer_close(slot);
    msg_begin();
    msg_write_int(pid);
    msg_write_string("");
    net_broadcast(5, 1, -1);
    // The one still up may have been the one who left.
    party_sleep_check();
}

void net_dispatch(int slot, int, int kind) {
    if (slot < 0 || slot >= NET_PEERS) return;
    const bool host = net_role == 1;
    // A guest hears only its host, which is peer slot 0.
    if (!host && slot != 0) return;
    if (host && kind == 1) {
        net_host_on_hello(slot);
        return;
    }
    if (net_role == 2 && kind == 2) {
        net_guest_on_welcome();
        return;
    }
    if (net_role == 2 && kind == 3) {
        net_guest_on_refused();
        return;
    }
    if (kind == 18) return;
    if (host && net_peers[slot].pid < 2) return;
    switch (kind) {
    case 7:
        if (!host) world_state_apply();
        return;
    case 6: dispatch_hiker_state(slot, host); return;
    case 4: {
        if (host) return;
        const int pid = msg_read_int();
        const int pitch = msg_read_int();
        // A member id must name another guest or the host, and the pitch one of the ring's.
        if (msg_in.over || pid < 2 || pid == net_self_pid || pitch < -1 || pitch >= CAMP_PITCHES) {
            net_skip_look();
            return;
        }
        const int s = ply_add(pid);
        net_read_look(s);
        if (s < 0) return;
        // A pitch of -1 passes the check above and assigns nothing.
        if (pitch >= 0) camp_pitch_assign(pid, pitch);
        toast((std::string(ply_name(s)) + " joined the party.").c_str());
        return;
    }
    case 5: dispatch_left(slot, host); return;
    case 8: chat_on_message(slot); return;
    case 9:
    case 10: {
        const int pid = msg_read_int();
        // The host takes these only about the sender itself, and relays them only after the checks
        // below, so a bad position goes no further.
        if (host && pid != net_peers[slot].pid) return;
        if (kind == 9) {
            const float x = msg_read_real(), z = msg_read_real();
            if (msg_in.over || !world_xz_ok(x, z)) return;
            mark_on_spot(pid, x, z);
        } else {
            net_read_look(ply_find(pid));
            if (msg_in.over) return;
        }
        if (host) dispatch_relay(slot, kind);
        return;
    }
    case 11:
        if (!host) party_end("The host removed you from the party.");
        return;
    case 42:
        if (!host) party_on_new_trip();
        return;
    case 43:
        if (!host) hand_over_on_chunk();
        return;
    case 44:
        if (!host) party_on_host_gone();
        return;
    case 12:
        if (host) party_on_turned_in(slot);
        return;
    case 13:
        if (!host) party_night_passes();
        return;
    case 14:
        if (!host) vote_on_open();
        return;
    case 15:
        if (host) vote_on_answer(slot);
        return;
    case 16:
        if (!host) vote_on_result();
        return;
    case 17: gift_on_receive(slot); return;
    case 31: downed_on_help(slot); return;
    default: {
        // The first router to return true ends the chain, so the later ones never see that
        // message.
        if (claims_on_message(slot, kind, host) || placed_on_message(slot, kind, host) ||
            animals_on_message(slot, kind, host) || people_on_message(slot, kind, host))
            return;
        const int side = dispatch_handler_side(kind);
        if (side == 3 || (side == 1 && host) || (side == 2 && !host)) party_play_on_message(slot, kind);
        return;
    }
    }
}
