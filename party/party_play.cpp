#include "party/party_play.h"

#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/story/story.h"
#include "party/net_role.h"
#include "party/players.h"

PartyFlags party_flags = {0, 0.0f, 0};
HostSettings host_settings = {1, 1};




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
// No party HUD is drawn yet.
void party_hud_roster(int) {}
// Nobody is waited on until the party's objective reports name their hikers.
std::string party_obj_waiting_names(int) { return ""; }
