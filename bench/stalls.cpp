// The frames a player meets, per view, preset and render scale: the title, the camp start, the lake,
// the lake's trail sign, the town and the camp of "videz", each a run of the game itself (--play with
// a scratch home whose settings hold the preset and the scale, the HUD shown, 960 x 540, a fixed time
// step), and its median, p99 and worst frame. The goal in every cell: p99 at most 2x the median and
// the worst at most 3x; a cell that misses it is marked. "title1000" adds one run of 1,000 title
// frames. Run from a run folder (build/run) under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" ../bench/bench_stalls [frames]
//       [title|camp|lake|sign|town|videz]... [low|default|high|ultra]... [scales=70,75,...]
//       [gl|vulkan]... [title1000] [trace]
// Unless given: 40 frames a run, every view, every preset, OpenGL, and the scales 50 to 100 % (every
// 1 % from 70 to 80, every 5 % elsewhere). The table takes hours in full; name a few cells for a
// quick look. Warm caches: run the game once with the same XDG_CACHE_HOME before measuring. "trace"
// prints each run's slowest frames and its frame-by-frame phase times after the cell's line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_game.h"

namespace {

struct Preset {
    const char* name;
    int value;
};
const Preset kPresets[] = {{"low", 0}, {"default", 1}, {"high", 2}, {"ultra", 3}};
const char* const kBackends[2] = {"gl", "vulkan"};

struct Times {
    long long median = 0, p95 = 0, p99 = 0, worst = 0;
};

// The four figures after a report's heading in a run's output, in us; false when it is missing.
bool times_after(const std::string& out, const char* heading, Times* t) {
    size_t at = out.find(heading);
    if (at == std::string::npos) return false;
    at = out.find("median", at);
    return at != std::string::npos && sscanf(out.c_str() + at, "median %lld  p95 %lld  p99 %lld  worst %lld", &t->median,
                                             &t->p95, &t->p99, &t->worst) == 4;
}

std::vector<int> default_scales() {
    std::vector<int> s;
    for (int p = 50; p < 70; p += 5) s.push_back(p);
    for (int p = 70; p <= 80; ++p) s.push_back(p);
    for (int p = 85; p <= 100; p += 5) s.push_back(p);
    return s;
}

// The views by name: camera switches after the run's own (title: none, the others in play).
std::vector<BenchView> player_views() {
    std::vector<BenchView> v = {{"title", ""}, {"camp", "R3D_GAME=play"}};
    for (const BenchView& t : bench_views_of_tavrin())
        if (t.name == "lake") v.push_back({"lake", "R3D_GAME=play " + t.env});
    v.push_back({"sign", "R3D_GAME=sign"});
    v.push_back({"town", "R3D_GAME=town"});
    v.push_back({"videz", "R3D_MAP=videz R3D_GAME=play"});
    return v;
}

// One cell's line; 1 when the cell misses the goal or its run failed. Beside the frame times, the
// p99 and worst of the process's CPU time per frame over its median (a slow frame that did no more
// work than the others waited for cores the machine's other programs held), and the load average
// over the last minute as the run ended.
int report(const char* view, const char* preset, int scale, const char* backend, const BenchRun& run, int frames) {
    Times t, c;
    if (run.status != 0 || !times_after(run.out, "REAL frame time (us):", &t) || t.median <= 0) {
        printf("%-6s %-8s %4d%% %-7s | run failed (status %d)\n", view, preset, scale, backend, run.status);
        fflush(stdout);
        return 1;
    }
    const double p99x = (double)t.p99 / (double)t.median, worstx = (double)t.worst / (double)t.median;
    const bool miss = p99x > 2.0 || worstx > 3.0;
    char cpu[32] = "    -     -";
    if (times_after(run.out, "\nprocess CPU per frame (us):", &c) && c.median > 0)
        snprintf(cpu, sizeof cpu, "%5.2f %5.2f", (double)c.p99 / (double)c.median, (double)c.worst / (double)c.median);
    double load = 0;
    if (getloadavg(&load, 1) < 1) load = 0;
    printf("%-6s %-8s %4d%% %-7s | %5d | %9.1f %9.1f %9.1f | %5.2f %5.2f | %s | %5.1f%s\n", view, preset, scale, backend,
           frames, t.median / 1000.0, t.p99 / 1000.0, t.worst / 1000.0, p99x, worstx, cpu, load,
           miss ? "  MISSES THE GOAL" : "");
    fflush(stdout);
    return miss ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 40;
    bool title1000 = false, trace = false;
    std::vector<std::string> wanted;
    std::vector<int> presets, backends, scales;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a[0] >= '0' && a[0] <= '9') frames = atoi(a.c_str());
        else if (a == "title1000") title1000 = true;
        else if (a == "trace") trace = true;
        else if (a == "gl") backends.push_back(0);
        else if (a == "vulkan") backends.push_back(1);
        else if (a.rfind("scales=", 0) == 0) {
            for (size_t at = 7; at < a.size();) {
                size_t end = a.find(',', at);
                if (end == std::string::npos) end = a.size();
                const int s = atoi(a.substr(at, end - at).c_str());
                if (s >= 50 && s <= 100) scales.push_back(s);
                at = end + 1;
            }
        } else {
            bool preset = false;
            for (const Preset& p : kPresets)
                if (a == p.name) presets.push_back(p.value), preset = true;
            if (!preset) wanted.push_back(a);
        }
    }
    frames = std::max(frames, 24);  // the profiler's frame report needs more than 23
    if (presets.empty()) presets = {0, 1, 2, 3};
    if (backends.empty()) backends = {0};
    if (scales.empty()) scales = default_scales();
    const std::vector<BenchView> views = player_views();
    if (wanted.empty() && !title1000)
        for (const BenchView& v : views) wanted.push_back(v.name);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1) load[0] = 0;
    printf("bench_stalls: %d frames a run, 960x540, load average %.1f at the start (times in ms)\n", frames, load[0]);
    printf("%-6s %-8s %5s %-7s | %5s | %9s %9s %9s | %5s %5s | %5s %5s | %5s\n", "view", "preset", "scale", "backend",
           "frames", "median", "p99", "worst", "p99/m", "wst/m", "cpu99", "cpuws", "load");
    fflush(stdout);
    // The trace's CPU times go beside every cell; its rows are printed only when asked for.
    const std::string base = "R3D_DEV=1 R3D_PROF=1 R3D_PROF_TRACE=1 R3D_FIXEDDT=1 R3D_RES=960x540 R3D_BENCH=";
    // The run's own slowest frames and trace, when asked for.
    auto detail = [trace](const BenchRun& run) {
        if (!trace) return;
        const size_t at = run.out.find("the 20 slowest frames");
        if (at != std::string::npos) printf("%s\n", run.out.substr(at).c_str());
        fflush(stdout);
    };
    int missed = 0;
    for (const std::string& name : wanted) {
        const BenchView* v = bench_view_named(views, name);
        if (!v) {
            missed = 1;
            continue;
        }
        for (int p : presets)
            for (int s : scales)
                for (int b : backends) {
                    const BenchRun run = bench_game_run(base + std::to_string(frames) + " " + v->env, p, b, "",
                                                        (float)s / 100.0f);
                    missed |= report(v->name.c_str(), kPresets[p].name, s, kBackends[b], run, frames);
                    detail(run);
                }
    }
    if (title1000)
        for (int b : backends) {
            // The title at the default preset and its own scale, as a new player first sees it.
            const BenchRun run = bench_game_run(base + "1000", 1, b);
            missed |= report("title", "default", 78, kBackends[b], run, 1000);
            detail(run);
        }
    return missed;
}
