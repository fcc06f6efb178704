// The matchmaker client against a stand-in of our own: HTTPS on 127.0.0.1 with a certificate made
// here and trusted through the developer switch, and the test's socket answering STUN.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/trip/toast.h"
#include "net_fixture.h"
#include "party/handshake.h"
#include "party/matchmaker.h"
#include "party/pump.h"
#include "party/relay.h"
#include "party/stun.h"
#include "platform/http.h"
#include "platform/process.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "support/tmpdir.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Runs a Python server as a child process and talks to it through files in one temporary
// directory. The script reports its port there, tests write what it should answer with put() and
// mode(), and log() reads back what it recorded.
struct StandIn {
    tvtest::TmpDir dir{"mm"};
    int proc = -1;
    std::string port;

    // Works in two stages, since the script needs the certificate files to be there. Each wait
    // polls every 5 ms: up to 15 s for openssl, then up to 10 s for the script's port file. False
    // means that a process did not start, openssl failed or ran out of time, or no port was
    // reported.
    bool start(double seconds) {
        int mk = process_spawn("/usr/bin/openssl",
                               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir / "key.pem", "-out",
                                dir / "cert.pem"});
        if (mk < 0) return false;
        int code = -1;
        // An exit code of -1 means still running. If the time runs out, code stays -1 and the
        // check below fails as it does for an openssl error.
        for (int i = 0; i < 3000 && (code = process_exit_code(mk)) == -1; i++) usleep(5000);
        process_release(mk);
        if (code != 0) return false;
        proc = process_spawn("/usr/bin/python3", {TV_SOURCE_DIR "/tests/party/matchmaker_standin.py", dir.path, "ok",
                                                  std::to_string(seconds)});
        if (proc < 0) return false;
        for (int i = 0; i < 2000 && !file_read_all(dir / "port", &port); i++) usleep(5000);
        return !port.empty();
    }
    // proc is still -1 when start() failed before launching the script, so there is nothing to
    // stop. Otherwise the body waits up to 5 s for the exit, and only afterwards is the dir member
    // destroyed, because members go after the destructor body.
    ~StandIn() {
        if (proc >= 0) {
            process_kill(proc);
            for (int i = 0; i < 1000 && process_exit_code(proc) == -1; i++) usleep(5000);
            process_release(proc);
        }
    }
    std::string base() const { return "https://127.0.0.1:" + port; }
    void mode(const char* m) { file_write_atomic(dir / "mode", m); }
    void put(const char* name, const std::string& text) { file_write_atomic(dir / name, text); }
    // Reads the whole file again on each call, one JSON value per line. A file that cannot be
    // opened gives an empty list.
    std::vector<Val> log() const {
        std::vector<Val> out;
        std::ifstream f(dir / "log");
        std::string line;
        while (std::getline(f, line))
            if (!line.empty()) out.push_back(json_parse(line));
        return out;
    }
};

}  // namespace

// Sets up a matchmaker client whose whole outside world is local. The inherited sock plays the
// STUN server and, depending on the test, also a guest, the host or the relay, while net_socket
// belongs to the party layer. run() drives both ends on the test's own thread, so nothing is
// answered unless a test calls it or answer_stun().
struct MatchmakerTest : NetLayerTest {
    StandIn mm;
    uint32_t stun_reply_ip = 0x7F000002u;
    int punches = 0;  // punch datagrams seen at the test's socket
    std::vector<Bytes> others;  // every other datagram that reached it

    void SetUp() override {
        if (access("/usr/bin/openssl", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "needs /usr/bin/openssl and /usr/bin/python3";
        NetLayerTest::SetUp();
        ASSERT_TRUE(mm.start(20.0));
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_NET_LOG", "1", 1);
        net_log_state = -1;  // an earlier suite may have read the switch unset
        setenv("R3D_NET_SIGNAL", mm.base().c_str(), 1);
        setenv("R3D_NET_CA_FILE", (mm.dir / "cert.pem").c_str(), 1);
        setenv("R3D_NET_STUN", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        // Environment variables outlive a test. NoStunPostsAtOnce, for one, leaves R3D_NET_NOSTUN
        // set, which would keep the next test from asking STUN.
        for (const char* v : {"R3D_NET_NOSTUN", "R3D_NET_FORCE_RELAY", "R3D_NET_CODE_FILE"}) unsetenv(v);
        // Makes the switches be read from the environment again, so it has to come after the
        // setenv calls. Tests that change a switch later repeat it.
        dev_switch_state = -1;
        // These globals also outlive a test, and the port in them would belong to a socket that is
        // closed by now.
        stun_server = NetAddr{0, 0};
        outside_addr = NetAddr{0, 0};
        matchmaker_close();
        toast_clear();
        party_end_reason.clear();
    }
    void TearDown() override {
        matchmaker_close();
        NetLayerTest::TearDown();
    }
    // Answers binding requests at the test's socket: the sender's port, seen from stun_reply_ip.
    void answer_stun() {
        uint8_t buf[NET_BUF];
        UdpFrom from;
        int n;
        // Empties the socket without waiting. Punches ("TP", 4 bytes) are counted, 20-byte
        // datagrams starting 00 01 are answered as binding requests, and the rest is kept in
        // others for the test to look at.
        while ((n = udp_recv_from(sock, buf, sizeof buf, &from)) > 0) {
            if (n == 4 && buf[0] == 'T' && buf[1] == 'P') ++punches;
            if (n != 20 || buf[0] != 0 || buf[1] != 1) {
                if (!(n == 4 && buf[0] == 'T' && buf[1] == 'P')) others.emplace_back(buf, buf + n);
                continue;
            }
            const uint32_t ip = stun_reply_ip ^ 0x2112A442u;
            const int p = from.port ^ 0x2112;
            // A success response: type 0x0101, 12 bytes of attributes, then the cookie. The
            // request's transaction id fills bytes 8 to 19, which is how a client matches the
            // answer to its request, and the single attribute fills bytes 20 to 31.
            uint8_t a[32] = {0x01, 0x01, 0, 12, 0x21, 0x12, 0xA4, 0x42};
            memcpy(a + 8, buf + 8, 12);
            const uint8_t attr[12] = {0, 0x20, 0, 8, 0, 1, (uint8_t)(p >> 8), (uint8_t)p,
                                      (uint8_t)(ip >> 24), (uint8_t)(ip >> 16), (uint8_t)(ip >> 8), (uint8_t)ip};
            memcpy(a + 20, attr, 12);
            udp_send_to(sock, from.ip, from.port, a, 32);
        }
    }
    // Steps the matchmaker in real time, the party socket drained each step, until done() or the time.
    template <class Done>
    void run(double seconds, Done done, float dt_over = 0.0f) {
        auto last = std::chrono::steady_clock::now();
        const auto end = last + std::chrono::milliseconds((int)(seconds * 1000));
        // done() is called once before each step, and some tests rely on that to count steps or
        // collect datagrams in it.
        while (std::chrono::steady_clock::now() < end && !done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto now = std::chrono::steady_clock::now();
            // With dt_over set, each step of about 10 ms passes for that much time, so long
            // timeouts can be reached quickly.
            const float dt = dt_over > 0.0f ? dt_over : std::chrono::duration<float>(now - last).count();
            last = now;
            // Answering comes first so that the reply can be received by net_receive_all() and
            // acted on by matchmaker_update() within the same step.
            answer_stun();
            net_receive_all();
            matchmaker_update(dt);
        }
    }
    static bool toasted(const std::string& text) {
        for (int i = 0; i < toast_lines.count; ++i)
            if (toast_lines.text[i] == text) return true;
        return false;
    }
};

TEST_F(MatchmakerTest, HostRegistersAndPolls) {
    setenv("R3D_NET_CODE_FILE", (mm.dir / "code.txt").c_str(), 1);
    // Both of the guest's addresses are the test's socket, so a punch toward either one is counted
    // by answer_stun().
    mm.put("guests.json", "[{\"pub\": \"127.0.0.1:" + std::to_string(port) + "\", \"local\": \"127.0.0.1:" +
                              std::to_string(port) + "\"}]");
    stun_start();
    EXPECT_EQ(mm_state, 1);
    EXPECT_EQ(mm_role, 1);
    run(8.0, [] { return mm_state == 3; });
    ASSERT_EQ(mm_state, 3);
    EXPECT_EQ(room_code, "ABCDEF");
    EXPECT_TRUE(toasted("Friends anywhere can join with room code ABCDEF."));
    std::string code;
    ASSERT_TRUE(file_read_all(mm.dir / "code.txt", &code));
    EXPECT_EQ(code, "ABCDEF");
    // About three seconds of polling.
    run(3.2, [] { return false; });
    const std::vector<Val> log = mm.log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(json_get_text(log[0], "path"), "/rooms");
    EXPECT_EQ(json_get_text(log[0], "method"), "POST");
    // The host address joins stun_reply_ip to the layer's real port, which shows that the STUN
    // answer was decoded and passed on.
    EXPECT_EQ(json_get_text(log[0], "body"),
              "{\"host\": \"127.0.0.2:" + std::to_string(layer_port) + "\", \"local\": \"" + local_addr_text() + "\"}");
    int gets = 0;
    bool open = false;
    // Far enough back that a first poll at t = 0 already shows a gap of 10 s and passes the check
    // below.
    float last_start = -10.0f;
    for (size_t i = 1; i < log.size(); ++i) {
        const std::string m = json_get_text(log[i], "method");
        const float t = json_as_float(json_object_get(log[i], "t"));
        if (m == "GET") {
            ++gets;
            EXPECT_EQ(json_get_text(log[i], "path"), "/rooms/ABCDEF");
            EXPECT_FALSE(open) << "a poll started before the last one ended";
            EXPECT_GT(t - last_start, 0.9f) << "polls at most once a second";
            open = true;
            last_start = t;
        } else if (m == "done") {
            open = false;
        }
    }
    // About one poll a second over 3.2 s gives three, with one either way for where the window
    // falls.
    EXPECT_GE(gets, 2);
    EXPECT_LE(gets, 4);
    // The guest in the list is punched toward once, however often the poll repeats it.
    EXPECT_EQ(mm_guests_seen.size(), 1u);
    EXPECT_GT(punches, 0);
}

TEST_F(MatchmakerTest, NoStunPostsAtOnce) {
    setenv("R3D_NET_NOSTUN", "1", 1);
    dev_switch_state = -1;
    stun_start();
    // With STUN switched off the tries already stand at 3 when stun_start() returns, so the very
    // next update goes on to state 2 instead of waiting for an answer.
    EXPECT_EQ(stun_tries, 3);
    matchmaker_update(0.016f);
    EXPECT_EQ(mm_state, 2);
    run(5.0, [] { return mm_state == 3; });
    const std::vector<Val> log = mm.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(json_get_text(log[0], "body"), "{\"host\": \"\", \"local\": \"" + local_addr_text() + "\"}");
    EXPECT_TRUE(quiet()) << "no binding request";
}

TEST_F(MatchmakerTest, GuestDialsLocalOrOutside) {
    const std::string host_pub = "127.0.0.2:" + std::to_string(port), host_local = "127.0.0.1:" + std::to_string(port);
    mm.put("room.json", "{\"host\": \"" + host_pub + "\", \"local\": \"" + host_local + "\"}");
    struct Case {
        uint32_t guest_outside;
        std::string dialled;
    };
    for (const Case& c : {Case{0x7F000002u, host_local}, Case{0x7F000003u, host_pub}}) {
        stun_reply_ip = c.guest_outside;
        // The case before left net_role at 2 and mm_state at 5, so both are put back before
        // joining again.
        net_role = 0;
        matchmaker_close();
        testing::internal::CaptureStdout();
        ASSERT_EQ(party_matchmaker_start("abcdef"), 1);
        EXPECT_EQ(room_code, "ABCDEF");
        EXPECT_EQ(net_role, 2);
        EXPECT_EQ(join_grace, 20.0f);
        run(8.0, [] { return mm_state == 5 || mm_state == 0; });
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(mm_state, 5) << out;
        EXPECT_NE(out.find("net: room ABCDEF: dialling " + c.dialled + "\n"), std::string::npos) << out;
        ASSERT_TRUE(net_parse_address(c.dialled));
        EXPECT_EQ(net_peers[0].ip, parsed_addr.ip);
        EXPECT_EQ(net_peers[0].port, parsed_addr.port);
        EXPECT_EQ(net_peers[0].pid, 1);
    }
    const std::vector<Val> log = mm.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(json_get_text(log[0], "path"), "/rooms/ABCDEF/join");
    EXPECT_EQ(json_get_text(log[0], "body"),
              "{\"pub\": \"127.0.0.2:" + std::to_string(layer_port) + "\", \"local\": \"" + local_addr_text() + "\"}");
}

TEST_F(MatchmakerTest, Failures) {
    setenv("R3D_NET_NOSTUN", "1", 1);
    dev_switch_state = -1;
    mm.put("room.json", "{\"host\": \"127.0.0.2:5000\", \"local\": \"127.0.0.1:5000\"}");
    struct Case {
        const char* mode;
        int guest;
        const char* text;
        float dt;  // 0: real time
    };
    const Case cases[] = {
        {"hang", 1, "The matchmaker did not answer.", 1.0f},
        {"hang", 0, "The matchmaker did not answer.", 1.0f},
        {"junk", 1, "No room ABCDEF. Check the code with the host.", 0.0f},
        {"404", 1, "No room ABCDEF. Check the code with the host.", 0.0f},
        {"nocode", 0, "The matchmaker would not give out a room.", 0.0f},
        {"badcode", 0, "The matchmaker would not give out a room.", 0.0f},
        {"junk", 0, "The matchmaker would not give out a room.", 0.0f},
        {"badhost", 1, "The host's address did not make sense.", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.guest ? " guest" : " host"));
        mm.mode(c.mode);
        matchmaker_close();
        toast_clear();
        net_role = c.guest ? 0 : 1;
        // Binds a new socket only if the case before left the layer without one.
        if (!net_socket) net_socket = udp_bind(0);
        if (c.guest) {
            ASSERT_EQ(party_matchmaker_start("abcdef"), 1);
        } else {
            stun_start();
        }
        int steps = 0;
        // Only the cases with a set dt count steps. The 21st call stops the loop, after 20 updates
        // of 1 s each: 20 s of matchmaker time in a fraction of a real second.
        run(6.0, [&] { return mm_state == 0 || mm_state == 5 || (c.dt > 0.0f && ++steps > 20); }, c.dt);
        EXPECT_EQ(mm_state, 0);
        EXPECT_EQ(mm_role, 0);
        if (c.guest) {
            EXPECT_EQ(net_role, 4);
            EXPECT_EQ(party_end_reason, c.text);
        } else {
            EXPECT_EQ(net_role, 1) << "the host keeps its party";
            EXPECT_TRUE(toasted(c.text));
        }
    }
}

TEST(RoomCodes, WhatCountsAsARoomCode) {
    struct Case {
        const char* text;
        int valid;
    };
    for (Case c : {Case{"ABCDEF", 1}, Case{"abcdef", 1}, Case{"Z2A9kq", 1}, Case{"ABCDE", 0}, Case{"ABCDEI", 0},
                   Case{"ABCDEO", 0}, Case{"ABC-DE", 0}, Case{"ABCDEFG", 0}, Case{"AB/CD?", 0}, Case{"", 0}})
        EXPECT_EQ(room_code_valid(c.text), c.valid) << c.text;
    // This is a plain TEST without the fixture's SetUp, so the address set by an earlier test may
    // still be in the environment.
    unsetenv("R3D_NET_SIGNAL");
    dev_switch_state = -1;
    EXPECT_EQ(matchmaker_configured(), 0);
    EXPECT_EQ(party_matchmaker_start("ABCDEF"), 0);
    EXPECT_EQ(party_end_reason, "Room codes need the matchmaker, which this build does not have.");
}

// The relay named by the matchmaker is the test's own socket.
// The relay named by the matchmaker is the test's own socket.
TEST_F(MatchmakerTest, HostSaysHelloToTheRelayEvery3s) {
    mm.put("relay", "127.0.0.1:" + std::to_string(port));
    stun_start();
    run(8.0, [] { return mm_state == 3; });
    ASSERT_EQ(mm_state, 3);
    // Drops whatever arrived while the room was being opened, so that only hellos from the timed
    // stretch are counted.
    others.clear();
    std::vector<double> at;
    const double t0 = net_test_now();
    // The callback serves as a hook for each step and returns false to use the full 6.6 s. At one
    // hello every 3 s that holds two or three: a first at 0.1 s is followed by 3.1 and 6.1, a
    // first at 2.9 s only by 5.9.
    run(6.6, [&] {
        for (const Bytes& d : others) {
            // "TLRH" followed by the room code ABCDEF, both in ASCII.
            EXPECT_EQ(bytes_hex(d.data(), (int)d.size()), "544C5248" "414243444546");
            at.push_back(net_test_now() - t0);
        }
        others.clear();
        return false;
    });
    ASSERT_GE(at.size(), 2u);
    EXPECT_LE(at.size(), 3u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 2.8);
}

// A room whose host cannot be reached: the guest goes through the relay, at once when forced.
TEST_F(MatchmakerTest, GuestFallsBackToTheRelay) {
    const std::string relay = "127.0.0.1:" + std::to_string(port);
    mm.put("relay", relay);
    // True when the datagram starts with these bytes. The hex must be in capitals, as bytes_hex()
    // writes it.
    auto is_hex = [](const Bytes& d, const std::string& hex) {
        return bytes_hex(d.data(), (int)d.size()).rfind(hex, 0) == 0;
    };
    mm.put("room.json", "{\"host\": \"127.0.0.1:9\", \"local\": \"127.0.0.1:9\"}");
    struct Case {
        const char* what;
        bool force;
        float fallback_after;  // net-clock seconds from dialling
    };
    for (const Case& c : {Case{"forced", true, 0.0f}, Case{"an unreachable host", false, 4.0f}}) {
        SCOPED_TRACE(c.what);
        if (c.force)
            setenv("R3D_NET_FORCE_RELAY", "1", 1);
        else
            unsetenv("R3D_NET_FORCE_RELAY");
        dev_switch_state = -1;
        matchmaker_close();
        net_role = 0;
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ASSERT_EQ(party_matchmaker_start("abcdef"), 1);
        run(8.0, [] { return mm_state == 5 || mm_state == 0; });
        ASSERT_EQ(mm_state, 5);
        EXPECT_EQ(relay_addr.port, port);
        others.clear();
        // run() never advances net_clock, so the fallback is timed from here by net_update()
        // alone, in steps of 0.05 s without real waiting. When forced, the relay may already be on
        // and the loop is skipped.
        const float dialled = net_clock;
        while (!relay_on && net_clock - dialled < 6.0f) {
            net_update(0.05f);
            answer_stun();
        }
        ASSERT_TRUE(relay_on);
        // 0.11 s allows for two steps of 0.05 s.
        EXPECT_NEAR(net_clock - dialled, c.fallback_after, 0.11f);
        // Slot 0 is still the host's, but its address is now the relay's, which is the test's own
        // socket.
        EXPECT_EQ(net_peers[0].ip, LOOPBACK);
        EXPECT_EQ(net_peers[0].port, port);
        net_update(0.016f);
        Bytes hello;
        // The hello may already have been collected by the loop above, so others is searched from
        // its start, for up to 100 tries 2 ms apart.
        for (int k = 0; k < 100 && hello.empty(); ++k) {
            answer_stun();
            for (const Bytes& d : others)
                if (is_hex(d, "544C5247")) hello = d;
            if (hello.empty()) usleep(2000);
        }
        ASSERT_FALSE(hello.empty());
        // "TLRG", the room code, then the hello datagram itself.
        EXPECT_TRUE(is_hex(hello, "544C5247" "414243444546" "544C0101")) << bytes_hex(hello.data(), 20);
        // The relay prefix takes 10 bytes (4 of tag, 6 of code) and the datagram header 20, so
        // byte 30 is the kind of the first message.
        EXPECT_EQ(hello[10 + 20], 1) << "its first message is the hello";
    }
    unsetenv("R3D_NET_FORCE_RELAY");
    dev_switch_state = -1;
}

TEST_F(MatchmakerTest, RoomWhoseHostNeverAnswersGivesUpAfter30s) {
    mm.put("room.json", "{\"host\": \"127.0.0.1:9\", \"local\": \"127.0.0.1:9\"}");
    ASSERT_EQ(party_matchmaker_start("abcdef"), 1);
    run(8.0, [] { return mm_state == 5 || mm_state == 0; });
    ASSERT_EQ(mm_state, 5);
    // No relay is named in this test, so the guest has nothing to fall back to. The loop steps
    // only the net clock, 0.1 s at a time, and ends when the role leaves 2 or after 40 s.
    const float dialled = net_clock;
    while (net_role == 2 && net_clock - dialled < 40.0f) net_update(0.1f);
    EXPECT_EQ(party_end_reason, "No answer from that address. Check the code, and that the host is hosting.");
    EXPECT_NEAR(net_clock - dialled, 30.0f, 0.25f);
}
