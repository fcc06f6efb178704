// Developer camera paths, captures and the benchmark end, steered by R3D_* switches.
#pragma once
#include <cstdint>
#include <string>

struct DevCam {
    int walk, spin, creep;  // fixed camera paths
    int shot_frame;         // R3D_SHOT, -1 none
    int orbit_n;            // R3D_ORBIT bearings, 0 off
    int bench_frames;       // R3D_BENCH, read at the first frame end; 0 off
    uint64_t bench_start_us;
};
extern DevCam dev_cam;

// Start-up: the orbit, path and screenshot switches.
void dev_cam_read_switches();
// 1 when a fixed camera path is on (it takes the frame input alone).
int dev_cam_path_active();
// Frame end: the benchmark's start time, taken at the first frame end.
void dev_cam_bench_start();
// Frame end, after the captures: R3D_BENCH is read when frames_drawn is 1; at that many frames,
// the benchmark lines and the quit flag.
void dev_cam_bench_end();
// n with leading zeros to at least three digits.
std::string zero_pad3(int n);
