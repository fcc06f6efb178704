/*
 * Drives the developer camera and the end-of-frame tooling from R3D_* switches, with everything
 * shared through dev_cam and camera_state. dev_cam_start records the start pose, which
 * dev_cam_fly_start later reuses, and dev_cam_read_switches fills in the orbit, path, shot and
 * benchmark settings before frames run. Orbiting is a loop between two functions: orbit_step aims
 * the camera at the current bearing, and dev_cam_captures counts settling frames, writes the
 * picture and moves on to the next bearing. Captures and the benchmark compare frames_drawn with
 * their settings, and a finished orbit or benchmark sets quit_flag.
 */
#include "runtime/devcam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/hiker/hiker.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/trip_state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/reports.h"
#include "render3d/models/streams.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"

// The values are positional, so they must follow the field order of DevCam; a field inserted or
// moved there shifts the ones after it. Both shot frames start at -1 because 0 would be a valid
// frame number.
DevCam dev_cam = {0, 0, 0, -1, 0, 0, 0, 3, 3650.0f, 1900.0f, 1500.0f, 0, 0, 0.0f, 0.0f, 1.75f, 0.0f, 3.0f, -1, {}, {}, {}};

static const float pi_f = 3.14159265358979f;

// decimal_int accepts digits only, so the minus is skipped here and applied afterwards: "-12.7"
// gives -12. A switch that is set but holds no digits gives 0, not def.
int dev_switch_int(const char* name, int def) {
    if (!dev_switch_set(name)) return def;
    const char* v = dev_switch_value(name);
    int neg = v[0] == '-';
    int n = decimal_int(v + neg);
    return neg ? -n : n;
}

// h is a height above the terrain at x, z, not an absolute y, and the angles arrive in degrees
// while camera_state holds radians. camera_update comes last so that it works from the new pose.
static void place_camera(float x, float z, float h, float yaw_deg, float pitch_deg) {
    camera_state.position = Vec3{x, terrain_height_bilinear(x, z) + h, z};
    camera_state.yaw = yaw_deg * pi_f / 180.0f;
    camera_state.pitch = pitch_deg * pi_f / 180.0f;
    camera_update();
}

void dev_cam_start(float start_x, float start_z, int start_yaw_degrees) {
    // Position and height test the switch first instead of passing their default through
    // dev_switch_int, whose int default would cut the fraction: 1.75 would become 1.
    dev_cam.start_x = dev_switch_set("R3D_CAM_X") ? (float)dev_switch_int("R3D_CAM_X", 0) : start_x;
    dev_cam.start_z = dev_switch_set("R3D_CAM_Z") ? (float)dev_switch_int("R3D_CAM_Z", 0) : start_z;
    dev_cam.start_h = dev_switch_set("R3D_CAM_H") ? (float)dev_switch_int("R3D_CAM_H", 0) : 1.75f;
    dev_cam.start_pitch = (float)dev_switch_int("R3D_CAM_PITCH", 3);
    dev_cam.start_yaw = (float)dev_switch_int("R3D_CAM_YAW", start_yaw_degrees);
    place_camera(dev_cam.start_x, dev_cam.start_z, dev_cam.start_h, dev_cam.start_yaw, dev_cam.start_pitch);
}

void dev_cam_probe_line() {
    // Heights are printed as 16.16 fixed-point integers, so 2.5 appears as 163840.
    int a = (int)(terrain_height_bilinear(832.0f, -264.0f) * 65536.0f);
    int b = (int)(terrain_height_bilinear(935.0f, -334.0f) * 65536.0f);
    int c = (int)(terrain_height_bilinear(1038.0f, -405.0f) * 65536.0f);
    printf("zoza centre h %d  mid %d  camera %d\n", a, b, c);
}

// The items of a comma list, empty ones kept, at most max of them.
static std::vector<std::string> comma_items(const std::string& list, size_t max) {
    std::vector<std::string> out;
    // An item ends at a comma or at the end of the list. "a,,b" gives three items, the middle one
    // empty, while "a," gives one, because the loop stops once it has passed the last character.
    for (size_t at = 0; at < list.size() && out.size() < max;) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        out.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

void dev_cam_read_switches() {
    dev_cam.orbit_n = dev_switch_int("R3D_ORBIT", 0);
    dev_cam.orbit_index = 0;
    dev_cam.orbit_settle = 0;
    dev_cam.orbit_settle_frames = dev_switch_int("R3D_ORBIT_SETTLE", 3);
    dev_cam.orbit_r = (float)dev_switch_int("R3D_ORBIT_R", 3650);
    dev_cam.orbit_back = (float)dev_switch_int("R3D_ORBIT_BACK", 1900);
    dev_cam.orbit_h = (float)dev_switch_int("R3D_ORBIT_H", 1500);
    dev_cam.walk = dev_switch_set("R3D_WALK");
    dev_cam.spin = dev_switch_set("R3D_SPIN");
    dev_cam.creep = dev_switch_set("R3D_CREEP");
    dev_cam.shot_frame = dev_switch_int("R3D_SHOT", -1);
    dev_cam.next_shot = dev_switch_int("R3D_NEXT_SHOT", -1);
    dev_cam.next_scene = dev_switch_value("R3D_NEXT");
    dev_cam.next_scenes.clear();
    dev_cam.next_shots.clear();
    const std::string scenes = dev_cam.next_scene, shots = dev_switch_set("R3D_NEXT_SHOT") ? dev_switch_value("R3D_NEXT_SHOT") : "";
    dev_cam.next_scenes = comma_items(scenes, 32);
    // At most 32 further shots; a shot frame must come after the one before it.
    for (const std::string& item : comma_items(shots, 32)) {
        const int f = decimal_int(item.c_str());
        const int prev = dev_cam.next_shots.empty() ? dev_cam.shot_frame : dev_cam.next_shots.back();
        // The first frame out of order ends the list instead of being skipped: with R3D_SHOT at
        // 10, "20,15,30" keeps only 20. dev_cam_captures relies on this rising order.
        if (f <= prev) break;
        dev_cam.next_shots.push_back(f);
    }
    // next_scene held the whole comma list until here; from now on it is the first scene alone.
    if (!dev_cam.next_scenes.empty()) dev_cam.next_scene = dev_cam.next_scenes[0];
    // Read here too: a scenario that hosts a party turns the switches off before the first frame.
    dev_cam.bench_frames = dev_switch_int("R3D_BENCH", 0);
}

// Needs the pose stored by dev_cam_start. Walk mode is switched off before the camera is placed.
void dev_cam_fly_start() {
    if (!dev_switch_set("R3D_FLY")) return;
    hiker_state.walk_mode = 0;
    if (!dev_switch_set("R3D_CAM_SUN")) {
        place_camera(dev_cam.start_x, dev_cam.start_z, dev_cam.start_h, dev_cam.start_yaw, dev_cam.start_pitch);
        return;
    }
    const float* s = sun_state.dir;
    // Yaw 0 looks along -z, hence the negated components, as in orbit_step. A direction of (-1, 1,
    // 0) gives yaw 90 and pitch 45 degrees. An explicit R3D_CAM_PITCH still replaces the computed
    // pitch, but the yaw stays on the sun.
    float yaw = std::atan2(-s[0], -s[2]) * 180.0f / pi_f;
    float pitch = std::atan2(s[1], std::sqrt(s[0] * s[0] + s[2] * s[2])) * 180.0f / pi_f;
    if (dev_switch_set("R3D_CAM_PITCH")) pitch = (float)dev_switch_int("R3D_CAM_PITCH", 0);
    place_camera(dev_cam.start_x, dev_cam.start_z, dev_cam.start_h, yaw, pitch);
}

int dev_cam_path_active() { return dev_cam.walk || dev_cam.spin || dev_cam.creep; }

// If several paths are on, walk wins over spin and spin over creep. The steps are fixed per call
// and read no clock, so the pose depends only on the number of calls.
void dev_cam_path_step() {
    if (dev_cam.walk) camera_fly(1.0f, 0.0f, 0.0f, 197.0f / 65536.0f, 0.0f);
    else if (dev_cam.spin) camera_fly(0.0f, 0.0f, 0.0f, 1311.0f / 65536.0f, 0.0f);
    else if (dev_cam.creep) camera_fly(1311.0f / 65536.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void dev_cam_free_fly() {
    const float step = 26214.0f / 65536.0f;
    // When both keys of a pair are held, the first one tested wins: S over W, A over D, Q over E.
    float fwd = key_down('s') ? -step : key_down('w') ? step : 0.0f;
    float right = key_down('a') ? -step : key_down('d') ? step : 0.0f;
    float up = key_down('q') ? -step : key_down('e') ? step : 0.0f;
    float dyaw = 0.0f, dpitch = 0.0f;
    if (mouse_button(0)) {
        dyaw = (float)mouse_dx() * (-262.0f / 65536.0f);
        dpitch = (float)mouse_dy() * (-262.0f / 65536.0f);
    }
    if (fwd != 0.0f || right != 0.0f || up != 0.0f || dyaw != 0.0f || dpitch != 0.0f)
        camera_fly(fwd, right, up, dyaw, dpitch);
}

// Height is converted back to metres above the terrain, the form place_camera expects, so the line
// can be fed to a later start. Values are cut to whole numbers because dev_switch_int reads no
// fractions.
void dev_cam_print() {
    const CameraState& c = camera_state;
    float h = c.position.y - terrain_height_bilinear(c.position.x, c.position.z);
    printf("R3D_CAM_X=%d R3D_CAM_Z=%d R3D_CAM_H=%d R3D_CAM_YAW=%d R3D_CAM_PITCH=%d\n", (int)c.position.x,
           (int)c.position.z, (int)h, (int)(c.yaw * 180.0f / pi_f), (int)(c.pitch * 180.0f / pi_f));
}

void orbit_step(float cx, float cz, float sea) {
    if (dev_cam.orbit_n <= 0) return;
    // Bearings divide the full circle evenly: with 8 of them, index 1 is 45 degrees.
    float a = 2.0f * pi_f * (float)dev_cam.orbit_index / (float)dev_cam.orbit_n;
    float c = std::cos(a), s = std::sin(a);
    // Marches outwards in steps of 20 until the ground drops from above sea level to below it.
    // prev starts positive so that a first sample already under water counts as the coast.
    float t = 3000.0f, prev = 1.0f;
    bool found = false;
    while (t < 5900.0f) {
        float h = terrain_height_bilinear(cx + c * t, cz + s * t) - sea;
        if (h < 0.0f && prev > 0.0f) {
            found = true;
            break;
        }
        prev = h;
        t += 20.0f;
    }
    if (!found) t = dev_cam.orbit_r;
    // orbit_settle is 0 only on the first frame of a bearing, which keeps this to one line per
    // bearing.
    if (dev_cam.orbit_settle == 0)
        printf("orbit %d bearing %d coast %d\n", dev_cam.orbit_index, (int)(a * 180.0f / pi_f), (int)t);
    // The camera aims 150 inside the coast and stands orbit_back further out. With t = 3650 and
    // the defaults, the target is at 3500 and the camera at 5400, 1500 above the sea, which makes
    // the pitch about -38 degrees.
    float u = t - 150.0f, d = u + dev_cam.orbit_back;
    Vec3 look = {cx + c * u, sea, cz + s * u};
    Vec3 p = {cx + c * d, sea + dev_cam.orbit_h, cz + s * d};
    float dx = look.x - p.x, dz = look.z - p.z;
    camera_state.position = p;
    camera_state.yaw = std::atan2(-dx, -dz);
    camera_state.pitch = std::atan2(sea - p.y, std::sqrt(dx * dx + dz * dz));
    camera_update();
}

void dev_cam_captures() {
    if (dev_cam.shot_frame >= 0 && frames_drawn == dev_cam.shot_frame) gpu_screenshot("build/valley.ppm");
    // Scene k over the running one the frame after the shot before it, then its own shot.
    int prev = dev_cam.shot_frame;
    // With R3D_SHOT at 100 and further shots at 200 and 300, scene 0 is applied at 101 and shot 0
    // written at 200, then scene 1 at 201 and shot 1 at 300. An empty scene item keeps the running
    // scene but still takes its shot.
    for (size_t k = 0; k < std::max(dev_cam.next_scenes.size(), dev_cam.next_shots.size()); ++k) {
        if (k < dev_cam.next_scenes.size() && !dev_cam.next_scenes[k].empty() && frames_drawn == prev + 1)
            dev_scenario_switch(dev_cam.next_scenes[k].c_str());
        // A scene without a shot of its own is the last one applied, since the next has no frame
        // to follow.
        if (k >= dev_cam.next_shots.size()) break;
        if (frames_drawn == dev_cam.next_shots[k]) gpu_screenshot(dev_cam_next_shot_path((int)k).c_str());
        prev = dev_cam.next_shots[k];
    }
    if (frames_drawn > dev_cam.shot_frame && dev_switch_set("R3D_SHOT_BURST")) {
        int k = frames_drawn - dev_cam.shot_frame;
        // With the shot at 100 and a burst of 3, frames 101 to 103 become valley-1 to valley-3.
        if (k <= dev_switch_int("R3D_SHOT_BURST", 0)) {
            std::string path = "build/valley-" + std::to_string(k) + ".ppm";
            gpu_screenshot(path.c_str());
        }
    }
    if (dev_cam.orbit_n > 0) {
        dev_cam.orbit_settle += 1;
        // With 3 settle frames the picture is taken on the fourth call for a bearing. Resetting
        // the count then makes orbit_step announce the next one.
        if (dev_cam.orbit_settle > dev_cam.orbit_settle_frames) {
            std::string path = "build/demo/" + zero_pad3(dev_cam.orbit_index) + ".ppm";
            gpu_screenshot(path.c_str());
            dev_cam.orbit_settle = 0;
            dev_cam.orbit_index += 1;
            if (dev_cam.orbit_index >= dev_cam.orbit_n) {
                printf("orbit: %d frames written to build/demo\n", dev_cam.orbit_n);
                quit_flag = 1;
            }
        }
    }
}

void dev_cam_bench_start() {
    // Zero means not started, so later calls leave the first time alone.
    if (dev_cam.bench_start_us == 0) dev_cam.bench_start_us = clock_us();
}

void dev_cam_bench_end() {
    if (frames_drawn == 1 && dev_switch_set("R3D_BENCH")) dev_cam.bench_frames = dev_switch_int("R3D_BENCH", 0);
    if (dev_cam.bench_frames <= 0 || frames_drawn < dev_cam.bench_frames) return;
    if (hiker_exists) {
        // 64-bit microseconds: a run past 2147 s does not overflow.
        int64_t e = (int64_t)(clock_us() - dev_cam.bench_start_us);
        // m is milliseconds and w millimetres, so w / m is metres per second and the factor 10
        // keeps one decimal. 12345 mm in 10000 ms gives v = 12, printed as 1.2. Runs under 1000
        // microseconds would make m zero, hence the guard.
        int64_t m = e / 1000, w = (int64_t)(trip_dist * 1000.0f);
        int64_t v = e < 1000 ? 0 : w * 10 / m;
        printf("bench: walked %lld.%lld m in %lld.%lld s = %lld.%lld m/s\n", (long long)(w / 1000),
               (long long)(w % 1000 / 100), (long long)(e / 1000000), (long long)(m % 1000 / 100), (long long)(v / 10),
               (long long)(v % 10));
    }
    printf("bench: %d frames\n", frames_drawn);
    prof_report_gpu();
    prof_report_cover();
    prof_report_chunks();
    stream_report();
    prof_report_frames();
    prof_report_slowest();
    // This uses the renderer family's test, which has no party rule, so the trace can still be
    // asked for during a party.
    if (r3d_dev_has("R3D_PROF_TRACE")) prof_report_trace();
    fflush(stdout);
    quit_flag = 1;
}

void dev_cam_bench_closed() {
    // The same test as in dev_cam_bench_end, so a run that quit before its frame count prints
    // nothing.
    if (dev_cam.bench_frames <= 0 || frames_drawn < dev_cam.bench_frames) return;
    printf("bench: closed\n");
    fflush(stdout);
}

std::string dev_cam_next_shot_path(int k) {
    return k <= 0 ? "build/valley-next.ppm" : "build/valley-next" + std::to_string(k + 1) + ".ppm";
}

std::string zero_pad3(int n) {
    // 16 bytes hold the longest int with its sign and terminator. Numbers above 999 simply grow
    // wider.
    char buf[16];
    snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}
