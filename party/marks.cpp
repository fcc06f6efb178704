/*
 * Keeps the party's timed compass marks and queues this player's marks and looks to the open
 * peers. An own mark is put into the table here first, then sent; mark_tick runs its time down.
 */
#include "party/marks.h"

#include <string>

#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/players.h"

PartyMark mark_table[MARK_SLOTS] = {};

void mark_on_spot(int pid, float x, float z) {
    int pick = 0;
    float best = 99999.0f;
    // Picks the least time left: a run-out slot at 0 or below comes before a live one, and with
    // all in use the mark nearest its end gives way.
    for (int i = 0; i < MARK_SLOTS; ++i)
        if (mark_table[i].t < best) {
            best = mark_table[i].t;
            pick = i;
        }
    mark_table[pick] = PartyMark{x, z, 60.0f, pid};
    if (pid == net_self_pid) return;
    toast((std::string(hiker_name_by_pid(pid)) + " marked a spot. It is on your compass.").c_str());
    sound_click();
}

void mark_tick(float dt) {
    // A slot at or below 0 is free, so its time stops falling there.
    for (PartyMark& m : mark_table)
        if (m.t > 0.0f) m.t -= dt;
}

void mark_send() {
    if (net_role != 1 && net_role != 3) return;
    const float x = hiker_state.x, z = hiker_state.z;
    mark_on_spot(net_self_pid, x, z);
    msg_begin();
    msg_write_int(net_self_pid);
    msg_write_real(x);
    msg_write_real(z);
    for (int i = 0; i < NET_PEERS; ++i)
        if (net_peers[i].on) net_queue(i, 9, 1);
    toast("You marked this spot for the party.");
}

std::string mark_label(int pid) {
    if (pid == net_self_pid) return "your mark";
    return std::string(hiker_name_by_pid(pid)) + "'s mark";
}

void net_send_look() {
    if (net_role != 1 && net_role != 3) return;
    msg_begin();
    msg_write_int(net_self_pid);
    net_write_look();
    for (int i = 0; i < NET_PEERS; ++i)
        if (net_peers[i].on) net_queue(i, 10, 1);
}
