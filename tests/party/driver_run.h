// Runs a shell script of party driver copies in a loopback-only network namespace and reads their logs.
#pragma once
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"

namespace drv {

inline const std::string driver = TV_BINARY_DIR "/tools/partydriver";

inline bool netns_available() {
    return access("/usr/bin/unshare", X_OK) == 0 && access("/usr/sbin/ip", X_OK) == 0 && geteuid() == 0;
}

inline std::string read_text(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline int count_of(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// The integer after the first `mark` in text, or -1.
inline int number_after(const std::string& text, const std::string& mark) {
    const size_t at = text.find(mark);
    return at == std::string::npos ? -1 : atoi(text.c_str() + at + mark.size());
}

// A shell loop waiting up to tenths / 10 seconds for text to appear in file.
inline std::string wait_for(const std::string& file, const std::string& text, int tenths) {
    return "for i in $(seq 1 " + std::to_string(tenths) + "); do grep -q '" + text + "' " + file +
           " 2>/dev/null && break; sleep 0.1; done\n";
}

// Runs script under `unshare -n` with the loopback link up and the run folder as working folder;
// kills it after limit_s seconds. Returns the script's exit code, -1 when it was killed.
inline int run_in_netns(const std::string& body, double limit_s) {
    const std::string script = "ip link set lo up || exit 3\ncd " TV_BINARY_DIR "/run\n" + body;
    int p = process_spawn("/usr/bin/unshare", {"-n", "/bin/sh", "-c", script});
    if (p < 0) return -2;
    int code = -1;
    for (int i = 0; i < (int)(limit_s * 10) && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    return code;
}

}  // namespace drv
