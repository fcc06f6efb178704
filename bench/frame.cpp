// Whole-game frames at 960 x 540 from three views of "tavrin": the start view, the camp and the lake.
// Each view is one run of ./tavrin-vero with the profiler on; the benchmark prints the frame-time
// median and p95, the GPU time of each pass, the run's CPU time (on a loaded machine a steadier
// measure of the software renderer's work than the frame times) and its peak resident memory. Run
// from the run folder under a display:
//   cd build/run && xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" ../bench/bench_frame [frames] [view...]
// frames is the number of frames each run draws (40 unless given; the profiler's frame report needs
// more than 23); views are any of start, camp and lake (all three unless given), or "presets": the start
// view at each graphics preset from Low to Ultra, or "backends": the start view at the High preset
// through OpenGL (llvmpipe) and then Vulkan (lavapipe).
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

namespace {

struct View {
    std::string name;
    std::string env;  // camera switches, empty for the start view
};

struct RunResult {
    int status = -1;
    double wall_s = 0;
    double cpu_s = 0;  // user and system time of the game and its driver threads
    long peak_rss_kb = 0;
    std::string out;
};

// One game run with a scratch home and the given extra switches; the output of both streams. A preset of
// 0 or more is written into the home's settings first, with the renderer given (0 OpenGL, 1 Vulkan).
RunResult run_game(const std::string& extra, int preset = -1, int renderer = 0) {
    RunResult r;
    char home[] = "/tmp/tvbench-XXXXXX";
    if (!mkdtemp(home)) return r;
    if (preset >= 0) {
        const std::string dir = std::string(home) + "/Tavrin Vero";
        std::filesystem::create_directories(dir);
        settings_defaults();
        video_preset_apply(preset);
        settings_fps_target = 0;
        settings_renderer = renderer;
        if (FILE* f = fopen((dir + "/settings.json").c_str(), "w")) {
            fputs(settings_json_text().c_str(), f);
            fclose(f);
        }
    }
    std::vector<std::string> env = {std::string("HOME=") + home, std::string("APPDATA=") + home,
                                    "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        // R3D_GPU_CULL passes, so that the backends' runs can be timed with the tree layers on the CPU.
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
    char exe[] = "./tavrin-vero", play[] = "--play";
    char* argv[] = {exe, play, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    struct timeval t0, t1;
    gettimeofday(&t0, nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, (size_t)n);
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
std::string block(const std::string& out, const char* head) {
    size_t at = out.find(head);
    if (at == std::string::npos) return "";
    size_t end = out.find("\n\n", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<View> views_of_tavrin() {
    maps_register();
    MapDef* m = mapdef_find("tavrin");
    std::vector<View> v;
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

}  // namespace

int main(int argc, char** argv) {
    if (access("./tavrin-vero", X_OK) != 0) {
        fprintf(stderr, "bench_frame: run from the run folder: ./tavrin-vero is missing\n");
        return 1;
    }
    int frames = 40;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] >= '0' && argv[i][0] <= '9') frames = atoi(argv[i]);
        else wanted.push_back(argv[i]);
    }
    if (frames < 2) frames = 2;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1) load[0] = 0;
    printf("bench_frame: %d frames a view at 960x540, load average %.1f at the start\n", frames, load[0]);
    int failed = 0;
    bool presets = false;
    for (const std::string& w : wanted) presets = presets || w == "presets";
    bool backends = false;
    for (const std::string& w : wanted) backends = backends || w == "backends";
    std::vector<View> views = views_of_tavrin();
    std::vector<int> view_presets(views.size(), -1);
    std::vector<int> view_renderers(views.size(), 0);
    if (backends) {
        for (int b = 0; b < 2; ++b) {
            views.push_back({b ? "start-vulkan" : "start-opengl", ""});
            view_presets.push_back(2);
            view_renderers.push_back(b);
            wanted.push_back(views.back().name);
        }
    }
    if (presets) {
        static const char* const names[4] = {"low", "balanced", "high", "ultra"};
        for (int p = 0; p < 4; ++p) {
            views.push_back({std::string("start-") + names[p], ""});
            view_presets.push_back(p);
            view_renderers.push_back(0);
            wanted.push_back(views.back().name);
        }
    }
    for (size_t vi = 0; vi < views.size(); ++vi) {
        const View& v = views[vi];
        if (!wanted.empty()) {
            bool keep = false;
            for (const std::string& w : wanted) keep = keep || w == v.name;
            if (!keep) continue;
        }
        RunResult r = run_game("R3D_DEV=1 R3D_PROF=1 R3D_RES=960x540 R3D_BENCH=" + std::to_string(frames) + " " + v.env,
                               view_presets[vi], view_renderers[vi]);
        printf("\n== view %s: exit %d, run %.1f s, CPU %.1f s, peak resident %ld MB\n", v.name.c_str(), r.status,
               r.wall_s, r.cpu_s, r.peak_rss_kb / 1024);
        if (r.status != 0) {
            failed = 1;
            printf("%s\n", r.out.c_str());
            continue;
        }
        long long median = 0, p95 = 0;
        size_t at = r.out.find("REAL frame time (us):");
        if (at != std::string::npos && sscanf(r.out.c_str() + r.out.find("median", at), "median %lld  p95 %lld",
                                              &median, &p95) == 2)
            printf("frame median %.1f ms  p95 %.1f ms\n", median / 1000.0, p95 / 1000.0);
        else
            printf("(too few frames for the frame-time report)\n");
        std::string gpu = block(r.out, "GPU time per pass");
        if (!gpu.empty()) printf("%s\n", gpu.c_str());
        std::string cpu = block(r.out, "MEAN frame");
        if (!cpu.empty()) printf("%s\n", cpu.c_str());
    }
    return failed;
}
