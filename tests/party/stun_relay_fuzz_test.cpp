// STUN requests and answers, relay frames and hole punching, against the test's own socket standing
// in for the STUN server, the relay and the guests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net_fixture.h"
#include "party/handshake.h"
#include "party/matchmaker.h"
#include "party/relay.h"
#include "party/stun.h"
#include "runtime/devswitch.h"

using Bytes = std::vector<uint8_t>;

struct StunRelayTest : NetLayerTest {
    void SetUp() override {
        NetLayerTest::SetUp();
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_NET_LOG", "1", 1);
        unsetenv("R3D_NET_STUN");
        net_log_state = -1;  // an earlier suite may have read the switch unset
        dev_switch_state = -1;
        stun_server = NetAddr{0, 0};
        outside_addr = NetAddr{0, 0};
        relay_addr = NetAddr{0, 0};
        relay_on = 0;
        punch_clear();
        punch_timer = 0.0f;
        room_code = "ABCDEF";
    }
    void TearDown() override {
        unsetenv("R3D_NET_STUN");
        relay_addr = NetAddr{0, 0};
        relay_on = 0;
        NetLayerTest::TearDown();
    }
    // A binding answer for the last request: the attributes as given, the length field as given
    // (-1: the attributes' true length).
    static Bytes answer(const std::vector<Bytes>& attrs, int length_field = -1, const uint8_t* txn = stun_txn) {
        Bytes body;
        for (const Bytes& a : attrs) body.insert(body.end(), a.begin(), a.end());
        const int n = length_field < 0 ? (int)body.size() : length_field;
        Bytes d(20 + body.size());
        const uint8_t head[8] = {0x01, 0x01, (uint8_t)(n >> 8), (uint8_t)n, 0x21, 0x12, 0xA4, 0x42};
        memcpy(d.data(), head, 8);
        memcpy(d.data() + 8, txn, 12);
        if (!body.empty()) memcpy(d.data() + 20, body.data(), body.size());
        return d;
    }
    static Bytes mapped(int type, int family, uint32_t ip, int port) {
        if (type == 0x0020) {
            ip ^= 0x2112A442u;
            port ^= 0x2112;
        }
        return {0, (uint8_t)type, 0, 8, 0, (uint8_t)family, (uint8_t)(port >> 8), (uint8_t)port,
                (uint8_t)(ip >> 24), (uint8_t)(ip >> 16), (uint8_t)(ip >> 8), (uint8_t)ip};
    }
    void use_test_stun() {
        setenv("R3D_NET_STUN", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        stun_request();
        ASSERT_EQ(stun_server.port, port);
    }
};

TEST_F(StunRelayTest, BindingRequestBytesAndServer) {
    use_test_stun();
    Bytes req = recv();
    ASSERT_EQ(req.size(), 20u);
    EXPECT_EQ(bytes_hex(req.data(), 8), "000100002112A442");
    EXPECT_EQ(bytes_hex(req.data() + 8, 12), bytes_hex(stun_txn, 12));
    uint8_t first[12];
    memcpy(first, stun_txn, 12);
    stun_request();
    recv();
    EXPECT_NE(bytes_hex(first, 12), bytes_hex(stun_txn, 12)) << "a fresh id for every request";

    struct Case {
        const char* value;
        uint32_t ip;
        int port;
    };
    for (Case c : {Case{"127.0.0.1", 0x7F000001u, 27415}, Case{"127.0.0.1:3478", 0x7F000001u, 3478}, Case{"nonsense", 0, 0}}) {
        stun_server = NetAddr{0, 0};
        setenv("R3D_NET_STUN", c.value, 1);
        stun_request();
        EXPECT_EQ(stun_server.ip, c.ip) << c.value;
        EXPECT_EQ(stun_server.port, c.port) << c.value;
    }
}

TEST_F(StunRelayTest, AnswersSetTheOutsideAddress) {
    use_test_stun();
    recv();
    const uint32_t two = 0x7F000002u, three = 0x7F000003u;
    uint8_t foreign[12] = {1};
    struct Case {
        const char* what;
        Bytes datagram;
        int from_port;  // 0: the server's own
        uint32_t want_ip;
        int want_port;
    };
    Bytes past = answer({mapped(0x0020, 1, two, 4000)}, 200);
    Bytes cut = mapped(0x0020, 1, two, 4000);
    cut.resize(10);
    const Case cases[] = {
        {"xor-mapped", answer({mapped(0x0020, 1, two, 4000)}), 0, two, 4000},
        {"mapped", answer({mapped(0x0001, 1, three, 5000)}), 0, three, 5000},
        {"both, the later wins", answer({mapped(0x0001, 1, three, 5000), mapped(0x0020, 1, two, 4000)}), 0, two, 4000},
        {"both, the other order", answer({mapped(0x0020, 1, two, 4000), mapped(0x0001, 1, three, 5000)}), 0, three, 5000},
        {"an unknown attribute first", answer({Bytes{0x80, 0x22, 0, 3, 'a', 'b', 'c', 0}, mapped(0x0020, 1, two, 4000)}), 0, two, 4000},
        {"a length past the datagram", past, 0, two, 4000},
        {"family 2", answer({mapped(0x0020, 2, two, 4000)}), 0, 0, 0},
        {"an attribute cut short", answer({cut}), 0, 0, 0},
        {"a foreign id", answer({mapped(0x0020, 1, two, 4000)}, -1, foreign), 0, 0, 0},
        {"header only", answer({}), 0, 0, 0},
        {"from another port", answer({mapped(0x0020, 1, two, 4000)}), 1, 0, 0},
    };
    for (const Case& c : cases) {
        outside_addr = NetAddr{0, 0};
        memcpy(net_recv_buf, c.datagram.data(), c.datagram.size());
        const int from = c.from_port ? port + 1 : port;
        EXPECT_EQ(stun_parse_response((int)c.datagram.size(), LOOPBACK, from), 1) << c.what;
        EXPECT_EQ(outside_addr.ip, c.want_ip) << c.what;
        EXPECT_EQ(outside_addr.port, c.want_port) << c.what;
    }
    // Party datagrams and short ones are not STUN.
    Bytes party = dgram(0, 1, 0, 0, {});
    memcpy(net_recv_buf, party.data(), party.size());
    EXPECT_EQ(stun_parse_response(20, LOOPBACK, port), 0);
    Bytes a = answer({});
    memcpy(net_recv_buf, a.data(), a.size());
    EXPECT_EQ(stun_parse_response(19, LOOPBACK, port), 0);

    // Through the receive loop, with the log line.
    outside_addr = NetAddr{0, 0};
    testing::internal::CaptureStdout();
    Bytes d = answer({mapped(0x0020, 1, two, 4321)});
    send(d);
    for (int k = 0; k < 200 && !outside_addr.ip; ++k) {
        net_receive_all();
        usleep(1000);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "net: outside we are 127.0.0.2:4321\n");
    EXPECT_TRUE(net_delivered.empty());
}

TEST_F(StunRelayTest, RelayFrames) {
    // The test's socket stands for the relay and for a direct guest, and a port from 60000 at the
    // relay's address would make that guest a relay slot: the kernel's port must lie below.
    for (int k = 0; k < 64 && port >= RELAY_PORT_BASE; ++k) {
        udp_close(sock);
        sock = udp_bind(0);
        ASSERT_GT(sock, 0);
        port = udp_local_port(sock);
    }
    ASSERT_LT(port, RELAY_PORT_BASE);
    relay_addr = NetAddr{LOOPBACK, port};
    // A relayed guest wraps every datagram to its host as a guest frame with the room code.
    relay_on = 1;
    net_peer_open(0, LOOPBACK, port, 1);
    msg_begin();
    msg_write_int(7);
    net_queue(0, 8, 1);
    net_send_datagram(0);
    Bytes g = recv();
    ASSERT_EQ(g.size(), 10u + 40);
    EXPECT_EQ(std::string(g.begin(), g.begin() + 10), "TLRGABCDEF");
    EXPECT_EQ(std::string(g.begin() + 10, g.begin() + 12), "TL");
    EXPECT_EQ(std::string(net_send_buf, net_send_buf + 2), "TL") << "the send buffer is as before";
    room_code = "ABC";
    relay_hello();
    Bytes h = recv();
    EXPECT_EQ(bytes_hex(h.data(), (int)h.size()), "544C5248" "414243000000");

    // On the host, a peer at the relay's address with a port from 60000 is a relay slot.
    relay_on = 0;
    room_code = "ABCDEF";
    net_peer_close(0);
    net_peer_open(3, LOOPBACK, 60003, 4);
    net_peer_open(4, LOOPBACK, port, 5);
    EXPECT_TRUE(relay_peer(3));
    EXPECT_FALSE(relay_peer(4));
    msg_begin();
    net_queue(3, 18, 0);
    net_send_datagram(3);
    Bytes s = recv();
    ASSERT_EQ(s.size(), 6u + 32);
    EXPECT_EQ(bytes_hex(s.data(), 6), "544C52530003");
    msg_begin();
    net_queue(4, 18, 0);
    net_send_datagram(4);
    Bytes direct = recv();
    ASSERT_EQ(direct.size(), 32u);
    EXPECT_EQ(bytes_hex(direct.data(), 4), "544C0101");

    // Unwrapping: slot frames from the relay only; a slot names the guest's port.
    Bytes inner = dgram(0, 4, 0, 0, {});
    struct Case {
        const char* what;
        Bytes frame;
        int from_port;
        int want_len, want_port;
    };
    auto slot_frame = [&](int slot) {
        Bytes f = {'T', 'L', 'R', 'S', (uint8_t)(slot >> 8), (uint8_t)slot};
        f.insert(f.end(), inner.begin(), inner.end());
        return f;
    };
    const Case cases[] = {
        {"slot 3", slot_frame(3), port, 28, 60003},
        {"slot 0 keeps the relay's port", slot_frame(0), port, 28, port},
        {"slot 258", slot_frame(258), port, 28, 60258},
        {"from another port", slot_frame(3), port + 1, 34, port + 1},
        {"a party datagram", inner, port, 28, port},
        {"five bytes", Bytes{'T', 'L', 'R', 'S', 0}, port, 5, port},
    };
    for (const Case& c : cases) {
        memcpy(net_recv_buf, c.frame.data(), c.frame.size());
        EXPECT_EQ(relay_unwrap((int)c.frame.size(), LOOPBACK, c.from_port), c.want_len) << c.what;
        EXPECT_EQ(relay_from_port, c.want_port) << c.what;
        EXPECT_EQ(relay_from_ip, LOOPBACK) << c.what;
    }
    // Through the receive loop: a header-only slot frame is dropped, a slot frame reaches its peer.
    net_clock = 4.0f;
    send(Bytes{'T', 'L', 'R', 'S', 0, 3});
    Bytes f = slot_frame(3);
    send(f);
    for (int k = 0; k < 200 && net_peers[3].heard != 4.0f; ++k) {
        net_receive_all();
        usleep(1000);
    }
    EXPECT_EQ(net_peers[3].heard, 4.0f);
    // A slot frame from elsewhere stays a frame and fails the party header.
    relay_addr = NetAddr{LOOPBACK, port + 1};
    net_clock = 5.0f;
    deliver(f);
    EXPECT_EQ(net_peers[4].heard, 0.0f);
    EXPECT_EQ(net_peers[3].heard, 4.0f);
}

TEST_F(StunRelayTest, FallbackReopensTheHostAtTheRelay) {
    relay_addr = NetAddr{LOOPBACK, port};
    net_peer_open(0, 0x0A000001u, 27415, 1);
    hello_timer = 3.0f;
    testing::internal::CaptureStdout();
    relay_fallback();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "net: room ABCDEF: no answer directly, through the relay\n");
    EXPECT_TRUE(relay_on);
    EXPECT_EQ(net_peers[0].ip, LOOPBACK);
    EXPECT_EQ(net_peers[0].port, port);
    EXPECT_EQ(net_peers[0].pid, 1);
    EXPECT_EQ(host_addr.port, port);
    EXPECT_LT(hello_timer, 0.0f);
}

TEST_F(StunRelayTest, PunchesTenTimesHalfASecondApart) {
    for (int i = 0; i < PUNCH_SLOTS; ++i) punch_add(LOOPBACK, i == 0 ? port : 9);
    punch_add(LOOPBACK, port);  // a seventeenth while sixteen still punch
    int got = 0;
    float t = 0.0f;
    std::vector<float> times;
    while (t < 7.0f) {
        punch_send(0.1f);
        t += 0.1f;
        Bytes p = recv(0.002);
        while (!p.empty()) {
            EXPECT_EQ(bytes_hex(p.data(), (int)p.size()), "54500000");
            times.push_back(t);
            ++got;
            p = recv(0.002);
        }
    }
    EXPECT_EQ(got, 10);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.5f, 0.11f);
    // Once a slot has sent its ten, the next target takes it.
    punch_add(LOOPBACK, port);
    punch_send(0.6f);
    EXPECT_EQ(recv().size(), 4u);
}

// However many guests a long room reports, the host keeps a bounded list of the ones it has seen,
// and a guest seen again (still listed) is not punched again.
TEST_F(StunRelayTest, GuestsSeenStayBounded) {
    mm_guests_seen.clear();
    for (int i = 0; i < 5000; ++i) matchmaker_punch_guests("", "127.0.0.1:" + std::to_string(20000 + i));
    EXPECT_LE(mm_guests_seen.size(), 64u);
    EXPECT_EQ(mm_guests_seen.back(), "|127.0.0.1:24999");
    const size_t n = mm_guests_seen.size();
    matchmaker_punch_guests("", "127.0.0.1:24999");
    EXPECT_EQ(mm_guests_seen.size(), n);
    mm_guests_seen.clear();
    for (int i = 0; i < PUNCH_SLOTS; ++i) punch_table[i].tries = 0;
}
