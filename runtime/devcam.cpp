#include "runtime/devcam.h"

#include <cstdio>
#include <ctime>

#include "runtime/app.h"
#include "runtime/devswitch.h"

DevCam dev_cam = {0, 0, 0, -1, 0, 0, 0};

static int switch_int(const char* name, int def) {
    if (!dev_switch_set(name)) return def;
    return decimal_int(dev_switch_value(name));
}

void dev_cam_read_switches() {
    dev_cam.orbit_n = switch_int("R3D_ORBIT", 0);
    dev_cam.walk = dev_switch_set("R3D_WALK");
    dev_cam.spin = dev_switch_set("R3D_SPIN");
    dev_cam.creep = dev_switch_set("R3D_CREEP");
    dev_cam.shot_frame = switch_int("R3D_SHOT", -1);
}

int dev_cam_path_active() { return dev_cam.walk || dev_cam.spin || dev_cam.creep; }

static uint64_t now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

void dev_cam_bench_start() {
    if (dev_cam.bench_start_us == 0) dev_cam.bench_start_us = now_us();
}

void dev_cam_bench_end() {
    if (frames_drawn == 1) dev_cam.bench_frames = switch_int("R3D_BENCH", 0);
    if (dev_cam.bench_frames <= 0 || frames_drawn < dev_cam.bench_frames) return;
    printf("bench: %d frames\n", frames_drawn);
    quit_flag = 1;
}

std::string zero_pad3(int n) {
    char buf[16];
    snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}
