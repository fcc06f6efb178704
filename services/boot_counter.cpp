#include "services/boot_counter.h"

// Unfinished starts are not counted yet.
int safe_mode = 0;

void boot_counter_start() {}
void boot_counter_tick() {}
