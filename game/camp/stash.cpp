#include "game/camp/stash.h"

#include "game/items/items.h"

StashState stash_state = {};
int* pcrate_counts = nullptr;
int pcrate_money = 0;

int stash_capacity() {
    const int t = gear_tiers[14];
    return t >= 3 ? 300 : t == 2 ? 160 : t == 1 ? 90 : 40;
}

int stash_total() {
    int s = 0;
    for (int c : stash_state.counts) s += c;
    return s;
}

int pcrate_total() {
    if (!pcrate_counts) return 0;
    int s = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) s += pcrate_counts[k];
    return s;
}

void pcrate_alloc() {
    if (!pcrate_counts) pcrate_counts = new int[ITEM_KINDS]();
}
