// Three party driver copies in a loopback-only network namespace: two guests press the use key on the
// same huckleberry bush; the host grants it to exactly one of them.
#include <gtest/gtest.h>

#include <string>

#include "driver_run.h"
#include "support/tmpdir.h"

using drv::count_of;
using drv::read_text;

TEST(ClaimDrivers, TwoGuestsOneBush) {
    tvtest::TmpDir tmp("claimdrv");
    const std::string& d = drv::driver;
    const std::string t = tmp.path;
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    auto wait_for = [&](const std::string& file, const std::string& text, int tenths) {
        return drv::wait_for(t + "/" + file, text, tenths);
    };
    // Each guest presses once the party has three members, and looks at the bush 4 s later.
    auto guest = [&](const char* name, const char* file) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + d + " --name " + name +
               " --join 127.0.0.1 --seconds 600 --at 0 await:3 --at 0 use:5 --at 0 wait:4 --at 0 look:5 > " + t +
               "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    const std::string script =
        env + " XDG_DATA_HOME=" + t + "/h " + d +
        " --name Hosta --host 27415 --size 4 --seconds 600 --at 0 await:3 --at 0 wait:5 --at 0 look:5 > " + t +
        "/h.log 2>&1 &\nP=$!\n" + wait_for("h.log", "driver: role 1", 3000) + guest("Guesta", "a") +
        guest("Guestb", "b") + wait_for("h.log", "driver: kind 5 ", 6000) +
        wait_for("a.log", "driver: kind 5 ", 600) + wait_for("b.log", "driver: kind 5 ", 600) +
        "kill $P 2>/dev/null\n"
        "wait\n";
    ASSERT_NE(drv::run_in_netns(script, 900), -2);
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
