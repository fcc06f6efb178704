// Party driver copies in a loopback-only network namespace: a host and two guests form a party and a
// chat line from one guest reaches the other once and never comes back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_run.h"
#include "platform/process.h"
#include "support/tmpdir.h"

using drv::count_of;
using drv::read_text;

// The host's log must show role 1 before either guest starts, but the guests then start without
// waiting for each other, so either may get pid 2. Guesta joins by code and Guestb by address,
// which covers both ways in.
TEST(PartyDrivers, HostAndTwoGuests) {
    tvtest::TmpDir tmp("drv");
    const std::string d = TV_BINARY_DIR "/tools/partydriver";
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    // The first line must stay identical to drv::lo_up: spawn_party_script looks for that text and
    // swaps it for the lock on the machine's own loopback. A wait loop that runs out, here after
    // 2400 x 0.1 s = 240 s, doesn't stop the script; the missing log line fails an expectation
    // later. The two seconds before the kill give a repeated chat line time to show up in the
    // logs.
    const std::string script =
        "ip link set lo up || exit 3\n"
        "cd " TV_BINARY_DIR "/run\n" +
        env + " XDG_DATA_HOME=" + tmp.path + "/h " + d + " --name Hosta --host 27415 --size 4 --seconds 240 --at 0 await:9 > " + tmp.path + "/h.log 2>&1 &\nP=$!\n" +
        "for i in $(seq 1 2400); do grep -q 'driver: role 1' " + tmp.path + "/h.log && break; sleep 0.1; done\n" +
        env + " XDG_DATA_HOME=" + tmp.path + "/a " + d + " --name Guesta --join DMC79-SAAAB --seconds 240 --at 0 await:3 --at 0 chat:hello-from-a --at 0 await:9 > " + tmp.path + "/a.log 2>&1 &\nP=\"$P $!\"\n" +
        env + " XDG_DATA_HOME=" + tmp.path + "/b " + d + " --name Guestb --join 127.0.0.1 --tent 5 --seconds 240 --at 0 await:9 > " + tmp.path + "/b.log 2>&1 &\nP=\"$P $!\"\n" +
        "for i in $(seq 1 2400); do grep -q 'toast: Guesta: hello-from-a' " + tmp.path + "/b.log && break; sleep 0.1; done\n"
        "sleep 2\n"
        // Command substitution runs in a subshell, where the job list is empty: the ids are kept.
        "kill $P 2>/dev/null\n"
        "wait\n";
    int p = drv::spawn_party_script(script);
    ASSERT_GE(p, 0);
    int code = -1;
    // -1 means still running, so this polls for up to 3000 x 0.1 s = 300 s and leaves code at -1
    // only on a timeout. The logs decide the result, so even a killed script goes on to the
    // expectations.
    for (int i = 0; i < 3000 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    const std::string h = read_text(tmp / "h.log"), a = read_text(tmp / "a.log"), b = read_text(tmp / "b.log");
    // Guesta's command line holds this same code as a literal, written before the host runs, so
    // the two must change together.
    EXPECT_NE(h.find("toast: Hosting. Your join code is DMC79-SAAAB.\n"), std::string::npos) << h;
    EXPECT_NE(h.find("net: hosting on port 27415, party of 4, world "), std::string::npos) << h;
    EXPECT_NE(h.find("net: welcomed pid 2 at site "), std::string::npos) << h;
    EXPECT_NE(h.find("net: welcomed pid 3 at site "), std::string::npos) << h;
    EXPECT_NE(b.find("toast: You joined Hosta's party. Your tent is the blue one.\n"), std::string::npos) << b;
    EXPECT_EQ(count_of(b, "toast: Guesta: hello-from-a\n"), 1) << b;
    // The sender shows its own line once and never receives it back.
    EXPECT_EQ(count_of(a, "hello-from-a"), 1) << a;
    // With the bare text counted once above, this shows that the one occurrence is the toast. A
    // received line, logged as "driver: chat from pid ...", would have made that count two.
    EXPECT_EQ(count_of(a, "toast: Guesta: hello-from-a\n"), 1) << a;
    EXPECT_EQ(count_of(h, "toast: Guesta: hello-from-a\n"), 1) << h;
}

// A host and four guests: the fourth guest's welcome fills its table, chat goes round once, a stopped
// guest is dropped and a stopped host ends its guests.
TEST(PartyDrivers, FiveCopiesAndStoppedMembers) {
    tvtest::TmpDir tmp("drv5");
    const std::string d = TV_BINARY_DIR "/tools/partydriver";
    const std::string t = tmp.path;
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";
    // The text lands inside single quotes as a grep pattern, so it can't contain a single quote.
    // File names are relative to the test's folder.
    auto wait_for = [&](const std::string& file, const std::string& text, int tenths) {
        return "for i in $(seq 1 " + std::to_string(tenths) + "); do grep -q '" + text + "' " + t + "/" + file +
               " && break; sleep 0.1; done\n";
    };
    // Adding to P leaves $! alone, so the script can still read the newest guest's id right after
    // this piece, as C=$! does for Guestc.
    auto guest = [&](const char* name, const char* file, const std::string& cues) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + d + " --name " + name +
               " --join 127.0.0.1 --seconds 600 " + cues + " > " + t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    // Each guest waits for the welcome of the one before, which fixes the pids: Guesta 2, Guestb
    // 3, Guestc 4, Guestd 5. SIGSTOP silences a copy without letting it say goodbye, so the others
    // have to notice by themselves. SIGCONT is needed at the end because a stopped process doesn't
    // act on SIGTERM until it continues, and wait would hang on it.
    const std::string script =
        "ip link set lo up || exit 3\n"
        "cd " TV_BINARY_DIR "/run\n" +
        env + " XDG_DATA_HOME=" + t + "/h " + d + " --name Hosta --host 27415 --size 6 --seconds 600 > " + t +
        "/h.log 2>&1 &\nH=$!\nP=$H\n" + wait_for("h.log", "driver: role 1", 3000) +
        guest("Guesta", "a", "--at 0 await:5 --at 0 chat:hello-from-a") + wait_for("h.log", "welcomed pid 2 ", 3000) +
        guest("Guestb", "b", "") + wait_for("h.log", "welcomed pid 3 ", 3000) +
        guest("Guestc", "c", "") + "C=$!\n" + wait_for("h.log", "welcomed pid 4 ", 3000) +
        guest("Guestd", "d", "") + wait_for("h.log", "welcomed pid 5 ", 3000) +
        wait_for("d.log", "toast: Guesta: hello-from-a", 1200) + "sleep 1\n"
        "kill -STOP $C\n" + wait_for("h.log", "Guestc lost the connection", 1200) +
        wait_for("a.log", "Guestc left the party", 600) +
        "kill -STOP $H\n" + wait_for("a.log", "Lost the connection to the host", 1200) +
        "kill -CONT $C $H\n"
        "kill $P 2>/dev/null\n"
        "wait\n";
    int p = drv::spawn_party_script(script);
    ASSERT_GE(p, 0);
    int code = -1;
    // Up to 9000 x 0.1 s = 900 s, longer than the 600 s each copy is given.
    for (int i = 0; i < 9000 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    const std::string h = read_text(tmp / "h.log"), a = read_text(tmp / "a.log"), b = read_text(tmp / "b.log"),
                      c = read_text(tmp / "c.log"), dd = read_text(tmp / "d.log");
    EXPECT_NE(h.find("net: welcomed pid 5 at site 4\n"), std::string::npos) << h;
    // The fourth guest's welcome names the host and the three guests before it, each on a pitch.
    for (const char* name : {"Hosta", "Guesta", "Guestb", "Guestc"})
        EXPECT_NE(dd.find(std::string("driver: member ") + name + " tent up\n"), std::string::npos) << dd;
    // Guestc counts too: it is stopped only a second after the line has reached Guestd.
    for (const std::string* log : {&b, &c, &dd}) EXPECT_EQ(count_of(*log, "toast: Guesta: hello-from-a\n"), 1) << *log;
    // The sender shows its own line once and never receives it back.
    EXPECT_EQ(count_of(a, "hello-from-a"), 1) << a;
    EXPECT_EQ(count_of(a, "toast: Guesta: hello-from-a\n"), 1) << a;
    EXPECT_NE(h.find("toast: Guestc lost the connection.\n"), std::string::npos) << h;
    // The host reports a lost connection, while the remaining guests are told that the member
    // left.
    for (const std::string* log : {&a, &b}) EXPECT_NE(log->find("toast: Guestc left the party.\n"), std::string::npos) << *log;
    // Only Guesta's log is checked, as the script waits for this message there alone before it
    // kills the other copies.
    EXPECT_NE(a.find("driver: ended: Lost the connection to the host.\n"), std::string::npos) << a;
}

// Under 20 % loss with 5 % duplication and reordering three copies form the party and 200 chat lines
// reach the other guest once each, in order.
TEST(PartyDrivers, ChatUnderLoss) {
    tvtest::TmpDir tmp("drvloss");
    const std::string d = TV_BINARY_DIR "/tools/partydriver";
    const std::string t = tmp.path;
    // The last field differs per copy: env(2) ends in 20,5,5,2.
    auto env = [](int seed) {
        return "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1 R3D_NET_FAULTS=20,5,5," + std::to_string(seed);
    };
    std::string lines;
    // Starting at 1000 keeps every number at four digits, line-1000 to line-1199, so the script's
    // grep for line-1199 can match only the last line.
    for (int i = 0; i < 200; ++i) lines += " --at 0 chat:line-" + std::to_string(1000 + i);
    // Guestb joins first and gets pid 2, which makes the sender Guesta pid 3, the pid that the
    // mark below looks for. The final three seconds let late duplicates reach the log.
    const std::string script =
        "ip link set lo up || exit 3\n"
        "cd " TV_BINARY_DIR "/run\n" +
        env(1) + " XDG_DATA_HOME=" + t + "/h " + d + " --name Hosta --host 27415 --size 4 --seconds 600 > " + t +
        "/h.log 2>&1 &\nP=$!\n"
        "for i in $(seq 1 3000); do grep -q 'driver: role 1' " + t + "/h.log && break; sleep 0.1; done\n" +
        env(2) + " XDG_DATA_HOME=" + t + "/b " + d + " --name Guestb --join 127.0.0.1 --seconds 600 > " + t +
        "/b.log 2>&1 &\nP=\"$P $!\"\n"
        "for i in $(seq 1 3000); do grep -q 'welcomed pid 2 ' " + t + "/h.log && break; sleep 0.1; done\n" +
        env(3) + " XDG_DATA_HOME=" + t + "/a " + d + " --name Guesta --join 127.0.0.1 --seconds 600 --at 0 await:3" +
        lines + " > " + t + "/a.log 2>&1 &\nP=\"$P $!\"\n"
        "for i in $(seq 1 3000); do grep -q 'line-1199' " + t + "/b.log && break; sleep 0.1; done\n"
        "sleep 3\n"
        "kill $P 2>/dev/null\n"
        "wait\n";
    int p = drv::spawn_party_script(script);
    ASSERT_GE(p, 0);
    int code = -1;
    for (int i = 0; i < 9000 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
    const std::string b = read_text(tmp / "b.log");
    std::vector<int> got;
    const std::string mark = "driver: chat from pid 3: line-";
    // Numbers are collected in log order, and atoi stops at the end of each line.
    for (size_t at = b.find(mark); at != std::string::npos; at = b.find(mark, at + 1))
        got.push_back(atoi(b.c_str() + at + mark.size()));
    std::vector<int> want;
    for (int i = 0; i < 200; ++i) want.push_back(1000 + i);
    // One comparison covers loss, repeats and order: 1000, 1002, 1001 fails just as 1000, 1001,
    // 1001 does. The log is cut to 2000 characters to keep a failure readable.
    EXPECT_EQ(got, want) << b.substr(0, 2000);
}
