#include "party/party_hooks.h"

#include "game/trip/toast.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/players.h"

VoteState vote_state = {0, 0, std::string(), 0.0f, 0, 0, -1, 0, {0}, 0, -1, 0};
std::string chat_last_line;

void chat_send(const std::string& text) {
    if (net_role != 1 && net_role != 3) return;
    msg_begin();
    msg_write_int(net_self_pid);
    msg_write_string(text);
    net_broadcast(8, 1, -1);
}

void chat_on_line(int pid, const std::string& text) {
    if (nettest_chat_hook(pid, text)) return;
    chat_last_line = std::string(hiker_name_by_pid(pid)) + ": " + text;
    toast(chat_last_line.c_str());
}

int vote_open(int kind, int value, const std::string& question) {
    if (net_role != 1) return 0;
    VoteState& v = vote_state;
    if (v.left > 0.0f) {
        toast("A vote is already open.");
        return 0;
    }
    v.id += 1;
    v.kind = kind;
    v.value = value;
    v.question = question;
    v.left = 30.0f;
    v.yes = 1;
    v.no = 0;
    v.answer = 1;
    v.answered_n = 0;
    v.answered_vote = v.id;
    msg_begin();
    msg_write_int(v.id);
    msg_write_int(kind);
    msg_write_string(question);
    net_broadcast(14, 1, -1);
    return 1;
}

// Nothing is decided until the party's votes are built.
void vote_tally() {}
void vote_decide() { vote_state.left = 0.0f; }
void party_night_passes() {}
void party_play_on_message(int, int) {}

// The sections carry no words yet; each reads back whole.
void party_obj_state_write() {}
int party_obj_state_read(int) { return 1; }
void party_task_state_write() {}
int party_task_state_read(int) { return 1; }
void sidejob_state_write() {}
int sidejob_state_read(int) { return 1; }
void sidejob_slots_write() {}
int sidejob_slots_read(int) { return 1; }
