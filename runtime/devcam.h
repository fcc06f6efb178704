// Developer camera paths, captures and the benchmark end, steered by R3D_* switches.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DevCam {
    int walk, spin, creep;  // fixed camera paths
    int shot_frame;         // R3D_SHOT, -1 none
    int orbit_n;            // R3D_ORBIT bearings, 0 off
    int orbit_index, orbit_settle, orbit_settle_frames;
    float orbit_r, orbit_back, orbit_h;
    int bench_frames;  // R3D_BENCH, read at start-up and at the first frame end; 0 off
    uint64_t bench_start_us;
    float start_x, start_z, start_h;  // where the start camera was put
    float start_yaw, start_pitch;     // and where it looked, degrees
    int next_shot;                    // R3D_NEXT_SHOT, -1 none
    std::string next_scene;           // R3D_NEXT: the scene applied after the R3D_SHOT frame
    // R3D_NEXT and R3D_NEXT_SHOT as comma lists: scene k is applied the frame after shot k - 1 (the
    // R3D_SHOT frame for the first), shot k is written at its frame.
    std::vector<std::string> next_scenes;
    std::vector<int> next_shots;
};
extern DevCam dev_cam;

// A switch as a signed decimal integer (fractions dropped), def when unset or not honoured.
int dev_switch_int(const char* name, int def);

// Start-up: the start camera at the start point (or R3D_CAM_*).
void dev_cam_start(float start_x, float start_z, int start_yaw_degrees);
// Start-up, with the renderer debug flag: the terrain probe line.
void dev_cam_probe_line();
// Start-up: the orbit, path and screenshot switches.
void dev_cam_read_switches();
// End of the hiker's start-up: R3D_FLY starts in free flight from the start camera (which the
// hiker's own camera took over), R3D_CAM_SUN facing the sun.
void dev_cam_fly_start();
// 1 when a fixed camera path is on; frame input: the path's step.
int dev_cam_path_active();
void dev_cam_path_step();
// Frame input: W/S, A/D, Q/E and the mouse with the left button held move the free camera.
void dev_cam_free_fly();
// The camera line, as environment assignments of the start-camera switches.
void dev_cam_print();
// Frame end: the camera for the current orbit bearing around the island centre.
void orbit_step(float isle_cx, float isle_cz, float sea);
// Frame end: screenshots and the orbit capture. With R3D_NEXT, the frame after the R3D_SHOT one
// applies that scene over the running one, and R3D_NEXT_SHOT writes build/valley-next.ppm; with lists,
// the k-th further pair (k from 2) writes build/valley-next<k>.ppm.
void dev_cam_captures();
// Frame end: the benchmark's start time, taken at the first frame end.
void dev_cam_bench_start();
// Frame end, after the captures: R3D_BENCH is read again when frames_drawn is 1 (a party run keeps
// the start-up value, its switches being off by then); at that many frames, the benchmark lines and
// the quit flag.
void dev_cam_bench_end();
// After a benchmark's last frame is presented and the GPU is idle: the line "bench: closed", so that a
// harness can tell the frames' end from the process's exit (which frees the memory of the whole run).
void dev_cam_bench_closed();
// The file of next shot k (0 first): build/valley-next.ppm, then build/valley-next2.ppm and on.
std::string dev_cam_next_shot_path(int k);
// n with leading zeros to at least three digits.
std::string zero_pad3(int n);
