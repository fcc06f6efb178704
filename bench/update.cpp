// Updater costs: the in-process digest check of a 64 MiB package (4 MiB a poll, as the launcher runs
// it) beside sha256sum on the same file, and the Update program's apply of a 100 MB package (verify,
// unpack, switch). Usage: bench_update [path of the Update program, default ./Update].
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "services/update.h"
#include "services/update_pkg.h"

static double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

static std::string filler(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = (char)(seed >> 16);
    }
    return s;
}

int main(int argc, char** argv) {
    const std::string update_exe = argc > 1 ? argv[1] : "./Update";
    char tmpl[] = "/tmp/tv-bench-update-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    setenv("R3D_DEV", "1", 1);
    setenv("R3D_UPDATE_ROOT", dir.c_str(), 1);
    setenv("R3D_UPDATE_PACKAGES", (dir + "/packages").c_str(), 1);
    dev_switch_state = -1;
    mkdir_p(dir + "/packages");

    // Digest: the updater's own check, polled until it ends (the empty feed digest fails it, so it
    // never goes on to install).
    const std::string orig = dir + "/orig.nupkg", pkg = dir + "/packages/p.nupkg";
    file_write_atomic(orig, filler((size_t)64 << 20, 7));
    const double mb = 64.0 * 1048576.0 / 1e6;
    double best = 1e9;
    int polls = 0;
    for (int run = 0; run < 5; ++run) {
        update_reset();
        update_run.plan.push_back({"p.nupkg", "", "0.7.0", "p.nupkg", 64 << 20, 0});
        unlink(pkg.c_str());
        if (link(orig.c_str(), pkg.c_str()) != 0) return 1;
        const auto t0 = std::chrono::steady_clock::now();
        update_hash_start(0);
        polls = 0;
        while (update_run.state == 3) {
            update_poll();
            ++polls;
        }
        best = std::min(best, seconds_since(t0));
    }
    printf("digest in process: %.0f MB/s (64 MiB in %d polls)\n", mb / best, polls);
    const auto t1 = std::chrono::steady_clock::now();
    if (system(("sha256sum '" + orig + "' > /dev/null").c_str()) == 0)
        printf("sha256sum: %.0f MB/s\n", mb / seconds_since(t1));

    // Apply of a 100 MB package of 100 files.
    Upkg full{0, "0.7.0", "", {}, {}};
    for (int i = 0; i < 100; ++i)
        full.files.push_back({"assets/part" + std::to_string(i) + ".bin", filler(1000000, 100 + i), 0644});
    full.files.push_back({"tavrin-vero", "#!/bin/sh\n", 0755});
    const std::string full_path = dir + "/packages/full.nupkg";
    file_write_atomic(full_path, upkg_bytes(full));
    const auto t2 = std::chrono::steady_clock::now();
    const std::string cmd = "R3D_DEV=1 R3D_UPDATE_ROOT='" + dir + "' '" + update_exe +
                            "' apply --silent --waitPid 0 --package '" + full_path + "' > /dev/null";
    const int rc = system(cmd.c_str());
    const double s = seconds_since(t2);
    printf("Update apply of 100 MB: %.2f s (%.0f MB/s), exit %d\n", s, 100.0 / s, rc);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
