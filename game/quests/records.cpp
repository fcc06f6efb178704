#include "game/quests/records.h"

RecordsState records_state = {};

void records_reset() { records_state = RecordsState{}; }
