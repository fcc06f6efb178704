// Party driver copies in a loopback-only network namespace: a full party of twelve with long names,
// and hiker states relayed by distance.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "driver_run.h"
#include "net_fixture.h"
#include "support/tmpdir.h"

namespace {

const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";

// Every pid named by "driver: announced pid P" lines.
std::vector<int> announced(const std::string& log) {
    std::vector<int> out;
    const std::string mark = "driver: announced pid ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        out.push_back(atoi(log.c_str() + at + mark.size()));
    return out;
}

}  // namespace

// Twelve copies, every name 12 bytes long: every welcome carries the world state and the key (read
// after it) and names every member before it, each with its tent up.
TEST(PartyDrivers, TwelveCopiesWithLongNames) {
    tvtest::TmpDir tmp("drv12");
    const std::string t = tmp.path;
    const int guests = 11;
    std::string body = env + " XDG_DATA_HOME=" + t + "/h " + drv::driver +
                       " --name HostTheHiker --host 27415 --size 12 --seconds 300 > " + t + "/h.log 2>&1 &\nH=$!\n" +
                       drv::wait_for(t + "/h.log", "driver: role 1", 1200) + "G=\n";
    // A copy starts once the copy two before it has built its world, so that no more than two copies
    // are in the model loading of the world build (a copy's peak memory) at once.
    for (int g = 1; g <= guests; ++g) {
        char name[16];
        snprintf(name, sizeof name, "Guest%02dhiker", g);
        if (g > 2) body += drv::wait_for(t + "/g" + std::to_string(g - 2) + ".log", "driver: role 2", 600);
        body += env + " XDG_DATA_HOME=" + t + "/g" + std::to_string(g) + " " + drv::driver + " --name " + name +
                " --join 127.0.0.1 --seconds 150 --at 0 await:12 --at 0 quit > " + t + "/g" + std::to_string(g) +
                ".log 2>&1 &\nG=\"$G $!\"\n";
    }
    // Waits for the guests, keeping the largest total resident size of all copies.
    body += "M=0\n"
            "while :; do\n"
            "  S=0; A=0\n"
            "  for p in $H $G; do r=$(awk '/^VmRSS/ {print $2}' /proc/$p/status 2>/dev/null); "
            "[ -n \"$r\" ] && S=$((S + r)); done\n"
            "  [ $S -gt $M ] && M=$S\n"
            "  for p in $G; do kill -0 $p 2>/dev/null && A=1; done\n"
            "  [ $A = 0 ] && break\n"
            "  sleep 0.2\n"
            "done\n"
            "echo $M > " + t + "/rss\n"
            "kill $H 2>/dev/null\nwait\n";
    const double t0 = net_test_now();
    ASSERT_NE(drv::run_in_netns(body, 400.0), -2);
    printf("twelve copies ran %.0f s\n", net_test_now() - t0);
    const std::string h = drv::read_text(tmp / "h.log");
    const std::string key_mark = "driver: key ";
    const size_t at = h.find(key_mark);
    ASSERT_NE(at, std::string::npos) << h;
    const std::string key = h.substr(at + key_mark.size(), h.find('\n', at) - at - key_mark.size());
    ASSERT_FALSE(key.empty()) << h;
    EXPECT_NE(h.find("net: welcomed pid 12 at site "), std::string::npos) << h;
    const int rss_kb = atoi(drv::read_text(tmp / "rss").c_str());
    printf("twelve copies together peaked at %d MB resident\n", rss_kb / 1024);
    EXPECT_LT(rss_kb, 3 * 1024 * 1024) << "twelve headless copies";

    for (int g = 1; g <= guests; ++g) {
        const std::string log = drv::read_text(tmp / ("g" + std::to_string(g) + ".log"));
        SCOPED_TRACE("guest " + std::to_string(g));
        const int pid = drv::number_after(log, "net: joined as pid ");
        ASSERT_GE(pid, 2) << log;
        EXPECT_NE(log.find("driver: key " + key + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("driver: members 12\n"), std::string::npos) << log;
        // Members who joined before this guest and were announced to it came behind its welcome, and
        // only when the welcome was full: beside the world state with its sections and the key, names of
        // 12 bytes leave room for seven members.
        const int welcome = drv::number_after(log, "driver: welcome of ");
        EXPECT_GT(welcome, 0) << log;
        EXPECT_LE(welcome, 1160) << log;
        if (g == guests) printf("the welcome of the last guest started: %d bytes\n", welcome);
        std::set<int> behind;
        for (int p : announced(log))
            if (p < pid) behind.insert(p);
        if (!behind.empty()) {
            EXPECT_GT(welcome + 72, 1160) << log;
        }
        // Whether named by the welcome or behind it, each earlier member has its tent up. A guest that
        // joined while this one built its valley may be listed too, with or without its tent.
        EXPECT_NE(log.find("driver: member HostTheHiker tent up\n"), std::string::npos) << log;
        EXPECT_GE(drv::count_of(log, " tent up\n"), pid - 1) << log;
    }
}

// Guest A stands at the origin, B 200 m away and C 149 m away: the host relays every other of A's
// states to B and every one to C.
TEST(PartyDrivers, StatesRelayedByDistance) {
    tvtest::TmpDir tmp("drvdist");
    const std::string t = tmp.path;
    auto copy = [&](const char* name, const char* file, const std::string& args) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + drv::driver + " --name " + name + " " + args + " > " +
               t + "/" + file + ".log 2>&1 &\n";
    };
    const std::string body =
        copy("Hosta", "h", "--host 27415 --size 4 --seconds 120") + "H=$!\n" +
        drv::wait_for(t + "/h.log", "driver: role 1", 1200) +
        copy("Guesta", "a", "--join 127.0.0.1 --seconds 120 --at 0 await:2 --at 0 pos:0,0") + "G=$!\n" +
        drv::wait_for(t + "/h.log", "welcomed pid 2 ", 1200) +
        // B and C start together and count for the same 12 s of their own clocks.
        copy("Guestb", "b", "--join 127.0.0.1 --seconds 12 --at 0 await:3 --at 0 pos:200,0") + "G=\"$G $!\"\n" +
        copy("Guestc", "c", "--join 127.0.0.1 --seconds 12 --at 0 await:3 --at 0 pos:0,149") + "G=\"$G $!\"\n" +
        drv::wait_for(t + "/b.log", "driver: states from pid", 1200) +
        drv::wait_for(t + "/c.log", "driver: states from pid", 1200) + "kill $H $G 2>/dev/null\nwait\n";
    ASSERT_NE(drv::run_in_netns(body, 120.0), -2);
    const std::string a = drv::read_text(tmp / "a.log"), b = drv::read_text(tmp / "b.log"),
                      c = drv::read_text(tmp / "c.log");
    const int apid = drv::number_after(a, "net: joined as pid ");
    ASSERT_EQ(apid, 2) << a;
    const int at_200 = drv::number_after(b, "driver: states from pid 2: ");
    const int at_149 = drv::number_after(c, "driver: states from pid 2: ");
    printf("states from A: %d at 200 m, %d at 149 m\n", at_200, at_149);
    ASSERT_GT(at_149, 40) << c;
    // A sends ten states a second; the first few reach B before its own position reaches the host.
    EXPECT_NEAR((double)at_200 / at_149, 0.5, 0.12) << "200 m: " << at_200 << ", 149 m: " << at_149;
}
