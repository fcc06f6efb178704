// The sixteen notice-board quests: the table and its state, the event entry points, the re-check from
// the trip's tallies, accepting and handing in, the party flows and the trip-save keys.
#pragma once
#include <string>

#include "runtime/json.h"

constexpr int QUEST_COUNT = 16;

struct QuestSlot {
    int giver;       // 0 Ranger Ada, 1 Mateo, 2 June
    int kind;        // objective kind 0..8
    int target;      // species 0..9, -1 any
    int count;
    int progress;
    int state;       // 0 not taken, 1 active, 2 handed in
    int money;       // paid at hand-in
    int rep;
    int rep_needed;  // the gating meter's threshold
    int party;       // 1 a party quest, gated by the party reputation
    const char* title;
    const char* text;
};
// Null until quests_init; 16 rows after it.
extern QuestSlot* quest_table;

void quests_init();
// Every quest back to state 0, progress 0 (a new trip).
void quests_reset();
int quest_available(int i);
void quest_accept(int i);
// An objective event (kind, species or -1, amount) from play.
void quest_progress(int kind, int target, int amount);
// The host's count of a guest's reported event, for the party quests.
void party_quest_progress(int kind, int target, int amount);
void quests_recheck();
int quest_tally(int kind, int target);
void quest_hand_in(int i);
// The title, " (party)" for a party quest and, while active, "  (progress/count)".
std::string quest_label(int i);
int quest_icon(int i);

// The (state, progress) pairs of the quests of one party flag under a key; the other flag's pairs are (0, 0).
void quests_save(Val& obj, const char* key, int party);
void quests_load(const Val& obj, const char* key, int party);
void quests_save_solo(Val& obj);
void quests_load_solo(const Val& obj);
void quests_save_party(Val& obj);
// From "party_quests", or from the party pairs of "quests" in a trip without that key.
void quests_load_party(const Val& obj);

// The views: the notice board of a vendor, the journal's list of taken quests, the radio's reminder
// and the HUD tracker. The drawing ones return the y below what they drew.
int quest_board(int x, int y, int width, int giver);
// The height quest_board takes for the giver this frame.
int quest_board_height(int giver);
int quest_list(int x, int y, int width);
std::string quest_radio_reminder();
int quests_hud_tracker(int x, int y);
