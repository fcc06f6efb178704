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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_game.h"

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
    std::vector<BenchView> views = bench_views_of_tavrin();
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
        const BenchView& v = views[vi];
        if (!wanted.empty()) {
            bool keep = false;
            for (const std::string& w : wanted) keep = keep || w == v.name;
            if (!keep) continue;
        }
        BenchRun r = bench_game_run("R3D_DEV=1 R3D_PROF=1 R3D_RES=960x540 R3D_BENCH=" + std::to_string(frames) + " " + v.env,
                               view_presets[vi], view_renderers[vi]);
        printf("\n== view %s: exit %d, run %.1f s, CPU %.1f s, peak resident %ld MB\n", v.name.c_str(), r.status,
               r.wall_s, r.cpu_s, r.peak_rss_kb / 1024);
        if (r.status != 0) {
            failed = 1;
            printf("%s\n", r.out.c_str());
            continue;
        }
        long long median = 0, p95 = 0;
        if (bench_frame_times(r.out, &median, &p95))
            printf("frame median %.1f ms  p95 %.1f ms\n", median / 1000.0, p95 / 1000.0);
        else
            printf("(too few frames for the frame-time report)\n");
        std::string gpu = bench_block(r.out, "GPU time per pass");
        if (!gpu.empty()) printf("%s\n", gpu.c_str());
        std::string cpu = bench_block(r.out, "MEAN frame");
        if (!cpu.empty()) printf("%s\n", cpu.c_str());
    }
    return failed;
}
