// Two builds of the game side by side: the same views, presets and backends through the run folder of
// each, one run of the old build and one of the new in turn (the order swapped every round, so that a
// change in the machine's load falls on both), at 960 x 540 with a fixed time step. Per case it prints
// the frame-time median and p95 of each build (the median over the rounds), their ratio, the peak
// resident memory, and the PSNR of the new build's last frame against the old one's. "startup" times
// a one-frame run of each (start-up to the first frame of play and the exit, its peak, and when the
// build says so, the moment that frame was shown). Run under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" build/bench/bench_side_by_side OLD_RUN NEW_RUN
//       [frames] [rounds=N] [start|camp|lake]... [low|default|high|ultra]... [gl|vulkan]... [startup]
//       [NAME=VALUE]... [new:NAME=VALUE]...
// OLD_RUN and NEW_RUN are run folders (build/run of each tree); frames 30, one round, the start and
// lake views, the lowest and default presets on OpenGL unless given. The last frames of each case are
// kept as PPM and PNG files under bench-shots/ in the current folder, and bench-run-old/ and bench-run-new/
// there are the builds' scratch run folders. NAME=VALUE switches are given to both builds' runs,
// new:NAME=VALUE to the new build's only (one build against itself with and without a switch). Warm caches: both builds read the same
// XDG_CACHE_HOME, so run each once before measuring.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_game.h"
#include "game/items/png_write.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/ppm.h"

namespace {

struct Preset {
    const char* name;
    int value;
};
const Preset kPresets[] = {{"low", 0}, {"default", 1}, {"high", 2}, {"ultra", 3}};
const char* const kBackends[2] = {"gl", "vulkan"};

double median_of(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// PSNR in dB of two RGB images of one size over all channels; 999 when they are the same, -1 when
// either is missing or their sizes differ.
double psnr_of(const std::string& a_path, const std::string& b_path) {
    uint8_t* a = ppm_read_pixels(a_path.c_str(), 1);
    const int aw = img_w, ah = img_h;
    uint8_t* b = ppm_read_pixels(b_path.c_str(), 1);
    double out = -1;
    if (a && b && aw == img_w && ah == img_h) {
        const size_t n = (size_t)aw * ah * 3;
        double se = 0;
        for (size_t i = 0; i < n; ++i) {
            const double d = (double)a[i] - (double)b[i];
            se += d * d;
        }
        const double mse = se / (double)n;
        out = mse <= 0 ? 999.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    }
    free(a);
    free(b);
    return out;
}

struct Side {
    std::vector<double> median_ms, p95_ms, wall_s, cpu_s, closed_s;
    long peak_mb = 0;
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_side_by_side OLD_RUN NEW_RUN [frames] [rounds=N] [views] [presets] [gl|vulkan] [startup]\n");
        return 2;
    }
    // Each build runs from a scratch folder of its own under the current one, linking its run folder's
    // program, packages and assets, where its screenshots land without touching the tree.
    const std::string here = std::filesystem::current_path().string();
    std::string dirs[2];
    for (int t = 0; t < 2; ++t) {
        const std::string run = std::filesystem::absolute(argv[1 + t]).string();
        if (access((run + "/tavrin-vero").c_str(), X_OK) != 0) {
            fprintf(stderr, "bench_side_by_side: %s/tavrin-vero is missing\n", run.c_str());
            return 1;
        }
        dirs[t] = here + (t ? "/bench-run-new" : "/bench-run-old");
        std::error_code ec;
        std::filesystem::remove_all(dirs[t], ec);
        std::filesystem::create_directories(dirs[t] + "/build");
        for (const char* name : {"tavrin-vero", "packages", "assets"})
            std::filesystem::create_symlink(run + "/" + name, dirs[t] + "/" + name, ec);
    }
    int frames = 30, rounds = 1;
    bool startup = false;
    std::string extra;      // switches given for both builds
    std::string extra_new;  // and for the new one only
    std::vector<std::string> views_wanted;
    std::vector<int> presets, backends;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a[0] >= '0' && a[0] <= '9') frames = atoi(a.c_str());
        else if (a.rfind("rounds=", 0) == 0) rounds = std::max(1, atoi(a.c_str() + 7));
        else if (a == "startup") startup = true;
        else if (a.rfind("new:", 0) == 0) extra_new += " " + a.substr(4);
        else if (a.find('=') != std::string::npos) extra += " " + a;
        else if (a == "gl") backends.push_back(0);
        else if (a == "vulkan") backends.push_back(1);
        else {
            bool preset = false;
            for (const Preset& p : kPresets)
                if (a == p.name) presets.push_back(p.value), preset = true;
            if (!preset) views_wanted.push_back(a);
        }
    }
    frames = std::max(frames, 24);  // the profiler's frame report needs more than 23
    if (views_wanted.empty() && !startup) views_wanted = {"start", "lake"};
    if (presets.empty()) presets = {0, 1};
    if (backends.empty()) backends = {0};
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1) load[0] = 0;
    printf("bench_side_by_side: old %s\n  new %s\n  %d frames a run, %d round(s), load average %.1f at the start\n",
           dirs[0].c_str(), dirs[1].c_str(), frames, rounds, load[0]);
    std::filesystem::create_directories("bench-shots");
    int failed = 0;

    if (startup) {
        for (int b : backends) {
            Side s[2];
            for (int r = 0; r < rounds; ++r)
                for (int k = 0; k < 2; ++k) {
                    const int t = (r & 1) ? 1 - k : k;
                    BenchRun run = bench_game_run("R3D_DEV=1 R3D_BENCH=1 R3D_RES=960x540" + extra + (t ? extra_new : ""), 1, b, dirs[t]);
                    if (run.status != 0) s[t].failed = true;
                    s[t].wall_s.push_back(run.wall_s);
                    if (run.closed_s > 0) s[t].closed_s.push_back(run.closed_s);
                    s[t].peak_mb = std::max(s[t].peak_mb, run.peak_rss_kb / 1024);
                }
            printf("\nstartup %-7s old %.2f s peak %ld MB | new %.2f s peak %ld MB | time x%.2f%s\n", kBackends[b],
                   median_of(s[0].wall_s), s[0].peak_mb, median_of(s[1].wall_s), s[1].peak_mb,
                   median_of(s[1].wall_s) > 0 ? median_of(s[0].wall_s) / median_of(s[1].wall_s) : 0.0,
                   s[0].failed || s[1].failed ? "  (a run failed)" : "");
            // A build that says when its frame was shown: that moment, before the exit frees the run's memory.
            for (int t = 0; t < 2; ++t)
                if (!s[t].closed_s.empty())
                    printf("        %-7s %s frame shown at %.2f s (median), process ended at %.2f s\n", "",
                           t ? "new" : "old", median_of(s[t].closed_s), median_of(s[t].wall_s));
            failed |= s[0].failed || s[1].failed;
        }
    }

    std::vector<BenchView> views;
    if (!views_wanted.empty()) {
        // The views read the map's files from a run folder.
        if (chdir(dirs[1].c_str()) == 0) views = bench_views_of_tavrin();
        if (chdir(here.c_str()) != 0) return 1;
    }
    // Times in ms; "x" columns are old over new; CPU is the whole run's, start-up included, in s.
    printf("\n%-6s %-8s %-7s | %9s %9s | %9s %9s | %6s %6s | %6s %6s | %7s %7s | %s\n", "view", "preset", "backend",
           "old med", "old p95", "new med", "new p95", "x med", "x p95", "oldCPU", "newCPU", "old MB", "new MB",
           "PSNR dB");
    fflush(stdout);
    for (const std::string& want : views_wanted) {
        const BenchView* v = bench_view_named(views, want);
        if (!v) {
            failed = 1;
            continue;
        }
        for (int p : presets)
            for (int b : backends) {
                Side s[2];
                std::string shot[2];
                for (int r = 0; r < rounds; ++r)
                    for (int k = 0; k < 2; ++k) {
                        const int t = (r & 1) ? 1 - k : k;
                        const std::string env = "R3D_DEV=1 R3D_PROF=1 R3D_FIXEDDT=1 R3D_RES=960x540 R3D_BENCH=" +
                                                std::to_string(frames) + " R3D_SHOT=" + std::to_string(frames - 1) +
                                                " " + v->env + extra + (t ? extra_new : "");
                        const std::string made = dirs[t] + "/build/valley.ppm";
                        std::error_code ec;
                        std::filesystem::remove(made, ec);
                        BenchRun run = bench_game_run(env, p, b, dirs[t]);
                        long long med = 0, p95 = 0;
                        if (run.status != 0 || !bench_frame_times(run.out, &med, &p95)) {
                            s[t].failed = true;
                            if (getenv("TV_BENCH_VERBOSE")) printf("%s\n", run.out.c_str());
                            continue;
                        }
                        s[t].median_ms.push_back((double)med / 1000.0);
                        s[t].cpu_s.push_back(run.cpu_s);
                        s[t].p95_ms.push_back((double)p95 / 1000.0);
                        s[t].peak_mb = std::max(s[t].peak_mb, run.peak_rss_kb / 1024);
                        shot[t] = "bench-shots/" + v->name + "-" + kPresets[p].name + "-" + kBackends[b] +
                                  (t ? "-new.ppm" : "-old.ppm");
                        std::filesystem::copy_file(made, shot[t], std::filesystem::copy_options::overwrite_existing,
                                                   ec);
                        if (ec) shot[t].clear();
                        else if (uint8_t* px = ppm_read_pixels(shot[t].c_str(), 1)) {
                            png_write(shot[t].substr(0, shot[t].size() - 4) + ".png", px, img_w, img_h, "");
                            free(px);
                        }
                        // TV_BENCH_VERBOSE=1 prints each run's pass times, 2 its whole output.
                        if (const char* verbose = getenv("TV_BENCH_VERBOSE"))
                            printf("%s\n", *verbose == '2' ? run.out.c_str()
                                                            : bench_block(run.out, "GPU time per pass").c_str());
                    }
                const double om = median_of(s[0].median_ms), op = median_of(s[0].p95_ms);
                const double nm = median_of(s[1].median_ms), np = median_of(s[1].p95_ms);
                const double psnr = shot[0].empty() || shot[1].empty() ? -1 : psnr_of(shot[0], shot[1]);
                printf("%-6s %-8s %-7s | %9.1f %9.1f | %9.1f %9.1f | %6.2f %6.2f | %6.1f %6.1f | %7ld %7ld | %.1f%s\n",
                       v->name.c_str(), kPresets[p].name, kBackends[b], om, op, nm, np, nm > 0 ? om / nm : 0.0,
                       np > 0 ? op / np : 0.0, median_of(s[0].cpu_s), median_of(s[1].cpu_s), s[0].peak_mb,
                       s[1].peak_mb, psnr,
                       s[0].failed || s[1].failed ? "  (a run failed)" : "");
                fflush(stdout);
                failed |= s[0].failed || s[1].failed;
            }
    }
    return failed;
}
