// Runs a shell command line and collects its standard output and exit code.
#pragma once
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tvtest {

struct CmdRun {
    int rc;
    std::string out;
};

inline CmdRun run_command(const std::string& cmd) {
    CmdRun r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace tvtest
