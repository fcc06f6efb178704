// Runs a shell script of party driver copies in a loopback-only network namespace and reads their logs.
#pragma once
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

namespace drv {

inline const std::string driver = TV_BINARY_DIR "/tools/partydriver";

// Where the party copies of a test run, best first: a network namespace of their own with only
// loopback (as root, or in a user namespace of their own without root); where neither can be made,
// the machine's own loopback, one such test at a time on the machine so that the fixed ports do not
// meet. TV_PARTY_NET=ns, userns or loopback picks one (to try the others).
enum NetPlace { NET_PLACE_LOOPBACK = 0, NET_PLACE_NS = 1, NET_PLACE_USERNS = 2 };

inline int run_and_wait(const std::string& cmd, const std::vector<std::string>& args, double limit_s) {
    int p = process_spawn(cmd.c_str(), args);
    if (p < 0) return -2;
    int code = -1;
    for (int i = 0; i < (int)(limit_s * 10) && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    return code;
}

inline NetPlace net_place() {
    static int place = -1;
    if (place >= 0) return (NetPlace)place;
    const char* pick = getenv("TV_PARTY_NET");
    const std::string want = pick ? pick : "";
    const bool tools = access("/usr/bin/unshare", X_OK) == 0 && access("/usr/sbin/ip", X_OK) == 0;
    if (want == "loopback") place = NET_PLACE_LOOPBACK;
    else if (want == "ns" || (want.empty() && tools && geteuid() == 0)) place = NET_PLACE_NS;
    else if (tools && run_and_wait("/usr/bin/unshare", {"-rn", "/usr/sbin/ip", "link", "set", "lo", "up"}, 20.0) == 0)
        place = NET_PLACE_USERNS;
    else place = NET_PLACE_LOOPBACK;
    return (NetPlace)place;
}

// The first line of every party script brings loopback up in its namespace.
inline const std::string lo_up = "ip link set lo up || exit 3\n";

// Starts the shell script where net_place says; on the machine's own loopback the line that brings
// loopback up is replaced by a wait for the machine-wide lock of these tests.
inline int spawn_party_script(std::string script) {
    const NetPlace place = net_place();
    if (place != NET_PLACE_LOOPBACK) return process_spawn("/usr/bin/unshare", {place == NET_PLACE_NS ? "-n" : "-rn", "/bin/sh", "-c", script});
    const size_t at = script.find(lo_up);
    const std::string lock = "exec 9>/tmp/tv-party-loopback.lock\n"
                             "command -v flock >/dev/null && { flock -w 1200 9 || exit 4; }\n";
    if (at != std::string::npos) script.replace(at, lo_up.size(), lock);
    else script = lock + script;
    return process_spawn("/bin/sh", {"-c", script});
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

// Runs script where net_place says, with the loopback link up and the run folder as working folder;
// kills it after limit_s seconds. Returns the script's exit code, -1 when it was killed.
inline int run_in_netns(const std::string& body, double limit_s) {
    const std::string script = lo_up + "cd " TV_BINARY_DIR "/run\n" + body;
    int p = spawn_party_script(script);
    if (p < 0) return -2;
    int code = -1;
    for (int i = 0; i < (int)(limit_s * 10) && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    return code;
}

}  // namespace drv
