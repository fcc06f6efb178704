/*
 * Moves a running valley from its host to one guest. The host saves the trip, queues the file to
 * the heir in numbered chunks, then tells each open guest peer who the heir is and where, and
 * leaves once those peers have closed. The heir joins its chunks when that notice names it, loads
 * them from a copy and turns from guest into host, while the other guests save their own things
 * and dial it. The notice must follow the chunks, since the heir opens what it holds at that
 * moment.
 */
#include "party/hand_over.h"

#include <string>

#include "game/camp/pitches.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "party/fingerprint.h"
#include "party/guest_save.h"
#include "party/handshake.h"
#include "party/join_codes.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "party/relay.h"
#include "party/stun.h"
#include "platform/input.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "ui/screens.h"

int hand_over_pending = 0;
std::vector<std::string> hand_over_chunks;
int hand_over_count = 0;
int hand_over_unsaved = 0;

std::string hand_over_path() { return user_data_dir() + "/handoff/trip.json"; }

void net_peer_drop(int i) {
    if (i < 0 || i >= NET_PEERS) return;
    const int s = ply_find(net_peers[i].pid);
    if (s >= 0) ply_remove(s);
    net_peer_close(i);
}

int hand_over_send_chunks(int slot, const std::string& text) {
    const int len = (int)text.size();
    // Rounds up: 2000 bytes go as 3 chunks of 900, 900 and 200, and an empty text sends none.
    const int n = (len + HAND_OVER_CHUNK - 1) / HAND_OVER_CHUNK;
    for (int i = 0; i < n; ++i) {
        const int at = i * HAND_OVER_CHUNK;
        const int l = len - at < HAND_OVER_CHUNK ? len - at : HAND_OVER_CHUNK;
        msg_begin();
        msg_write_int(i);
        msg_write_int(n);
        msg_write_blob(text.data() + at, l);
        net_queue(slot, 43, 1);
    }
    return n;
}

int party_hand_over(int pid) {
    hand_over_unsaved = 0;
    if (party_mode != 1 || (net_role != 1 && net_role != 3)) return 0;
    const int heir = net_peer_by_pid(pid);
    if (heir < 0) return 0;
    // Through the relay the heir's address is the relay's: no follower could dial it.
    if (relay_peer(heir)) return 0;
    // What goes to the heir is the trip as it stands now, or nothing.
    hand_over_unsaved = !trip_save();
    if (hand_over_unsaved) return 0;
    std::string text;
    if (!file_read_all(trip_path(), &text)) return 0;
    const int n = hand_over_send_chunks(heir, text);
    const NetPeer& hp = net_peers[heir];
    const uint32_t ip = hp.ip;
    const int port = hp.port;
    // Slot 0 is a guest's link to its host, so the guests start at 1. The heir gets the notice as
    // well: it is the sign to open the chunks.
    for (int i = 1; i < NET_PEERS; ++i) {
        NetPeer& p = net_peers[i];
        if (!p.on) continue;
        msg_begin();
        msg_write_int(pid);
        msg_write_int((int)ip);
        msg_write_int(port);
        msg_write_int(party_limit);
        net_queue(i, 44, 1);
        // Taken after net_queue, so close_id names the notice itself, the last thing this peer has
        // to receive; close_t sets a limit 20 ahead on net_clock.
        p.close_id = p.next_id - 1;
        p.close_t = net_clock + 20.0f;
    }
    hand_over_pending = 1;
    net_log("handing the valley to pid " + std::to_string(pid) + " in " + std::to_string(n) + " parts");
    toast(("Handing the valley to " + std::string(hiker_name_by_pid(pid)) + "...").c_str());
    return 1;
}

void party_hand_over_done() {
    // Has to be called again until the last guest peer is gone; the calls before that change
    // nothing.
    if (!hand_over_pending) return;
    for (int i = 1; i < NET_PEERS; ++i)
        if (net_peers[i].on) return;
    hand_over_pending = 0;
    party_leave();
    party_end_reason = "You handed the valley over. Your own trip is as you left it.";
    // The click, the saved trip's card refreshed, the title and the cursor.
    title_return();
}

void hand_over_on_chunk() {
    const int index = msg_read_int();
    const int count = msg_read_int();
    std::string bytes = msg_read_blob(HAND_OVER_CHUNK);
    if (msg_in.over || count <= 0 || count > HAND_OVER_CHUNKS_MAX || index < 0 || index >= count) return;
    // A new count starts an empty list. Under the same count a chunk goes to its index, so order
    // does not matter and a repeat overwrites itself.
    if (hand_over_count != count || (int)hand_over_chunks.size() != count) {
        hand_over_chunks.assign((size_t)count, std::string());
        hand_over_count = count;
    }
    hand_over_chunks[(size_t)index] = std::move(bytes);
}

void party_on_host_gone() {
    const int heir = msg_read_int();
    const uint32_t ip = (uint32_t)msg_read_int();
    const int port = msg_read_int();
    int limit = msg_read_int();
    if (msg_in.over) return;
    limit = limit < 2 ? 2 : (limit > 12 ? 12 : limit);
    if (heir == net_self_pid) {
        hand_over_take_valley(limit);
        return;
    }
    // An address nobody can dial: the old host's time-out ends this party as any lost host does.
    if (ip == 0 || port < 1 || port > 65535) return;
    // Goes before party_follow_host, which sets net_role to 2 and party_mode to 0:
    // guest_save_write refuses in that state.
    guest_save_or_toast();
    net_log("the valley goes to pid " + std::to_string(heir) + ": joining " + addr_text(ip, port));
    party_follow_host(ip, port);
    toast("The host has gone; the valley has a new host. Joining them.");
}

void hand_over_take_valley(int limit) {
    std::string text;
    for (const std::string& c : hand_over_chunks) text += c;
    hand_over_chunks.clear();
    hand_over_count = 0;
    // A chunk that never came, or bytes changed on the way, leave a text that would load in part.
    if (text.empty() || !json_text_whole(text)) {
        party_end("The valley did not arrive.");
        return;
    }
    // Written while net_role is still 3, and before trip_load brings in the trip's own player.
    const bool own_saved = guest_save_write();
    const std::string old_host = host_name;
    mkdir_p(user_data_dir() + "/handoff");
    // The backup of an earlier hand-over is no copy of this valley.
    file_delete(hand_over_path() + ".bak");
    if (!file_write_atomic(hand_over_path(), text)) {
        party_end("The valley could not be opened here.");
        return;
    }
    // Makes trip_load open the heir's copy instead of its own trip; a failed load and party_leave
    // clear it again.
    trip_path_override = hand_over_path();
    // The socket stays open while the old link closes: the other guests were told the address the
    // old host knew it by.
    net_flush_peer(0);
    net_peer_close(0);
    party_sync_reset();
    ply_clear();
    party_mode = 0;
    net_role = 0;
    if (!trip_load()) {
        trip_path_override.clear();
        party_end("The valley could not be opened here.");
        return;
    }
    // Lays the heir's own things over the player the trip file brought.
    guest_save_read();
    look_apply();
    net_role = 1;
    party_mode = 1;
    // net_guest_on_welcome takes only id 1 as the host and ids from 2 as guests, so the numbering
    // starts over.
    net_self_pid = 1;
    next_guest_pid = 2;
    net_session = rng_range2(1, 2000000000);
    party_limit = limit < 2 ? 2 : (limit > 12 ? 12 : limit);
    party_open = 1;
    hello_fingerprint = world_fingerprint();
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    camp_pitch_assign(0, 0);
    stun_start();
    play_screen_enter();
    net_log("the valley is ours now");
    toast((old_host + " handed you the valley. You are the host now.").c_str());
    if (!own_saved) toast(trip_save_failed_text());
}
