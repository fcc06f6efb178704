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
// On the host: the night passes when everyone has turned in.
void party_sleep_check();
// The shared night's status line.
const char* party_sleep_text();

struct Thing;
// Claims on contested Things: the claim id of a Thing (-1 none), who holds a claim (0 nobody), the
// claim this game waits on (-1 none).
int claim_id(const Thing* t);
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
// Shares a feed, lure or snare the local player placed.
void placed_send(Thing* t);
// Lights the hand light from the nearest lit torch of another player within 20 m; false when none.
bool remote_torch_light();
// On the host, a new animal sign for the guests: sign kind 1 droppings, 2 crushed grass, a track its
// track kind + 10; value is the diet or the legend flag.
void sign_send(int kind, float x, float z, float yaw, int species, int value, float scale);
// On the host, tells a feed's or snare's owner what happened (1 ate the feed, 2 caught in the snare).
void snare_catch_send(int owner_pid, int what, int species, float x, float z);

// HUD pieces of party play: the name plates, the vote, the roster, the downed and turned-in panels
// and the chat line; the help prompt over a downed member in reach ("" when none).
void party_tags_draw();
void vote_hud();
void party_hud_roster(int margin);
void downed_hud();
void party_sleep_hud();
void chat_entry_draw(int margin);
std::string downed_help_prompt();
