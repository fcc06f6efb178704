/*
 * Takes a party along to the next trip: the host queues the new survey's heading to each connected
 * guest and sets the old connections to close, and a guest that gets it saves, banks its run and
 * joins the same host afresh.
 */
#include "party/new_trip.h"

#include <string>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "party/guest_save.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_sync.h"

void party_new_trip_send() {
    if (party_mode != 1 || (net_role != 1 && net_role != 3)) return;
    net_log("a new trip: the party follows");
    msg_begin();
    msg_write_string(survey_heading(survey_state.survey_n));
    for (int slot = 1; slot < NET_PEERS; ++slot) {
        NetPeer& p = net_peers[slot];
        if (!p.on) continue;
        net_queue(slot, 42, 1);
        // Set after net_queue, so that next_id - 1 names the message just queued and the peer
        // outlives it.
        p.close_id = p.next_id - 1;
        p.close_t = net_clock + 4.0f;
    }
    party_sync_start_over();
}

void party_on_new_trip() {
    const std::string heading = msg_read_text(MSG_STRING_MAX);
    if (msg_in.over) return;
    net_log("the host set out on a new trip: joining again");
    guest_save_or_toast();
    home_bank_run(survey_active() ? survey_run_key(survey_state.survey_n) : std::string("ledger"));
    party_follow_host(host_addr.ip, host_addr.port);
    toast(("The party is setting out: " + heading + ". Following the host.").c_str());
}
