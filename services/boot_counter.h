// Safe mode and the count of unfinished starts in boot.pending.
#pragma once
#include <cstdint>
#include <string>

// 0 off, 1 asked, 2 automatic.
extern int safe_mode;
// The count read from boot.pending at start.
extern int boot_count;
// The clearing timer: armed, and its start in clock_us (0 until the first drawn frame).
struct BootTimer {
    int armed;
    uint64_t start_us;
};
extern BootTimer boot_timer;
// How long frames must run before boot.pending is cleared.
extern uint64_t boot_clear_us;

std::string boot_pending_path();
// The text read as a C integer parse does (blanks, sign, digits); below 0 is 0.
int boot_count_parse(const std::string& text);
int boot_count_read();
void boot_counter_start();
void boot_counter_arm();
void boot_counter_tick();
// The tick at a given clock reading.
void boot_counter_tick_at(uint64_t now_us);
void boot_pending_clear();
int safe_mode_on();
int safe_mode_unkept();
// The rescue dialog on the title screen: 1 while it is shown this frame.
int safe_mode_dialog();
void safe_settings_keep();
void safe_dialog_dismiss();
