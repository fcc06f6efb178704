#include "game/quests/records.h"

#include "game/quests/contracts.h"
#include "game/trip/calendar.h"

RecordsState records_state = {};
int species_sign_bits = 0;

void records_reset() { records_state = RecordsState{}; }

void life_list_first_seen(int species) {
    if (species < 0 || species >= 10) return;
    records_state.mask[species] |= 1 << cal_season();
    contract_event_seen(species);
}

int life_list_count() {
    int n = 0;
    for (int m : records_state.mask) n += __builtin_popcount((unsigned)m);
    return n;
}
