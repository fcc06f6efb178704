// The quests' re-check over a full roll of 40 photos with every quest active, and the contracts'
// first-light check per world step over a valley-sized thing list with three open sign contracts at
// dawn. Prints the median and the slowest of many runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/photo_roll.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/world_step.h"

int main() {
    species_init();
    quests_init();
    contracts_init();
    photo_roll.count = PHOTO_ROLL_MAX;
    for (int i = 0; i < PHOTO_ROLL_MAX; ++i) {
        photo_roll.mask[i] = 1 << (i % 9);
        photo_roll.legend[i] = i % 7 == 0 ? 2 : 0;
    }
    for (int i = 0; i < QUEST_COUNT; ++i) {
        quest_table[i].state = 1;
        quest_table[i].progress = 0;
    }
    // Progress stays below every tally after the first run; reset so each run does the full work.
    measure("quests_recheck (40 photos, 16 active)", 200, 100, [] {
        for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].progress = 0;
        quests_recheck();
    });

    // A valley's worth of things with the four trail signs near the end of the list.
    std::vector<Thing> things(6000);
    thing_list.clear();
    for (int i = 0; i < (int)things.size(); ++i) {
        Thing& t = things[i];
        t.kind = i >= 5990 && i < 5994 ? 6 : 4 + i % 20;
        if (t.kind == 6) t.id = i - 5990;
        t.active = 1;
        t.x = (float)(i % 100) * 30.0f;
        t.z = (float)(i / 100) * 30.0f;
        thing_list.push_back(&t);
    }
    for (int s = 0; s < CONTRACT_SLOTS; ++s) contract_slots[s] = ContractSlot{5, s + 1, 1, 0, 26, 4, 0, 1};
    clock_hour = 6.0f;
    hiker_state.x = hiker_state.z = -5000.0f;
    measure("contracts_tick (6000 things, 3 sign contracts at dawn)", 200, 100, [] { contracts_tick(); });
    clock_hour = 12.0f;
    measure("contracts_tick (midday)", 200, 1000, [] { contracts_tick(); });
    thing_list.clear();
    return 0;
}
