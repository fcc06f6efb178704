/*
 * Detects starts that did not last. Each start reads the count left in boot.pending, turns safe
 * mode on when it is 2 or more, and writes the count plus one back. The tick then removes the file
 * once frames have run for boot_clear_us, so a start that ends earlier leaves its mark for the
 * next one.
 */
#include "services/boot_counter.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "ui/settings.h"

int safe_mode = 0;
int boot_count = 0;
BootTimer boot_timer = {0, 0};
uint64_t boot_clear_us = 3000000;

std::string boot_pending_path() { return user_data_dir() + "/boot.pending"; }

int boot_count_parse(const std::string& text) {
    // Text without a leading number reads as 0. The cap keeps the later count + 1 within an int.
    long v = strtol(text.c_str(), nullptr, 10);
    if (v < 0) return 0;
    if (v > 1000000) v = 1000000;
    return (int)v;
}

int boot_count_read() {
    std::string text;
    if (!file_read_all(boot_pending_path(), &text)) return 0;
    return boot_count_parse(text);
}

void boot_counter_arm() {
    file_write_atomic(boot_pending_path(), std::to_string(boot_count + 1));
    boot_timer = {1, 0};
}

void boot_counter_start() {
    std::string text;
    boot_count = 0;
    if (file_read_all(boot_pending_path(), &text)) {
        boot_count = boot_count_parse(text);
        // Safe mode that was asked for stays 1 and is not relabelled automatic.
        if (boot_count >= 2 && safe_mode == 0) safe_mode = 2;
    }
    boot_counter_arm();
}

void boot_pending_clear() {
    std::string p = boot_pending_path();
    // If unlink fails because the name is a folder, rmdir removes it when empty.
    if (unlink(p.c_str()) != 0) rmdir(p.c_str());
    boot_timer.armed = 0;
}

void boot_counter_tick_at(uint64_t now_us) {
    if (!boot_timer.armed) return;
    if (boot_timer.start_us == 0) {
        // 0 means not yet started, so a clock reading of 0 is stored as 1.
        boot_timer.start_us = now_us ? now_us : 1;
        return;
    }
    if (now_us - boot_timer.start_us >= boot_clear_us) boot_pending_clear();
}

void boot_counter_tick() {
    if (boot_timer.armed) boot_counter_tick_at(clock_us());
}

int safe_mode_on() { return safe_mode != 0; }
int safe_mode_unkept() { return safe_mode != 0 && safe_keep == 0; }
