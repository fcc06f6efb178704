// The shared night across three party driver copies in a loopback-only network namespace: turning
// in, getting up again, the host turning in last, and the new morning on every machine.
#include <gtest/gtest.h>

#include <string>

#include "driver_run.h"
#include "support/tmpdir.h"

namespace {

// Where a line first shows in a log; npos when never.
size_t at_of(const std::string& text, const std::string& line) { return text.find(line); }

TEST(NightDrivers, HostAndTwoGuestsTurnIn) {
    tvtest::TmpDir tmp("drvnight");
    const std::string& d = drv::driver;
    const std::string t = tmp.path;
    const std::string env = "R3D_DEV=1 R3D_NET_NOSTUN=1";
    auto wait_for = [&](const std::string& file, const std::string& text, int tenths) {
        return drv::wait_for(t + "/" + file, text, tenths);
    };
    // Each copy counts from the moment it sees the whole party; three seconds between steps cover the
    // skew between the copies.
    const std::string host_cues =
        "--at 0 await:3 --at 0 sleep --at 0 hour:20 --at 0 wait:12 --at 0 sleep --at 0 wait:3 --at 0 getup "
        "--at 0 wait:6 --at 0 sleep --at 0 wait:6 --at 0 clock --at 0 await:9";
    const std::string a_cues =
        "--at 0 await:3 --at 0 wait:6 --at 0 sleep --at 0 wait:3 --at 0 getup --at 0 wait:9 --at 0 sleep "
        "--at 0 wait:9 --at 0 clock --at 0 await:9";
    const std::string b_cues = "--at 0 await:3 --at 0 wait:11 --at 0 sleep --at 0 wait:16 --at 0 clock --at 0 await:9";
    auto copy = [&](const char* name, const char* file, const std::string& how, const std::string& cues) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + d + " --name " + name + " " + how +
               " --seconds 240 " + cues + " > " + t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    const std::string script =
        copy("Hosta", "h", "--host 27415 --size 4", host_cues) + wait_for("h.log", "driver: role 1", 3000) +
        copy("Guesta", "a", "--join 127.0.0.1", a_cues) + copy("Guestb", "b", "--join 127.0.0.1", b_cues) +
        wait_for("h.log", "driver: day ", 2400) + wait_for("a.log", "driver: day ", 600) +
        wait_for("b.log", "driver: day ", 600) +
        "kill $P 2>/dev/null\n"
        "wait\n";
    ASSERT_NE(drv::run_in_netns(script, 300), -2);
    const std::string h = drv::read_text(tmp / "h.log"), a = drv::read_text(tmp / "a.log"), b = drv::read_text(tmp / "b.log");
    // The host at 08:00 is refused.
    EXPECT_NE(at_of(h, "toast: Too early to sleep. Wait for the evening.\n"), std::string::npos) << h;
    // A guest first: the host and the other guest are still up.
    EXPECT_NE(at_of(a, "toast: Turned in. Waiting for 2 more.\n"), std::string::npos) << a;
    EXPECT_NE(at_of(a, "toast: You get up again.\n"), std::string::npos) << a;
    // With the first guest up again, Ben's and the host's turning in wait for it.
    EXPECT_NE(at_of(b, "toast: Turned in. Waiting for 2 more.\n"), std::string::npos) << b;
    const size_t waiting = at_of(h, "toast: Turned in. Waiting for one more.\n");
    EXPECT_NE(waiting, std::string::npos) << h;
    EXPECT_NE(at_of(h, "toast: You get up again.\n"), std::string::npos) << h;
    EXPECT_NE(at_of(a, "toast: Turned in. Waiting for one more.\n"), std::string::npos) << a;
    // The host turns in last: the night passes once, with the morning after it.
    EXPECT_EQ(drv::count_of(h, "toast: Everyone is in. The night goes by.\n"), 1) << h;
    const size_t in = at_of(h, "toast: Everyone is in. The night goes by.\n"), day = at_of(h, "toast: Day 2. ");
    EXPECT_NE(day, std::string::npos) << h;
    EXPECT_LT(waiting, in);
    EXPECT_LT(in, day);
    for (const std::string* g : {&a, &b})
        EXPECT_EQ(drv::count_of(*g, "toast: You slept well.\n") + drv::count_of(*g, "toast: You shivered through the night.\n"), 1)
            << *g;
    // 06:30 of the next day on every machine, after one rollover.
    for (const std::string* log : {&h, &a, &b}) EXPECT_NE(at_of(*log, "driver: day 2 hour 6.50\n"), std::string::npos) << *log;
}

}  // namespace
