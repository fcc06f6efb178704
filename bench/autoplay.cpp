// The automatic player's play-through (tests/autoplay.sh: every start-up, the frames, the saves and
// the continues) as a child process: its wall time and the processor time of it and everything it
// started, which is what one core spends on it. Run from the run folder under a display, on one core:
//   cd build/run && taskset -c 2 xvfb-run -a ../bench/bench_autoplay [chapters]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

double now_s() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

double cpu_s(const rusage& u) {
    return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + (double)u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string chapters = argc > 1 ? argv[1] : "9";
    const std::string script = std::string(TV_SOURCE_DIR) + "/tests/autoplay.sh";
    const std::string game = "./tavrin-vero";
    const char* args[] = {"bash", script.c_str(), game.c_str(), chapters.c_str(), nullptr};
    const double t0 = now_s();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "bash", nullptr, nullptr, const_cast<char* const*>(args), environ) != 0) {
        printf("bench_autoplay: cannot start %s\n", script.c_str());
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double wall = now_s() - t0;
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const int ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    printf("bench_autoplay: %s chapters %s: wall %.1f s, processor %.1f s (budget 300 s of one core)\n", chapters.c_str(),
           ok ? "played" : "FAILED", wall, cpu_s(u));
    return ok ? 0 : 1;
}
