// The network test harness: the chat hook's cue queue, the verdict frame from the developer gate, the
// reading operations with nothing to read, and the hand-over test between three driver copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "driver_run.h"
#include "game/trip/toast.h"
#include "game/camp/world_things.h"
#include "party/net.h"
#include "party/nettest.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "platform/process.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

// Each row feeds one line to chat_on_line and expects one of three outcomes: shown as a toast,
// queued as a cue, or dropped. Roles -1 and 0 show "cue:take" as plain chat, role 2 queues it, and
// a line from pid 3, our own pid here, is neither shown nor queued. A bare "cue" without the colon
// stays chat even with a role.
TEST(NetTest, ChatHookQueuesCuesOnlyWithARole) {
    struct Case {
        int role;
        int from;
        const char* text;
        bool shown;
        bool queued;
    } cases[] = {
        {-1, 1, "cue:take", true, false},
        {0, 1, "cue:take", true, false},
        {2, 1, "cue:take", false, true},
        {2, 3, "cue:print", false, false},  // the own echo
        {2, 1, "hello", true, false},
        {1, 2, "cue", true, false},
    };
    ply_init();
    net_self_pid = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.role);
        nettest_role = c.role;
        // The queue and the toasts are emptied for each row because the checks below count
        // entries; leftovers from an earlier row would be counted too.
        nettest_cues.clear();
        toast_clear();
        // A marker that no row sends, so an unchanged value shows that the hook left the last line
        // alone.
        chat_last_line = "before";
        chat_on_line(c.from, c.text);
        EXPECT_EQ(toast_lines.count == 1, c.shown);
        EXPECT_EQ(chat_last_line != "before", c.shown) << "a queued cue is never the last line heard";
        // Fatal on a mismatch, since the next check indexes the first element.
        ASSERT_EQ(nettest_cues.size(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(nettest_cues[0], c.text);
        }
    }
    nettest_role = -1;
    net_self_pid = 0;
}

TEST(NetTest, VerdictFrameAndEmptyReadings) {
    // The frame count matters only while R3D_DEV is "1": then "600" gives 600 and the unreadable
    // "x" gives 0. An unset count, or a gate that is unset or "0", gives the default 900.
    struct Case {
        const char* dev;
        const char* frames;
        int verdict;
    } cases[] = {{"1", "600", 600}, {"1", "x", 0}, {"1", nullptr, 900}, {nullptr, "600", 900}, {"0", "600", 900}};
    for (const Case& c : cases) {
        tvtest::EnvGuard dev("R3D_DEV", c.dev);
        tvtest::EnvGuard frames("R3D_NET_FRAMES", c.frames);
        // Both remembered gate states go back to -1 after the guards have changed the environment,
        // so that a row is judged by its own R3D_DEV and not by the answer of the row before.
        dev_switch_state = -1;
        r3d_dev_state = -1;
        // A null pointer is printed as "-", because streaming a null char pointer is undefined.
        EXPECT_EQ(nettest_verdict_frame(), c.verdict) << (c.dev ? c.dev : "-") << " " << (c.frames ? c.frames : "-");
    }
    // The guards of the last row have gone by now, so the states are reset once more to keep that
    // row's answer from reaching later code.
    dev_switch_state = -1;
    r3d_dev_state = -1;
    EXPECT_EQ(nettest_people_text(), "");
    EXPECT_EQ(nettest_board_text(), "") << "before the contracts exist";
    // Without a second active plant the race takes nothing and never lands.
    nettest_race_take();
    EXPECT_EQ(nettest_race_id, -1);
    EXPECT_EQ(nettest_race_landed(), 0);
    // Ids from the several number ranges, and -1, must all give null while there is nothing to
    // claim.
    for (int id : {0, 999999, 1000000, 2000032, 2000064, 2000080, -1})
        EXPECT_EQ(nettest_claim_thing(id), nullptr) << id;
    EXPECT_EQ(nettest_first_plant(), -1);
    EXPECT_EQ(nettest_nth_plant(3), -1);
    EXPECT_EQ(nettest_animal_count(), 0);
    EXPECT_EQ(nettest_live_animals(), 0);
}

namespace {

std::string log_of(const std::string& path) {
    std::string s;
    file_read_all(path, &s);
    return s;
}

void run_script(const std::string& body, int limit) {
    const std::string script = "ip link set lo up || exit 3\ncd " TV_BINARY_DIR "/run\nP=\n" + body +
                               "kill $P 2>/dev/null\nwait\n";
    const int p = drv::spawn_party_script(script);
    ASSERT_GE(p, 0);
    int code = -1;
    // Limit is in seconds: 850 gives 8500 polls of 100 ms. A code of -1 means still running, and a
    // script still at -1 after the last poll is killed.
    for (int i = 0; i < limit * 10 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
}

// Builds the shell line that starts one copy in the background, with its own data directory and a
// log named after file. Frames is a whole assignment such as "R3D_NET_FRAMES=600", or empty for
// the default. The pid is appended to P, so two copies leave P as " 101 102", which the unquoted
// kill splits into two arguments.
std::string copy(const std::string& t, const std::string& file, const std::string& frames, const std::string& args) {
    return "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1 " + frames + " XDG_DATA_HOME=" + t + "/" + file + " " TV_BINARY_DIR
           "/tools/partydriver --seconds 600 --nettest handoff " + args + " > " + t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
}

// Polls the log up to 4000 times, 0.1 s apart, so about 400 s. Running out does not stop the
// script; the missing text shows up later in the test's own log checks. Text is a grep pattern
// inside single quotes and so must not hold a single quote.
std::string wait_for(const std::string& t, const std::string& file, const std::string& text) {
    return "for i in $(seq 1 4000); do grep -q '" + text + "' " + t + "/" + file + ".log && break; sleep 0.1; done\n";
}

}  // namespace

// Host, heir and follower: each copy's verdict reads OK. Host and heir count their frames from when
// all three are in; the heir keeps the default verdict frame so that the follower gives its verdict
// before the heir leaves.
TEST(NetTest, HandOverTestBetweenThreeCopies) {
    tvtest::TmpDir tmp("nettest");
    const std::string t = tmp.path;
    // The start order fixes the pids: the follower starts once the host has welcomed pid 2, so the
    // heir is the one the host hands to. The space after "pid 2" keeps longer numbers from
    // matching. The last three waits let each copy finish before the script kills what is left.
    const std::string body = copy(t, "h", "R3D_NET_FRAMES=600", "--name Hosta --host 27415 --size 4 --nettest-await 3") +
                             wait_for(t, "h", "driver: role 1") +
                             copy(t, "a", "", "--name Heir --join 127.0.0.1 --nettest-await 3") +
                             wait_for(t, "h", "welcomed pid 2 ") +
                             copy(t, "b", "R3D_NET_FRAMES=600", "--name Follower --join 127.0.0.1") +
                             wait_for(t, "a", "driver: last screen") + wait_for(t, "b", "driver: last screen") +
                             wait_for(t, "h", "driver: last screen");
    run_script(body, 850);
    const std::string h = log_of(tmp / "h.log"), a = log_of(tmp / "a.log"), b = log_of(tmp / "b.log");
    EXPECT_NE(h.find("nettest handoff: handing to pid 2\n"), std::string::npos) << h;
    EXPECT_NE(h.find("NETTEST HOST OK\n"), std::string::npos) << h;
    EXPECT_NE(a.find("NETTEST HEIR OK\n"), std::string::npos) << a;
    EXPECT_NE(b.find("NETTEST FOLLOWER OK\n"), std::string::npos) << b;
}

// A host whose party never holds two guests does not hand over and says so at its verdict frame.
TEST(NetTest, HostWithOneGuestNeverHandsOver) {
    tvtest::TmpDir tmp("nettest1");
    const std::string t = tmp.path;
    const std::string body = copy(t, "h", "R3D_NET_FRAMES=300", "--name Hosta --host 27415 --size 4") +
                             wait_for(t, "h", "driver: role 1") + copy(t, "a", "", "--name Heir --join 127.0.0.1") +
                             wait_for(t, "h", "driver: last screen");
    run_script(body, 850);
    const std::string h = log_of(tmp / "h.log");
    // An empty log would pass this check as well; the failure line expected next proves that the
    // host did run to its verdict.
    EXPECT_EQ(h.find("nettest handoff: handing"), std::string::npos) << h;
    EXPECT_NE(h.find("NETTEST HOST FAILED: never handed over still in the party (state 1, screen 0)\n"),
              std::string::npos)
        << h;
}

// Drives the report by hand with a window from frame 5 to frame 9. The call at the first frame
// takes the byte and clock baseline, and the call at the last prints the differences.
TEST(NetTest, LoadReportLines) {
    tvtest::EnvGuard dev("R3D_DEV", "1");
    tvtest::EnvGuard from("R3D_NET_LOAD_FROM", "5");
    tvtest::EnvGuard to("R3D_NET_LOAD_TO", "9");
    dev_switch_state = -1;
    r3d_dev_state = -1;
    ply_init();
    ply_clear();
    nettest_role = 1;
    net_bytes_sent = 5000;
    net_clock = 2.0f;
    testing::internal::CaptureStdout();
    nettest_load(4);
    nettest_load(5);
    // The single line comes from frame 5, which shows that frame 4, before the window, prints
    // nothing.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "nettest load: measuring with 0 guests\n");
    // Bytes still count for a lone host; a kind below 1024 bytes reads 0k, a kind that sent nothing is
    // not listed.
    net_kind_bytes[6] = 1000;
    net_kind_bytes[7] = 5000;
    net_kind_bytes[18] = 1024;
    // Against the baseline of 5000 bytes at 2.0 s this makes 3100 bytes in 2.55 s, cut to 25 ds.
    // By kind, 1000, 5000 and 1024 bytes divide by 1024 to 0k, 4k and 1k.
    net_bytes_sent = 8100;
    net_clock = 4.55f;
    testing::internal::CaptureStdout();
    nettest_load(9);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "nettest load: by kind 6:0k 7:4k 18:1k\n"
              "nettest load: 0 guests, 3100 bytes in 25 ds - 0 bytes a second per guest, 0 animals, \n");
    // With guests: the bytes per guest, then per second, each cut toward zero.
    ply_add(2);
    ply_add(3);
    // A second call at the first frame takes a new baseline, so the earlier 3100 bytes drop out:
    // 1001 bytes over 2 guests is 500 each, and over 20 ds that is 250 a second.
    nettest_load(5);
    net_bytes_sent += 1001;
    net_clock += 2.0f;
    testing::internal::CaptureStdout();
    nettest_load(9);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("nettest load: 2 guests, 1001 bytes in 20 ds - 250 bytes a second per guest"), std::string::npos)
        << out;
    ply_clear();
    nettest_role = -1;
    dev_switch_state = -1;
    r3d_dev_state = -1;
}

// A host and two walking guests: the host counts its frames from when both are in and measures
// between frames 300 and 600.
TEST(NetTest, LoadTestWithTwoGuests) {
    tvtest::TmpDir tmp("nettestload");
    const std::string t = tmp.path;
    // Unlike copy, this sets the measuring window, and sets it for guests and host alike.
    auto load_copy = [&](const std::string& file, const std::string& args) {
        return "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1 R3D_NET_LOAD_FROM=300 R3D_NET_LOAD_TO=600 XDG_DATA_HOME=" + t +
               "/" + file + " " TV_BINARY_DIR "/tools/partydriver --seconds 600 --nettest load " + args + " > " + t +
               "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    const std::string body = load_copy("h", "--name Hosta --host 27415 --size 4 --nettest-await 3") + wait_for(t, "h", "driver: role 1") +
                             load_copy("a", "--name Guesto --join 127.0.0.1") +
                             load_copy("b", "--name Guestb --join 127.0.0.1 --join-delay 1") +
                             wait_for(t, "h", "driver: last screen");
    run_script(body, 850);
    const std::string h = log_of(tmp / "h.log");
    EXPECT_NE(h.find("nettest load: measuring with 2 guests\n"), std::string::npos) << h;
    const size_t kinds = h.find("nettest load: by kind");
    // Fatal, because substr throws when given npos as its start.
    ASSERT_NE(kinds, std::string::npos) << h;
    const std::string line = h.substr(kinds, h.find('\n', kinds) - kinds);
    // The leading space and the colon make the match exact, so that " 6:" is not found inside
    // "16:".
    for (const char* k : {" 6:", " 7:", " 18:"}) EXPECT_NE(line.find(k), std::string::npos) << line;
    // The comma sets the totals line apart from the earlier "measuring with 2 guests" line.
    const size_t total = h.find("nettest load: 2 guests, ");
    ASSERT_NE(total, std::string::npos) << h;
    // The figures of a run, for comparing from run to run.
    printf("%s\n", h.substr(total, h.find('\n', total) - total).c_str());
    EXPECT_NE(h.find(" bytes a second per guest, ", total), std::string::npos);
}

TEST(NetTest, PlantsAndClaimIds) {
    struct Spec {
        int kind, active;
    } specs[] = {{4, 1}, {23, 0}, {23, 1}, {6, 1}, {23, 1}, {23, 1}};
    std::vector<Thing> things;
    for (const Spec& s : specs) {
        Thing t{};
        t.kind = s.kind;
        t.active = s.active;
        t.owner = -1;
        things.push_back(t);
    }
    const std::vector<Thing*> keep = thing_list;
    thing_list.clear();
    // Pointers are taken once the vector is full, since a push_back that reallocates would leave
    // earlier ones dangling.
    for (Thing& t : things) thing_list.push_back(&t);
    claim_list.clear();
    // The contested list skips the sign: plants sit at 1, 2, 3 and 4 of it, the first one inactive.
    EXPECT_EQ(nettest_first_plant(), 2);
    EXPECT_EQ(nettest_nth_plant(1), 3);
    EXPECT_EQ(nettest_nth_plant(2), 4);
    EXPECT_EQ(nettest_nth_plant(3), -1);
    EXPECT_EQ(nettest_claim_thing(3), &things[4]);
    EXPECT_EQ(nettest_claim_thing(5), nullptr) << "past the contested list";
    Thing proxy{};
    tree_proxy = &proxy;
    // An id of 1000000 plus n answers with the shared proxy and writes n into it, here 42.
    EXPECT_EQ(nettest_claim_thing(1000042), &proxy);
    EXPECT_EQ(proxy.n, 42);
    // The proxy and the things are locals, so the globals must let go of them before the test
    // returns.
    tree_proxy = nullptr;
    claim_list.clear();
    thing_list = keep;
}

// A host and eleven guests at the default frames 400 and 700, counted once the party is full; the
// totals line is printed as the run's figure.
TEST(NetTest, LoadTestWithElevenGuests) {
    tvtest::TmpDir tmp("nettest12");
    const std::string t = tmp.path;
    auto load_copy = [&](const std::string& file, const std::string& args) {
        return "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1 XDG_DATA_HOME=" + t + "/" + file + " " TV_BINARY_DIR
               "/tools/partydriver --seconds 800 --nettest load " + args + " > " + t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    // Twelve is the host plus the eleven guests, so counting starts when the last guest is in.
    std::string body = load_copy("h", "--name Hosta --host 27415 --size 12 --nettest-await 12") +
                       wait_for(t, "h", "driver: role 1");
    for (int i = 0; i < 11; ++i)
        body += load_copy("g" + std::to_string(i), "--name Guest" + std::to_string(i) + " --join 127.0.0.1");
    // A longer wait than wait_for gives, 8000 polls or about 800 s, which still fits inside the
    // 850 s limit of run_script.
    body += "for i in $(seq 1 8000); do grep -q 'driver: last screen' " + t + "/h.log && break; sleep 0.1; done\n";
    run_script(body, 850);
    const std::string h = log_of(tmp / "h.log");
    EXPECT_NE(h.find("nettest load: measuring with 11 guests\n"), std::string::npos) << h;
    const size_t kinds = h.find("nettest load: by kind");
    ASSERT_NE(kinds, std::string::npos) << h;
    const std::string line = h.substr(kinds, h.find('\n', kinds) - kinds);
    for (const char* k : {" 6:", " 7:", " 18:"}) EXPECT_NE(line.find(k), std::string::npos) << line;
    const size_t total = h.find("nettest load: 11 guests, ");
    ASSERT_NE(total, std::string::npos) << h;
    printf("%s\n%s\n", line.c_str(), h.substr(total, h.find('\n', total) - total).c_str());
}
