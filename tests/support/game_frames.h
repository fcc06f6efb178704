// Frames of the whole game started in this process, optionally seen from a fixed camera, and
// screenshots of them kept in the binary folder.
#pragma once
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/trip/game_start.h"
#include "platform/input.h"
#include "render3d/gpu/camera.h"
#include "render3d/scene/overlay.h"
#include "runtime/app.h"
#include "runtime/devcam.h"
#include "runtime/kit/gfx2d.h"
#include "support/game_env.h"
#include "support/game_shot.h"

namespace tvtest {

// A scratch tree for a game started in this process, made the working folder while the object lives:
// the run folder's assets and packages linked in and a build folder of its own, so that the frames it
// writes (build/valley.ppm) are not those of another game test running side by side.
struct GameTree {
    TmpDir dir;
    std::string was;
    explicit GameTree(const char* tag) : dir(tag) {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const char* d : {"assets", "packages"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, fs::path(dir.path) / d, ec);
        fs::create_directories(fs::path(dir.path) / "build", ec);
        was = fs::current_path(ec).string();
        fs::current_path(dir.path, ec);
    }
    ~GameTree() {
        std::error_code ec;
        std::filesystem::current_path(was, ec);
    }
    GameTree(const GameTree&) = delete;
    GameTree& operator=(const GameTree&) = delete;
};

// The texts the overlay drew while keep_text was its record hook (overlay_record_hook).
inline std::vector<std::string> texts;
inline void keep_text(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text) texts.push_back(r.text);
}
inline bool has(const std::string& t) {
    for (const std::string& s : texts)
        if (s == t) return true;
    return false;
}

// Seconds of the monotonic clock, for wall-clock limits of frame loops.
inline double now_s() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A fixed camera, when set, replaces the game's own before each frame is drawn.
struct FixedCam {
    bool on = false;
    Vec3 at{};
    float yaw = 0.0f, pitch = 0.0f;
};
inline FixedCam fixed_cam;

// The fixed camera goes in right after the frame input, before the frame's other hooks.
inline void fixed_cam_apply() {
    if (!fixed_cam.on) return;
    camera_state.position = fixed_cam.at;
    camera_state.yaw = fixed_cam.yaw;
    camera_state.pitch = fixed_cam.pitch;
    camera_update();
}

// The main loop's own passes.
inline void run_frames(int n) {
    for (int i = 0; i < n && !quit_flag; ++i) app_frame();
}

// Starts the whole game in this process with the settings and switches already in place: it holds a
// game slot, runs the start-up and its first frames, and returns on the screen the game opened.
inline void start_game_here() {
    gfx2d_init();
    app_text_defaults();
    hold_game_slot();
    app_startup();
    frame_hook_add(fixed_cam_apply, 0);
    frame_hooks_run(5);
    run_frames(2);
}

// Draws n frames and keeps the last as <name> in the binary folder.
inline Shot game_shot_after(int n, const char* name) {
    mkdir("build", 0755);
    std::remove("build/valley.ppm");
    dev_cam.shot_frame = frames_drawn + n - 1;
    run_frames(n);
    dev_cam.shot_frame = -1;
    std::error_code ec;
    std::filesystem::copy_file("build/valley.ppm", std::string(TV_BINARY_DIR) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return read_ppm("build/valley.ppm");
}

// Draws frames and keeps the last as <name> in the binary folder.
inline Shot game_shot(const char* name) { return game_shot_after(4, name); }

}  // namespace tvtest
