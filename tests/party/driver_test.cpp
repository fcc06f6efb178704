// Party driver copies in a loopback-only network namespace: a host and two guests form a party and a
// chat line from one guest reaches the other once and never comes back.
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

TEST(PartyDrivers, HostAndTwoGuests) {
    if (access("/usr/bin/unshare", X_OK) != 0 || access("/usr/sbin/ip", X_OK) != 0 || geteuid() != 0)
        GTEST_SKIP() << "needs unshare, ip and root for a network namespace";
    tvtest::TmpDir tmp("drv");
    const std::string d = TV_BINARY_DIR "/tools/partydriver";
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    const std::string script =
        "ip link set lo up || exit 3\n"
        "cd " TV_BINARY_DIR "/run\n" +
        env + " XDG_DATA_HOME=" + tmp.path + "/h " + d + " --name Hosta --host 27415 --size 4 --seconds 240 --at 0 await:9 > " + tmp.path + "/h.log 2>&1 &\n"
        "pids=$!\n" +
        "for i in $(seq 1 2400); do grep -q 'driver: role 1' " + tmp.path + "/h.log && break; sleep 0.1; done\n" +
        env + " XDG_DATA_HOME=" + tmp.path + "/a " + d + " --name Guesta --join DMC79-SAAAB --seconds 240 --at 0 await:3 --at 0 chat:hello-from-a --at 0 await:9 > " + tmp.path + "/a.log 2>&1 &\n"
        "pids=\"$pids $!\"\n" +
        env + " XDG_DATA_HOME=" + tmp.path + "/b " + d + " --name Guestb --join 127.0.0.1 --tent 5 --seconds 240 --at 0 await:9 > " + tmp.path + "/b.log 2>&1 &\n"
        "pids=\"$pids $!\"\n" +
        "for i in $(seq 1 2400); do grep -q 'toast: Guesta: hello-from-a' " + tmp.path + "/b.log && break; sleep 0.1; done\n"
        "sleep 2\n"
        "kill $pids 2>/dev/null\n"
        "wait\n";
    int p = process_spawn("/usr/bin/unshare", {"-n", "/bin/sh", "-c", script});
    ASSERT_GE(p, 0);
    int code = -1;
    for (int i = 0; i < 3000 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    const std::string h = read_text(tmp / "h.log"), a = read_text(tmp / "a.log"), b = read_text(tmp / "b.log");
    EXPECT_NE(h.find("toast: Hosting. Your join code is DMC79-SAAAB.\n"), std::string::npos) << h;
    EXPECT_NE(h.find("net: hosting on port 27415, party of 4, world "), std::string::npos) << h;
    EXPECT_NE(h.find("net: welcomed pid 2 at site "), std::string::npos) << h;
    EXPECT_NE(h.find("net: welcomed pid 3 at site "), std::string::npos) << h;
    EXPECT_NE(b.find("toast: You joined Hosta's party. Your tent is the blue one.\n"), std::string::npos) << b;
    EXPECT_EQ(count_of(b, "toast: Guesta: hello-from-a\n"), 1) << b;
    EXPECT_EQ(count_of(a, "hello-from-a"), 0) << a;
    EXPECT_EQ(count_of(h, "toast: Guesta: hello-from-a\n"), 1) << h;
}
