// The own stash by the tent and the party crate by the ring: count tables of the 65 item kinds with
// money, moves between them and the pack, and their trip keys.
#pragma once

#include "runtime/json.h"

struct StashState {
    int counts[65];  // the own stash ("stash")
    int money;       // "stash_money"
};
extern StashState stash_state;

// Null until the party crate's table is made on first use.
extern int* pcrate_counts;
extern int pcrate_money;
// The open store: 0 the own stash, 1 the party crate; kept after the screen closes.
extern int store_flag;

constexpr int PCRATE_CAPACITY = 200;

// 40, 90, 160 or 300 items by the crate gear tier.
int stash_capacity();
int stash_total();
// 0 before the crate exists.
int pcrate_total();
void pcrate_alloc();
int stash_room_left();
int pcrate_room_left();
// Every kind but the Supply crate.
bool storable(int kind);
// The open store's counts (null for a party crate not yet made), capacity and money.
const int* store_counts();
int store_capacity();
int store_money();
// The open store's room left, never below 0.
int store_room_left();
void stash_clear();
void pcrate_clear();
// Moves between the pack and the open store, clamped; the count moved.
int stash_store(int kind, int n);
int stash_take(int kind, int n);
int store_all();
int store_money_put(int n);
int store_money_take(int n);
// A guest's take from the party crate that the host granted.
void pcrate_take_granted(int kind, int n);
// Opens the storage screen on the own stash or the party crate.
void stash_open();
void pcrate_open();
void stash_to_json(Val& obj);
void stash_from_json(const Val& obj);
void pcrate_to_json(Val& obj);
void pcrate_from_json(const Val& obj);
