// Two party driver copies in a loopback-only network namespace: a host whose valley's animals stand
// still (a driver steps no wildlife) and a guest stepping its copies. Three seconds after joining the
// guest's shown copies stand where the host's animals stand; beyond 700 m every copy hides once 6 s
// pass without an update, and back in reach they show again where they stood (the rotating pass, 36
// every 0.5 s, comes round to all of them within 3 s). The waits are of wall-clock time and the
// drivers step fixed frames, so they leave room for a loaded machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver_run.h"
#include "support/tmpdir.h"

namespace {

struct Seen {
    float x, z;
    int visible;
};

// The n-th "driver: animals" listing of a log, by nid.
std::map<int, Seen> listing(const std::string& log, int n) {
    std::map<int, Seen> out;
    std::istringstream in(log);
    std::string line;
    int at = -1;
    while (std::getline(in, line)) {
        if (line.rfind("driver: animals ", 0) == 0) {
            if (++at > n) break;
            continue;
        }
        int nid, v;
        float x, z;
        if (at == n && sscanf(line.c_str(), "driver: animal %d %f %f %d", &nid, &x, &z, &v) == 4) out[nid] = {x, z, v};
    }
    return out;
}

}  // namespace

TEST(AnimalCopiesDrivers, StillAnimalsCopiedHiddenAndBack) {
    tvtest::TmpDir tmp("drvanimals");
    const std::string t = tmp.path, d = drv::driver;
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    const std::string body =
        env + " XDG_DATA_HOME=" + t + "/h " + d + " --name Hosta --host 27433 --size 2 --seconds 120 --at 0 await:2 " +
        "--at 0 animals > " + t + "/h.log 2>&1 &\nP=$!\n" + drv::wait_for(t + "/h.log", "driver: role 1", 1200) +
        env + " XDG_DATA_HOME=" + t + "/g " + d + " --name Guesta --join 127.0.0.1:27433 --copies --seconds 100" +
        " --at 0 welcomes:1 --at 0 wait:3 --at 0 animals --at 0 shift:50000,0 --at 0 wait:12 --at 0 animals" +
        " --at 0 shift:-50000,0 --at 0 wait:8 --at 0 animals --at 0 quit > " + t + "/g.log 2>&1 &\nP=\"$P $!\"\n" +
        drv::wait_for(t + "/g.log", "driver: last screen", 1000) + "kill $P 2>/dev/null\nwait\n";
    ASSERT_NE(drv::run_in_netns(body, 200.0), -2);
    const std::string h = drv::read_text(t + "/h.log"), g = drv::read_text(t + "/g.log");
    ASSERT_NE(g.find("driver: role 3"), std::string::npos) << g;
    const std::map<int, Seen> host = listing(h, 0);
    const std::map<int, Seen> near = listing(g, 0), far = listing(g, 1), back = listing(g, 2);
    ASSERT_FALSE(host.empty()) << h;
    EXPECT_EQ(near.size(), host.size()) << "a copy of every animal";
    int shown = 0;
    for (const auto& [nid, c] : near) {
        const auto hit = host.find(nid);
        ASSERT_NE(hit, host.end()) << nid;
        if (c.visible != 1) continue;
        ++shown;
        EXPECT_LT(std::hypot(c.x - hit->second.x, c.z - hit->second.z), 0.05f) << "copy of " << nid;
    }
    EXPECT_GT(shown, 0) << g;
    for (const auto& [nid, c] : far) EXPECT_EQ(c.visible, 0) << "copy of " << nid << " beyond 700 m";
    int again = 0;
    for (const auto& [nid, c] : back) {
        const auto was = near.find(nid);
        if (was == near.end() || was->second.visible != 1) continue;
        again += c.visible == 1 ? 1 : 0;
        EXPECT_EQ(c.visible, 1) << "copy of " << nid << " back in reach";
        EXPECT_LT(std::hypot(c.x - was->second.x, c.z - was->second.z), 0.05f) << "copy of " << nid;
    }
    EXPECT_EQ(again, shown);
}
