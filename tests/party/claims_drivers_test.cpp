// Three party driver copies in a loopback-only network namespace: two guests press the use key on the
// same huckleberry bush; the host grants it to exactly one of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "support/tmpdir.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int count_of(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(ClaimDrivers, TwoGuestsOneBush) {
    if (access("/usr/bin/unshare", X_OK) != 0 || access("/usr/sbin/ip", X_OK) != 0 || geteuid() != 0)
        GTEST_SKIP() << "needs unshare, ip and root for a network namespace";
    tvtest::TmpDir tmp("claimdrv");
    const std::string d = TV_BINARY_DIR "/tools/partydriver";
    const std::string t = tmp.path;
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    auto wait_for = [&](const std::string& file, const std::string& text, int tenths) {
        return "for i in $(seq 1 " + std::to_string(tenths) + "); do grep -q '" + text + "' " + t + "/" + file +
               " && break; sleep 0.1; done\n";
    };
    // Each guest presses once the party has three members, and looks at the bush 4 s later.
    auto guest = [&](const char* name, const char* file) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + d + " --name " + name +
               " --join 127.0.0.1 --seconds 600 --at 0 await:3 --at 0 use:5 --at 0 wait:4 --at 0 look:5 > " + t +
               "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    const std::string script =
        "ip link set lo up || exit 3\n"
        "cd " TV_BINARY_DIR "/run\n" +
        env + " XDG_DATA_HOME=" + t + "/h " + d +
        " --name Hosta --host 27415 --size 4 --seconds 600 --at 0 await:3 --at 0 wait:5 --at 0 look:5 > " + t +
        "/h.log 2>&1 &\nP=$!\n" + wait_for("h.log", "driver: role 1", 3000) + guest("Guesta", "a") +
        guest("Guestb", "b") + wait_for("h.log", "driver: kind 5 ", 6000) +
        wait_for("a.log", "driver: kind 5 ", 600) + wait_for("b.log", "driver: kind 5 ", 600) +
        "kill $P 2>/dev/null\n"
        "wait\n";
    int p = process_spawn("/usr/bin/unshare", {"-n", "/bin/sh", "-c", script});
    ASSERT_GE(p, 0);
    int code = -1;
    for (int i = 0; i < 9000 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    const std::string h = read_text(tmp / "h.log"), a = read_text(tmp / "a.log"), b = read_text(tmp / "b.log");
    const std::string both = a + b;
    // One pick and one refusal between the two guests, and the bush gone on all three machines.
    EXPECT_EQ(count_of(both, "toast: Somebody got there first.\n"), 1) << a << b;
    EXPECT_EQ(count_of(both, "toast: Huckleberries."), 1) << a << b;
    EXPECT_EQ(count_of(both, "is already gathering that."), 0) << a << b;
    for (const std::string* log : {&h, &a, &b}) {
        EXPECT_NE(log->find("driver: kind 5 uid "), std::string::npos) << *log;
        EXPECT_EQ(count_of(*log, " active 1\n"), 0) << *log;
    }
}
