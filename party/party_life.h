// Party life: the shared night, votes on the party's big steps, gifts between hikers, the chat
// line and downed hikers helped up. The flags that travel in the hiker state live in party_flags,
// the vote in vote_state.
#pragma once
#include <string>
#include <vector>

// The local hiker's down state beyond the flag and ranger timer of party_flags.
struct DownedState {
    std::string reason;
    int help_target;  // player id of the downed teammate being helped, 0 none
    float help_time;  // seconds the use key has been held on that target
    std::string last_rescuer;
    float lowest_need;  // the lowest need right after that help
};
extern DownedState downed_state;

// The chat entry: open while typing; the line is empty whenever it is closed.
extern int chat_open;
extern std::string chat_line;

// The network test's side of the chat (its role, the cue lines and the last line heard).
#include "party/nettest.h"

// The shared night. Turning in is the party branch of sleeping; true when the hiker is in.
bool party_turn_in();
void party_get_up();
void party_on_turned_in(int slot);
// Hikers still up: remote rows that are on and not sleeping, plus the own when not turned in.
int party_count_awake();
// The names of the remote hikers still up, in slot order, ", " between them.
std::string party_still_up_names();

// Votes. True when the caller is to take the step at once (solo, or a host alone).
int vote_ask(int kind, int value, const std::string& question);
void vote_answer(bool yes);
void vote_apply();
void vote_on_open();
void vote_on_answer(int slot);
void vote_on_result();
void vote_timer_tick(float dt);
// Whether the banner shows this frame, and its line.
bool vote_banner_shown();
std::string vote_banner_text();

// Gifts: kind 17 to the receiver, through the host between guests.
bool gift_give(int to, int kind, int count);
void gift_send(int from, int to, int kind, int count, int returned);
void gift_on_receive(int slot);

// The open entry for one frame; cancel for Esc or the pad's back button.
void chat_entry(bool cancel);
void chat_on_message(int slot);
std::string chat_speaker_name(int pid);
// "Say: " + line, with the cursor while trunc(2 x clock) is even.
std::string chat_bar_text(float clock);

// Downed and helped up.
float need_floor_after_loss(float value, float loss);
void downed_get_up_weak();
void downed_ranger_tick(float dt, bool now);
void ranger_arrives();
int downed_help_hold(float dt, bool use_held);
void downed_help_up(int pid);
void downed_on_help(int slot);
float downed_help_progress();
std::string downed_panel_line();

// Party life's input on the play screen, before the hiker's own: down, typing a chat line or turned
// in. True when it took the frame and the caller only runs the world step.
bool party_life_input(float dt, bool back);
// Leaving a party: not turned in, no vote, the entry closed, not down, no help target.
void party_life_reset();
