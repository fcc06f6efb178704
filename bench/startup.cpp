// A whole game start-up (renderer steps, planting, rocks, camp, first frame) as a child process, and
// its peak resident memory: the vegetation's atlases and instance arrays live in it, and under a
// software GPU so do the textures. Once with an empty cache folder (every tree atlas, card and the
// carpet baked), once with the folder that run filled (all read back), on OpenGL and on Vulkan
// (each backend with a cache folder of its own). Run from the run folder under a display:
//   cd build/run && xvfb-run -a ../bench/bench_startup
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// 0 OpenGL, 1 Vulkan: the switches a start-up on that backend adds.
const char* const kBackendEnv[2] = {"R3D_GFX=opengl", "R3D_GFX=vulkan"};

// The cache folders of this process's runs, one a backend: the cold start-up bakes the atlases
// into it, the cached one reads them back. Made on first use, removed at exit. TV_BENCH_CACHE_SEED
// names a filled cache folder (the game runs' own) copied in first, so that a cached start-up needs
// no cold one before it.
std::string cache_root[2];

const std::string& bench_cache(int backend) {
    if (cache_root[backend].empty()) {
        char dir[] = "/tmp/tvbench-cache-XXXXXX";
        if (mkdtemp(dir)) cache_root[backend] = dir;
        const char* seed = getenv("TV_BENCH_CACHE_SEED");
        std::error_code ec;
        if (!cache_root[backend].empty() && seed && *seed)
            std::filesystem::copy(seed, cache_root[backend], std::filesystem::copy_options::recursive, ec);
    }
    return cache_root[backend];
}

bool cache_filled(int backend) {
    std::error_code ec;
    const std::string& root = cache_root[backend];
    return !root.empty() && !std::filesystem::is_empty(root, ec) && !ec;
}

// Runs ./tavrin-vero for one frame with a scratch home and the given cache folder; the exit status
// (-1 when it could not start) and the child's own peak resident set in kB.
int run_game_once(int backend, const std::string& cache, long* peak_kb) {
    *peak_kb = 0;
    char home[] = "/tmp/tvbench-XXXXXX";
    if (!mkdtemp(home)) return -1;
    std::vector<std::string> env = {std::string("HOME=") + home, std::string("APPDATA=") + home,
                                    "XDG_CACHE_HOME=" + cache, "R3D_DEV=1", "R3D_BENCH=1", "SDL_AUDIODRIVER=dummy",
                                    kBackendEnv[backend]};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool ours = false;
        for (const char* p : {"HOME=", "APPDATA=", "LOCALAPPDATA=", "XDG_CACHE_HOME=", "R3D_", "SDL_AUDIODRIVER="})
            ours = ours || v.rfind(p, 0) == 0;
        if (!ours) env.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    char exe[] = "./tavrin-vero", play[] = "--play";
    char* argv[] = {exe, play, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    int status = -1;
    struct rusage ru = {};
    if (rc == 0 && wait4(pid, &status, 0, &ru) == pid) {
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        *peak_kb = ru.ru_maxrss;
    } else {
        status = -1;
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}

bool game_present(benchmark::State& state, int backend) {
    if (access("./tavrin-vero", X_OK) == 0 && !bench_cache(backend).empty()) return true;
    state.SkipWithError("run from the run folder: ./tavrin-vero is missing");
    return false;
}

// A start-up that bakes every atlas and the carpet (an empty cache folder); the argument is the backend.
void BM_GameStartup(benchmark::State& state) {
    const int backend = (int)state.range(0);
    if (!game_present(state, backend)) return;
    const std::string& root = cache_root[backend];
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        std::filesystem::create_directories(root, ec);
        state.ResumeTiming();
        if (run_game_once(backend, root, &peak) != 0) {
            state.SkipWithError("the game did not start and quit cleanly");
            return;
        }
    }
    state.counters["peak_rss_mb"] = (double)peak / 1024.0;
}
BENCHMARK(BM_GameStartup)->ArgName("vulkan")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A start-up that reads the atlases and the carpet from the cache folder (the cold run's, or one filled first).
void BM_GameStartupCached(benchmark::State& state) {
    const int backend = (int)state.range(0);
    if (!game_present(state, backend)) return;
    const std::string& root = cache_root[backend];
    long peak = 0;
    for (auto _ : state) {
        if (!cache_filled(backend)) {
            state.PauseTiming();
            run_game_once(backend, root, &peak);
            state.ResumeTiming();
        }
        if (run_game_once(backend, root, &peak) != 0) {
            state.SkipWithError("the game did not start and quit cleanly");
            return;
        }
    }
    state.counters["peak_rss_mb"] = (double)peak / 1024.0;
}
BENCHMARK(BM_GameStartupCached)->ArgName("vulkan")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    for (const std::string& root : cache_root)
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    return 0;
}
