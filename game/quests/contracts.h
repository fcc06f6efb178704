// Ada's standing work: three rotating contracts (a count of sightings, a good photo, a catch of
// trout, or first light at a trail sign), renewed daily and paid as party rewards, and their board.
#pragma once
#include <string>

#include "runtime/json.h"

constexpr int CONTRACT_SLOTS = 3;

struct ContractSlot {
    int kind;      // -1 empty, 0 sightings, 1 good photo, 3 trout, 5 first light; 2 and 4 retired
    int target;    // species (0, 1), -1 (3), trail sign 0..3 (5)
    int count;
    int progress;
    int money;
    int rep;
    int state;     // 0 open, 1 ready, 2 handed in
    int day;       // the day it was made
};
// Null until contracts_init; 3 slots after it.
extern ContractSlot* contract_slots;
// Contracts handed in on this trip.
extern int ct_total;

void contracts_init();
// Empty slots and no contracts handed in (a new trip).
void contracts_reset();
void contract_generate(int slot);
// The day rollover: renews the slots that are empty, handed in or made more than 6 days ago.
void contracts_refresh();
// First light at the sign of the open kind-5 contracts; every world step.
void contracts_tick();
void contract_progress(int kind, int target, int amount);
// The game's events: a connected guest reports them to the host, any other game counts them.
void contract_event(int kind, int target, int amount);
void contract_event_seen(int species);
void contract_event_photo(int species, int score);
void contract_event_trout();
void contract_hand_in(int slot);
std::string contract_text(int slot);
std::string contract_hint(int slot);
std::string contract_progress_text(int slot);
void contracts_save(Val& obj);
void contracts_load(const Val& obj);
int contract_pick_species();
int contract_kind_for_draw(int draw);
bool contract_kind_retired(int kind);
// Whether a slot's values name only what the texts can show: kind -1, 0, 1, 3 or 5, a species for
// kinds 0 and 1, a sign for kind 5, and a state 0..2. A slot from a file or a peer that fails is not kept.
bool contract_slot_valid(const ContractSlot& c);

// The list of the non-empty slots with their hand-in buttons; the y below it.
int contract_board(int x, int y, int width);
int contract_board_height();
// "Standing work" with the count handed in at the right, as Ada's Talk page heads the board; the y
// where the board starts.
int contract_board_heading(int x, int y, int width);
int contract_icon(int slot);
