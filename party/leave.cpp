// Leaving a party by choice, removal by the host, closing this machine's side and the end of a party.
#include <string>

#include "game/camp/pitches.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/trip/toast.h"
#include "party/matchmaker.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "platform/input.h"
#include "platform/udp.h"
#include "runtime/userdir.h"
#include "ui/ui_frame.h"

int net_role = 0;
int party_mode = 0;
std::string party_key;
std::string party_end_reason;
int party_own_unsaved = 0;

static const char* const MSG_OWN_NOT_SAVED = "Your own things could not be saved.";

// How many times a last notice goes out before its peer is closed.
static const int LEAVE_SENDS = 4;

// Kind 5: a player id and a reason of at most 200 bytes.
static void leave_write(int pid, const std::string& reason) {
    msg_begin();
    msg_write_int(pid);
    msg_write_string(reason);
}

void party_quit(const std::string& reason) {
    if (net_role == 1 || net_role == 2 || net_role == 3) {
        party_own_unsaved = net_role == 3 && !guest_save_write();
        leave_write(net_self_pid, reason);
        for (int i = 0; i < NET_PEERS; ++i)
            if (net_peers[i].on) net_queue(i, 5, 1);
        // The socket closes next and nothing is awaited, so the notice goes several times: a lossy link
        // loses all of them rarely, and the receiver takes its id once.
        for (int i = 0; i < NET_PEERS; ++i) net_send_last(i, LEAVE_SENDS);
    }
    party_leave();
}

void party_kick(int pid) {
    if (net_role != 1) return;
    const int slot = net_peer_by_pid(pid);
    if (slot < 0) return;
    msg_begin();
    net_queue(slot, 11, 1);
    net_send_last(slot, LEAVE_SENDS);
    const std::string name = hiker_name_by_pid(pid);
    const int s = ply_find(pid);
    if (s > 0) ply_remove(s);
    net_peer_close(slot);
    leave_write(pid, "");
    for (int i = 0; i < NET_PEERS; ++i)
        if (net_peers[i].on) net_queue(i, 5, 1);
    toast((name + " was removed from the party.").c_str());
    party_sleep_check();
}

void party_leave() {
    trip_path_override.clear();
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    if (net_socket) {
        udp_close(net_socket);
        net_socket = 0;
    }
    ply_clear();
    net_role = 0;
    party_mode = 0;
    net_self_pid = 0;
    party_life_reset();  // turned in, down, the open vote and the chat entry
    matchmaker_close();
    party_sync_reset();
    camp_pitch_assign(0, 0);
}

void party_end(const std::string& reason) {
    // The text may be the end reason itself or a received message's; it is kept as a copy.
    const std::string text = reason;
    party_own_unsaved = net_role == 3 && !guest_save_write();
    party_leave();
    net_log("lost: " + text);
    party_over_show(text);
}

void party_over_show(const std::string& reason) {
    net_role = 4;
    party_end_reason = party_own_unsaved ? reason + " " + MSG_OWN_NOT_SAVED : reason;
    screen_id = 16;
    ui_screen_reset(16);
    hiker_state.control = 0;
    input_cursor_mode_set(0);
}
