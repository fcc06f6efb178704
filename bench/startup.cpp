// A whole game start-up (renderer steps, planting, rocks, camp, first frame) as a child process, and
// its peak resident memory: the vegetation's atlases and instance arrays live in it, and under a
// software GPU so do the textures. Run from the run folder under a display:
//   cd build/run && xvfb-run -a ../bench/bench_startup
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs ./tavrin-vero for one frame with a scratch home; the exit status, -1 when it could not start.
int run_game_once() {
    char home[] = "/tmp/tvbench-XXXXXX";
    if (!mkdtemp(home)) return -1;
    std::vector<std::string> env = {std::string("HOME=") + home, std::string("APPDATA=") + home, "R3D_DEV=1",
                                    "R3D_BENCH=1", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("HOME=", 0) && v.rfind("APPDATA=", 0) && v.rfind("R3D_", 0) && v.rfind("SDL_AUDIODRIVER=", 0))
            env.push_back(v);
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
    if (rc == 0 && waitpid(pid, &status, 0) == pid) status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else status = -1;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}

void BM_GameStartup(benchmark::State& state) {
    if (access("./tavrin-vero", X_OK) != 0) {
        state.SkipWithError("run from the run folder: ./tavrin-vero is missing");
        return;
    }
    for (auto _ : state) {
        if (run_game_once() != 0) {
            state.SkipWithError("the game did not start and quit cleanly");
            return;
        }
    }
    // The largest resident set of any start-up above.
    struct rusage ru;
    getrusage(RUSAGE_CHILDREN, &ru);
    state.counters["peak_rss_mb"] = (double)ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_GameStartup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
