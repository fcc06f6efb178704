// Party play as the trip sees it: the downed hiker, the shared night, the host's settings and the
// guest's copies of the host's world.
#pragma once
#include <string>

struct PartyFlags {
    int downed;       // down and waiting for help
    float down_left;  // seconds until a ranger comes
    int turned_in;    // waiting for the party to sleep
};
extern PartyFlags party_flags;

// On a guest: the host's difficulty and thirst setting as received with the world state.
struct HostSettings {
    int diff;
    int thirst;
};
extern HostSettings host_settings;

void animal_copies_update(float dt);
void people_copies_update(float dt);
// The local hiker goes down instead of collapsing.
void downed_start(const char* text);
// In a live party: the player id of the nearest downed member within 3 m (0 none, and 0 while the
// local hiker is down itself); of the nearest member within 3 m (-1 none).
int downed_nearest();
int party_hiker_at_hand();
// On the host: the night passes when everyone has turned in.
void party_sleep_check();
// The shared night's status line.
const char* party_sleep_text();

struct Thing;
// Claims on contested Things: the claim id of a Thing (-1 none), who holds a claim (0 nobody), the
// claim this game waits on (-1 none).
int claim_id_of(const Thing* t);
int claim_holder(int cid);
int claim_waiting();
// Announces a hold; 0 when another player already holds the Thing.
int claim_hold_start(Thing* t);
void claim_hold_end();
// Asks for the Thing; 1 when granted now.
int claim_request(Thing* t);
void claim_done();
// Who is gathering or working at a Thing; empty solo.
const char* claim_holder_text(const Thing* t);
// On the host, sends the contested things that moved.
void claim_moved_send(const float* xs, const float* zs);
// A guest's task report to the host (message kind 26): 1 quest accepted, 2 quest handed in, 3 quest
// event, 4..6 side jobs, 7 contract event, 8 first-light contract ready, 9 contract handed in.
void party_task_report(int type, int a, int b, int c);
// On the host of a live party: a paid party reward for every guest (message kind 27).
void party_task_announce(int money, int points, const std::string& text);
// The party's view of step i of the current chapter: whether it is met, the combined value (-1 not
// in a party), and for kinds 5 and 18 "meeting/size" (empty otherwise); a guest's upload of its values.
int party_obj_step_done(int i);
int party_obj_step_value(int i);
std::string party_obj_step_text(int i);
void party_obj_report();
// Gives up to count items of a kind to another party hiker; false when refused.
bool gift_give(int to, int kind, int count);
// The party crate in a party: a kind's new count or the money sent to everybody, and a guest's asks
// to take items or money.
void crate_send_slot(int kind);
void crate_send_money();
void crate_take_items(int kind, int n);
void crate_take_money(int n);
// Guest: a deposit into the crate, sent to the host as an amount.
void crate_put_items(int kind, int n);
void crate_put_money(int n);
// Shares a feed, lure or snare the local player placed.
void placed_send(Thing* t);
// Lights the hand light from the nearest lit torch of another player within 20 m; false when none.
bool remote_torch_light();
// On the host, a new animal sign for the guests: sign kind 1 droppings, 2 crushed grass, a track its
// track kind + 10; value is the diet or the legend flag.
void sign_send(int kind, float x, float z, float yaw, int species, int value, float scale);
// On the host, tells a feed's or snare's owner what happened (1 ate the feed, 2 caught in the snare).
void snare_catch_send(int owner_pid, int what, int species, float x, float z);
// The connected remote hiker working at a station (0 none; always 0 for stations below 2 or solo).
int bench_user_pid(int station);
// "" when nobody else works there, else "<name> is working at the <station word>.".
const char* bench_user_text(int station);
// A guest asks the host to put a recipe on a station, or to take the ready dish off one.
void bench_put_request(int station, int recipe);
void bench_take_request(int station);

#include <vector>
// The contested gatherables: unowned things of kinds 4, 5, 10 and 23 in thing-list order.
extern std::vector<Thing*> claim_list;
void claim_list_build();

// HUD pieces of party play: the name plates, the vote, the roster, the downed and turned-in panels
// and the chat line; the help prompt over a downed member in reach ("" when none).
void party_tags_draw();
void vote_hud();
void party_hud_roster(int margin);
void downed_hud();
void party_sleep_hud();
void chat_entry_draw(int margin);
std::string downed_help_prompt();
// On a party's host, the hikers who have not met step k of the current chapter, ", " between them.
std::string party_obj_waiting_names(int k);
