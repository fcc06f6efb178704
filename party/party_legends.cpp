/*
 * Shares caught legends: the sender announces its own mask and trout flag, receivers merge them,
 * and the host passes a guest's report on. Merging only adds bits, so hearing the same catch twice
 * changes nothing.
 */
#include "party/party_legends.h"

#include <string>

#include "game/life/species.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/party_hooks.h"
#include "party/party_sync.h"
#include "party/players.h"

LegendSent legend_sent = {0, 0};

void legend_caught_send() {
    if (net_role != 1 && net_role != 3) return;
    const int mask = wildlife_masks.legend_shot, trout = trip_fish_legend ? 1 : 0;
    // Compared with what was last sent, so repeated calls stay quiet until the mask or flag
    // changes.
    if (mask == legend_sent.mask && trout == legend_sent.trout) return;
    legend_sent = {mask, trout};
    wildlife_masks.legends_party |= mask;
    if (trout) legend_fish_party = 1;
    msg_begin();
    msg_write_int(net_self_pid);
    msg_write_int(mask);
    msg_write_bool(trout);
    if (party_mode == 1)
        net_broadcast(30, 1, -1);
    else
        net_queue(0, 30, 1);
}

void legend_on_caught(int slot) {
    const int pid = msg_read_int(), mask = msg_read_int(), trout = msg_read_bool();
    if (msg_in.over || slot < 0 || slot >= NET_PEERS) return;
    const bool host = net_role == 1;
    // The host takes a catch only from the hiker it names, so no guest can tell another's.
    if (host && pid != net_peers[slot].pid) return;
    // Worked out before the merge below: with 1 known and 3 received, 3 & ~1 leaves 2, which is
    // news; after the merge it would leave 0.
    const bool news = (mask & ~wildlife_masks.legends_party) != 0 || (trout && !legend_fish_party);
    wildlife_masks.legends_party |= mask;
    if (trout) legend_fish_party = 1;
    if (news && pid != net_self_pid) toast((std::string(hiker_name_by_pid(pid)) + " got one of the valley's legends.").c_str());
    if (!host) return;
    msg_copy_received();
    net_broadcast(30, 1, slot);
}
