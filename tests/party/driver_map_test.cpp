// A party driver copy on another map joins a host on "tavrin": refused for the map, it switches to the
// host's, builds it and is welcomed on its second hello without a word to the player.
#include <gtest/gtest.h>

#include <string>

#include "driver_run.h"
#include "support/tmpdir.h"

TEST(PartyDrivers, JoinerSwitchesToTheHostsMap) {
    tvtest::TmpDir tmp("drvmap");
    const std::string t = tmp.path;
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    const std::string body =
        env + " XDG_DATA_HOME=" + t + "/h " + drv::driver + " --name Hosta --host 27415 --size 4 --seconds 200 > " + t +
        "/h.log 2>&1 &\nP=$!\n" + drv::wait_for(t + "/h.log", "driver: role 1", 1200) + env + " XDG_DATA_HOME=" + t +
        "/g " + drv::driver + " --name Guesto --map videz --join 127.0.0.1 --seconds 200 > " + t +
        "/g.log 2>&1 &\nP=\"$P $!\"\n" + drv::wait_for(t + "/g.log", "driver: role [34]", 1800) +
        "sleep 1\nkill $P 2>/dev/null\nwait\n";
    ASSERT_NE(drv::run_in_netns(body, 300.0), -2);
    const std::string h = drv::read_text(tmp / "h.log"), g = drv::read_text(tmp / "g.log");
    EXPECT_NE(h.find("net: refused a join: 3 tavrin\n"), std::string::npos) << h;
    EXPECT_EQ(drv::count_of(h, "net: refused a join:"), 1) << h;
    EXPECT_NE(h.find("net: welcomed pid 2 at site "), std::string::npos) << h;
    EXPECT_NE(g.find("driver: role 3\n"), std::string::npos) << g;
    EXPECT_EQ(g.find("driver: role 4"), std::string::npos) << g;
    EXPECT_NE(g.find("toast: You joined Hosta's party. Your tent is the orange one.\n"), std::string::npos) << g;
    // The only toast is the welcome's.
    EXPECT_EQ(drv::count_of(g, "toast: "), 1) << g;
}
