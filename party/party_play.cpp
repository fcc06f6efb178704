#include "party/party_play.h"

#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/story/story.h"
#include "party/net_role.h"
#include "party/players.h"

PartyFlags party_flags = {0, 0.0f, 0};
HostSettings host_settings = {1, 1};

// No copies of the host's world exist yet.
void animal_copies_update(float) {}
void people_copies_update(float) {}


// Solo: every claim is granted at once and nobody else holds one.
int claim_id(const Thing*) { return -1; }
int claim_holder(int) { return 0; }
int claim_waiting() { return -1; }
int claim_hold_start(Thing*) { return 1; }
void claim_hold_end() {}
int claim_request(Thing*) { return 1; }
void claim_done() {}
const char* claim_holder_text(const Thing*) { return ""; }
void claim_moved_send(const float*, const float*) {}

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
// The crate is not shared yet: solo and host keep their own.
void crate_send_slot(int) {}
void crate_send_money() {}
void crate_take_items(int, int) {}
void crate_take_money(int) {}
// Placed things are not shared yet.
void placed_send(Thing*) {}
// No remote hikers carry torches yet.
bool remote_torch_light() { return false; }
// No guest receives the host's sign and catches yet.
void sign_send(int, float, float, float, int, int, float) {}
void snare_catch_send(int, int, int, float, float) {}

// The player table carries no working station yet: nobody else works at a station.
int bench_user_pid(int) { return 0; }
const char* bench_user_text(int) { return ""; }
// Station messages are not built yet.
void bench_put_request(int, int) {}
void bench_take_request(int) {}
std::vector<Thing*> claim_list;

void claim_list_build() {
    claim_list.clear();
    for (Thing* t : thing_list) {
        if (!t || t->owner >= 0) continue;
        if (t->kind == 4 || t->kind == 5 || t->kind == 10 || t->kind == 23) claim_list.push_back(t);
    }
}
// No party HUD is drawn yet.
void party_tags_draw() {}
void party_hud_roster(int) {}
// Nobody is waited on until the party's objective reports name their hikers.
std::string party_obj_waiting_names(int) { return ""; }
