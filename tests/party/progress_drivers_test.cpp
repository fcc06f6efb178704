// The party's shared progress across three party driver copies in a loopback-only network namespace:
// two guests' marks of a shared job merge on the host and come back to both, the host keeps its own
// fire watch, a guest's ready state is taken, a reward reaches both guests, and legends are told to
// everybody but the lucky hiker, once.
#include <gtest/gtest.h>

#include <string>

#include "driver_run.h"
#include "support/tmpdir.h"

namespace {

using drv::count_of;

// The last "driver: money M rep R" line's two numbers, and the first one's money.
struct Purse {
    int first_money = -1, money = -1, rep = -1;
};
Purse purse_of(const std::string& log) {
    Purse p;
    for (size_t at = log.find("driver: money "); at != std::string::npos; at = log.find("driver: money ", at + 1)) {
        int m = 0, r = 0;
        if (sscanf(log.c_str() + at, "driver: money %d rep %d", &m, &r) != 2) continue;
        if (p.first_money < 0) p.first_money = m;
        p.money = m;
        p.rep = r;
    }
    return p;
}

// A host "Hosta" and guests "Guesta" and "Guestb" on 127.0.0.1, each with its cues; the three logs.
struct ThreeLogs {
    bool ran = false;
    std::string h, a, b;
};
ThreeLogs three_copies(const tvtest::TmpDir& tmp, int seconds, int host_tenths, int limit, const std::string& host_cues,
                       const std::string& a_cues, const std::string& b_cues) {
    const std::string& d = drv::driver;
    const std::string t = tmp.path;
    const std::string env = "R3D_DEV=1 R3D_NET_NOSTUN=1";
    auto wait_for = [&](const std::string& file, const std::string& text, int tenths) {
        return drv::wait_for(t + "/" + file, text, tenths);
    };
    auto copy = [&](const char* name, const char* file, const std::string& how, const std::string& cues) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + d + " --name " + name + " " + how + " --seconds " +
               std::to_string(seconds) + " " + cues + " > " + t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    const std::string script =
        copy("Hosta", "h", "--host 27415 --size 4", host_cues) + wait_for("h.log", "driver: role 1", 3000) +
        copy("Guesta", "a", "--join 127.0.0.1", a_cues) + copy("Guestb", "b", "--join 127.0.0.1", b_cues) +
        wait_for("h.log", "driver: last screen", host_tenths) + wait_for("a.log", "driver: last screen", 300) +
        wait_for("b.log", "driver: last screen", 300) +
        "kill $P 2>/dev/null\n"
        "wait\n";
    ThreeLogs logs;
    logs.ran = drv::run_in_netns(script, limit) != -2;
    logs.h = drv::read_text(t + "/h.log");
    logs.a = drv::read_text(t + "/a.log");
    logs.b = drv::read_text(t + "/b.log");
    return logs;
}

TEST(ProgressDrivers, BoardsRewardsAndLegends) {
    tvtest::TmpDir tmp("progressdrv");
    const std::string long_text(250, 'x');
    // Each copy counts from the moment it sees the whole party; the steps are seconds apart to cover
    // the skew between the copies and the world state's half second.
    const std::string start = "--at 0 await:3 --at 0 job:1,1,0 ";
    const std::string host_cues = start +
                                  "--at 0 job:9,1,3 --at 0 job:4,1,0 --at 0 wait:14 --at 0 announce:40,-5,Well_done --at 0 wait:1 "
                                  "--at 0 announce:1,0," + long_text + " --at 0 wait:9 --at 0 trout --at 0 job:4,0,0 --at 0 wait:10 "
                                  "--at 0 show:1 --at 0 show:9 --at 0 wait:4 --at 0 quit";
    const std::string a_cues = start +
                               "--at 0 wait:4 --at 0 job:1,1,2 --at 0 wait:2 --at 0 job:9,1,7 --at 0 wait:4 "
                               "--at 0 show:9 --at 0 look:14 --at 0 rep:3 --at 0 purse --at 0 wait:8 --at 0 purse --at 0 wait:1 "
                               "--at 0 legend:2 --at 0 wait:7 --at 0 job:9,3,3 --at 0 wait:8 --at 0 show:1 "
                               "--at 0 show:9 --at 0 look:14 --at 0 wait:4 --at 0 quit";
    const std::string b_cues = start +
                               "--at 0 wait:6 --at 0 job:1,1,16 --at 0 wait:4 --at 0 look:14 --at 0 rep:3 --at 0 purse --at 0 wait:8 "
                               "--at 0 purse --at 0 wait:4 --at 0 legend:2 --at 0 wait:1 --at 0 legendas:1,8 --at 0 wait:11 --at 0 show:1 "
                               "--at 0 show:9 --at 0 look:14 --at 0 wait:4 --at 0 quit";
    const ThreeLogs run = three_copies(tmp, 150, 1500, 240, host_cues, a_cues, b_cues);
    ASSERT_TRUE(run.ran);
    const std::string &h = run.h, &a = run.a, &b = run.b;
    // Marks 2 and 16 of the morning rounds merge to 18 everywhere; the fire watch is the host's
    // progress with the guest's ready state.
    for (const std::string* log : {&h, &a, &b}) {
        EXPECT_EQ(count_of(*log, "driver: job 1 state 1 progress 18\n"), 1) << *log;
        EXPECT_EQ(count_of(*log, "driver: job 9 state 3 progress 3\n"), 1) << *log;
    }
    EXPECT_EQ(count_of(a, "driver: job 9 state 1 progress 3\n"), 1) << "the guest took the host's fire watch\n" << a;
    // Both rewards reached each guest once: $41 more, the reputation held at 0 and the long text's
    // first 200 bytes on the banner.
    for (const std::string* log : {&a, &b}) {
        const Purse p = purse_of(*log);
        EXPECT_EQ(p.money - p.first_money, 41) << *log;
        EXPECT_EQ(p.rep, 0) << *log;
        EXPECT_EQ(count_of(*log, " banner " + std::string(200, 'x') + "\n"), 1) << *log;
        // The lost hiker the host took stood on the guest, and went when the host dropped the job.
        const size_t up = log->find("driver: kind 14 uid "), gone = log->rfind("driver: kind 14 uid ");
        ASSERT_NE(up, std::string::npos) << *log;
        ASSERT_NE(up, gone) << *log;
        EXPECT_EQ(log->substr(log->find(" active ", up), 10), " active 1\n") << *log;
        EXPECT_EQ(log->substr(log->find(" active ", gone), 10), " active 0\n") << *log;
    }
    // Legends: Guesta's is told on the host and to Guestb, not to Guesta; Guestb's same legend tells
    // nobody; Guestb's catch in the host's name is dropped, not passed on; the host's trout is told to
    // each guest once.
    const std::string told = " got one of the valley's legends.\n";
    EXPECT_EQ(count_of(h, "toast: Guesta" + told), 1) << h;
    EXPECT_EQ(count_of(b, "toast: Guesta" + told), 1) << b;
    EXPECT_EQ(count_of(a, "toast: Guesta" + told), 0) << a;
    for (const std::string* log : {&h, &a, &b}) EXPECT_EQ(count_of(*log, "toast: Guestb" + told), 0) << *log;
    for (const std::string* log : {&a, &b}) EXPECT_EQ(count_of(*log, "toast: Hosta" + told), 1) << *log;
    EXPECT_EQ(count_of(h, "toast: Hosta" + told), 0) << h;
}

// A step every hiker must meet (a gear tier) in a party of three: two met, the host waits on the
// third by name; once the third reports, the step is met with nobody named, and 3/3 reaches the guests.
TEST(ProgressDrivers, EveryoneStepAcrossThreeCopies) {
    tvtest::TmpDir tmp("objdrv");
    const std::string start = "--at 0 await:3 --at 0 chapter:5,0,1 ";
    const std::string host_cues = start + "--at 0 gear:0,1 --at 0 wait:6 --at 0 objtext --at 0 wait:6 --at 0 objtext "
                                          "--at 0 wait:5 --at 0 quit";
    const std::string a_cues = start + "--at 0 gear:0,1 --at 0 wait:2 --at 0 objreport --at 0 wait:13 --at 0 objtext "
                                       "--at 0 wait:2 --at 0 quit";
    const std::string b_cues = start + "--at 0 wait:2 --at 0 objreport --at 0 wait:6 --at 0 gear:0,1 --at 0 objreport "
                                       "--at 0 wait:7 --at 0 objtext --at 0 wait:2 --at 0 quit";
    const ThreeLogs run = three_copies(tmp, 120, 1200, 200, host_cues, a_cues, b_cues);
    ASSERT_TRUE(run.ran);
    const std::string &h = run.h, &a = run.a, &b = run.b;
    const size_t waiting = h.find("driver: step text 2/3 waiting Guestb done 0\n");
    const size_t met = h.find("driver: step text 3/3 waiting  done 1\n");
    EXPECT_NE(waiting, std::string::npos) << h;
    EXPECT_NE(met, std::string::npos) << h;
    EXPECT_LT(waiting, met) << h;
    // A guest's text comes from the host's summary; naming the missing is the host's.
    for (const std::string* log : {&a, &b}) EXPECT_EQ(count_of(*log, "driver: step text 3/3 waiting  done "), 1) << *log;
}

// The host closes the arc's last chapter: each guest reaches the end of its trip; the one outside a
// survey signs its Ledger with $100 to the home purse, the one in a survey leaves the Ledger alone.
TEST(ProgressDrivers, ArcDoneEndsEveryGuestsTrip) {
    tvtest::TmpDir tmp("arcdrv");
    const std::string host_cues = "--at 0 await:3 --at 0 arc:1,0,1 --at 0 flag:0 --at 0 wait:4 --at 0 progress "
                                  "--at 0 wait:5 --at 0 quit";
    const std::string a_cues = "--at 0 await:3 --at 0 home --at 0 wait:8 --at 0 home --at 0 wait:2 --at 0 quit";
    const std::string b_cues = "--at 0 await:3 --at 0 insurvey --at 0 home --at 0 wait:8 --at 0 home --at 0 wait:2 --at 0 quit";
    const ThreeLogs run = three_copies(tmp, 120, 1200, 200, host_cues, a_cues, b_cues);
    ASSERT_TRUE(run.ran);
    const std::string &h = run.h, &a = run.a, &b = run.b;
    EXPECT_NE(h.find("driver: screen 5\n"), std::string::npos) << h;
    for (const std::string* log : {&a, &b}) EXPECT_NE(log->find("driver: screen 5\n"), std::string::npos) << *log;
    const size_t before = a.find("driver: ledger 0 purse "), after = a.rfind("driver: ledger 1 purse ");
    ASSERT_NE(before, std::string::npos) << a;
    ASSERT_NE(after, std::string::npos) << a;
    EXPECT_EQ(drv::number_after(a.substr(after), "purse ") - drv::number_after(a.substr(before), "purse "), 100) << a;
    EXPECT_EQ(count_of(b, "driver: ledger 1 "), 0) << b;
    EXPECT_EQ(count_of(b, "driver: ledger 0 "), 2) << b;
}

}  // namespace
