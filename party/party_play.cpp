#include "party/party_play.h"

#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/story/story.h"
#include "party/net_role.h"
#include "party/players.h"

PartyFlags party_flags = {0, 0.0f, 0};
HostSettings host_settings = {1, 1};


void downed_start(const char*) {
    party_flags.downed = 1;
    party_flags.down_left = 90.0f;
}

static bool party_live() { return net_role == 1 || net_role == 3; }

int downed_nearest() {
    if (!party_live() || party_flags.downed) return 0;
    int pid = 0;
    float best = 9.0f;
    for (size_t i = 1; i < ply_table.size() && i < PLY_SLOTS; ++i) {
        const Player* p = ply_table[i];
        if (!p || !p->on || !p->down) continue;
        const float dx = p->x - hiker_state.x, dz = p->z - hiker_state.z, d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            pid = p->pid;
        }
    }
    return pid;
}

int party_hiker_at_hand() {
    if (!party_live()) return -1;
    int pid = -1;
    float best = 3.0f;
    for (size_t i = 1; i < ply_table.size() && i < PLY_SLOTS; ++i) {
        const Player* p = ply_table[i];
        if (!p || !p->on) continue;
        const float d = ply_dist((int)i, hiker_state.x, hiker_state.z);
        if (d < best) {
            best = d;
            pid = p->pid;
        }
    }
    return pid;
}

// The shared night is not built yet: the vote never passes.
void party_sleep_check() {}

const char* party_sleep_text() {
    int awake = party_flags.turned_in ? 0 : 1;
    for (size_t i = 1; i < ply_table.size() && i < 12; ++i)
        if (ply_table[i]->on && !ply_table[i]->sleeping) ++awake;
    if (awake == 0) return "Everyone is in. The night goes by.";
    if (awake == 1) return "Turned in. Waiting for one more.";
    static std::string line;
    line = "Turned in. Waiting for " + std::to_string(awake) + " more.";
    return line.c_str();
}


// The host's handlers of these two kinds come with the task board; the messages go out already.
void party_task_report(int type, int a, int b, int c) {
    msg_begin();
    msg_write_int(type);
    msg_write_int(a);
    msg_write_int(b);
    msg_write_int(c);
    net_queue(0, 26, 1);
}

void party_task_announce(int money, int points, const std::string& text) {
    if (party_mode != 1 || net_role != 1) return;
    msg_begin();
    msg_write_int(money);
    msg_write_int(points);
    msg_write_string(text);
    net_broadcast(27, 1, -1);
}

// The party's step orders are not built yet: the solo answers.
int party_obj_step_done(int i) { return story_step_met(story_state.chapter, i); }
int party_obj_step_value(int) { return -1; }
std::string party_obj_step_text(int) { return ""; }
void party_obj_report() {}
// Gifts are not sent yet.
void gift_give(int, int) {}
// No remote hikers carry torches yet.
bool remote_torch_light() { return false; }

// No party HUD is drawn yet.
void party_tags_draw() {}
void vote_hud() {}
void party_hud_roster(int) {}
void downed_hud() {}
void party_sleep_hud() {}
void chat_entry_draw(int) {}
std::string downed_help_prompt() { return ""; }
// Nobody is waited on until the party's objective reports name their hikers.
std::string party_obj_waiting_names(int) { return ""; }
