// Safe mode and the count of unfinished starts.
#pragma once

// 0 off, 1 asked, 2 automatic.
extern int safe_mode;

void boot_counter_start();
void boot_counter_tick();
