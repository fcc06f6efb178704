// Whole-game runs for the frame benchmarks: one ./tavrin-vero --play as a child process with a scratch
// home (and optionally a graphics preset and renderer written into its settings first), its output,
// run time, CPU time and peak resident memory; and the camera switches of the views of "tavrin".
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/trip/maps.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"
#include "ui/video_page.h"

extern char** environ;

struct BenchView {
    std::string name;
    std::string env;  // camera switches, empty for the start view
};

struct BenchRun {
    int status = -1;
    double wall_s = 0;
    double closed_s = 0;  // when the game wrote "bench: closed" (its frames shown, before its exit); 0 none
    double cpu_s = 0;  // user and system time of the game and its driver threads
    long peak_rss_kb = 0;
    std::string out;
};

// One game run from the run folder dir ("" for the current folder) with a scratch home and the given
// extra switches; the output of both streams. A preset of 0 or more is written into the home's settings
// first, with the renderer given (0 OpenGL, 1 Vulkan), and a render scale in place of the preset's
// when rscale is above 0. R3D_ switches of this process are not passed on, except R3D_GPU_CULL, so that
// the backends' runs can be timed with the tree layers on the CPU.
inline BenchRun bench_game_run(const std::string& extra, int preset = -1, int renderer = 0,
                               const std::string& dir = "", float rscale = 0.0f) {
    BenchRun r;
    char home[] = "/tmp/tvbench-XXXXXX";
    if (!mkdtemp(home)) return r;
    if (preset >= 0) {
        const std::string d = std::string(home) + "/Tavrin Vero";
        std::filesystem::create_directories(d);
        settings_defaults();
        video_preset_apply(preset);
        settings_fps_target = 0;
        settings_renderer = renderer;
        if (rscale > 0.0f) settings_rscale = rscale;
        if (FILE* f = fopen((d + "/settings.json").c_str(), "w")) {
            fputs(settings_json_text().c_str(), f);
            fclose(f);
        }
    }
    std::vector<std::string> env = {std::string("HOME=") + home, std::string("APPDATA=") + home,
                                    "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("HOME=", 0) && v.rfind("APPDATA=", 0) && (v.rfind("R3D_", 0) || !v.rfind("R3D_GPU_CULL=", 0)) &&
            v.rfind("SDL_AUDIODRIVER=", 0))
            env.push_back(v);
    }
    size_t at = 0;
    while (at < extra.size()) {
        size_t end = extra.find(' ', at);
        if (end == std::string::npos) end = extra.size();
        if (end > at) env.push_back(extra.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return r;
    // TV_BENCH_WRAP, when set, is a command put before the game's (a profiler: "perf record -g --").
    std::vector<std::string> words;
    if (const char* wrap = getenv("TV_BENCH_WRAP")) {
        std::string w = wrap;
        for (size_t a = 0; a < w.size();) {
            size_t e = w.find(' ', a);
            if (e == std::string::npos) e = w.size();
            if (e > a) words.push_back(w.substr(a, e - a));
            a = e + 1;
        }
    }
    words.push_back("./tavrin-vero");
    words.push_back("--play");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    struct timeval t0, t1;
    gettimeofday(&t0, nullptr);
    pid_t pid = 0;
    // With a folder the program is looked up in it: the chdir comes before the exec.
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            const size_t from = r.out.size() < 16 ? 0 : r.out.size() - 16;
            r.out.append(buf, (size_t)n);
            if (r.closed_s == 0 && r.out.find("bench: closed\n", from) != std::string::npos) {
                struct timeval tc;
                gettimeofday(&tc, nullptr);
                r.closed_s = (double)(tc.tv_sec - t0.tv_sec) + (double)(tc.tv_usec - t0.tv_usec) / 1e6;
            }
        }
        int status = 0;
        struct rusage ru;
        if (wait4(pid, &status, 0, &ru) == pid) {
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.peak_rss_kb = ru.ru_maxrss;
            r.cpu_s = (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                      (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        }
    }
    close(fds[0]);
    gettimeofday(&t1, nullptr);
    r.wall_s = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_usec - t0.tv_usec) / 1e6;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return r;
}

// The lines of out from the one starting with head up to the next empty line.
inline std::string bench_block(const std::string& out, const char* head) {
    size_t at = out.find(head);
    if (at == std::string::npos) return "";
    size_t end = out.find("\n\n", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The frame-time median and p95 of a run's profiler report, in us; false when the report is missing.
inline bool bench_frame_times(const std::string& out, long long* median, long long* p95) {
    size_t at = out.find("REAL frame time (us):");
    if (at == std::string::npos) return false;
    at = out.find("median", at);
    return at != std::string::npos && sscanf(out.c_str() + at, "median %lld  p95 %lld", median, p95) == 2;
}

// The start view, the camp and the lake of "tavrin".
// The view of that name in the list, or null after printing that there is none.
inline const BenchView* bench_view_named(const std::vector<BenchView>& views, const std::string& name) {
    for (const BenchView& c : views)
        if (c.name == name) return &c;
    printf("%-6s (no such view)\n", name.c_str());
    return nullptr;
}

inline std::vector<BenchView> bench_views_of_tavrin() {
    maps_register();
    MapDef* m = mapdef_find("tavrin");
    std::vector<BenchView> v;
    v.push_back({"start", ""});
    if (!m) return v;
    map_current = m;
    mapdef_apply_render(m);
    world_terrain_ensure();
    camp_layout_choose(m->start_x, m->start_z, m->start_yaw);
    if (camp_ring.has_camp)
        v.push_back({"camp", "R3D_FLY=1 R3D_CAM_X=" + std::to_string((int)camp_ring.x) + " R3D_CAM_Z=" +
                                 std::to_string((int)camp_ring.z) + " R3D_CAM_YAW=0 R3D_CAM_PITCH=-14"});
    // About 5 m above the main lake, looking a little down towards its western shore.
    const int lake = m->reflect_body;
    if (lake > 0) {
        const float x = 832.0f, z = -264.0f;
        const int h = (int)std::ceil(mapdef_body_level(m, lake) - terrain_height_bilinear(x, z) + 4.5f);
        v.push_back({"lake", "R3D_FLY=1 R3D_CAM_X=832 R3D_CAM_Z=-264 R3D_CAM_H=" + std::to_string(h) +
                                 " R3D_CAM_YAW=124 R3D_CAM_PITCH=-3"});
    }
    return v;
}
