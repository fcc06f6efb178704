// The own stash by the tent and the party crate by the ring: count tables of the 65 item kinds.
#pragma once

struct StashState {
    int counts[65];  // the own stash ("stash")
    int money;       // "stash_money"
};
extern StashState stash_state;

// Null until the party crate's table is made on first use.
extern int* pcrate_counts;
extern int pcrate_money;

// 40, 90, 160 or 300 items by the crate gear tier.
int stash_capacity();
int stash_total();
// 0 before the crate exists.
int pcrate_total();
void pcrate_alloc();
