// The datagram layer on real loopback sockets: the exact bytes of a datagram, packing, resends,
// acknowledgement, admission and the receive path's bounds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "net_fixture.h"

using Bytes = std::vector<uint8_t>;

static Bytes payload_of(int n, uint8_t fill) { return Bytes((size_t)n, fill); }

TEST_F(NetLayerTest, HostDatagramBytes) {
    net_session = 0x12345678;
    net_self_pid = 1;
    net_peer_open(1, LOOPBACK, port, 2);
    msg_begin();
    msg_write_int(2);
    msg_write_string("hi");
    net_queue(1, 8, 1);
    msg_begin();
    net_queue(1, 18, 0);
    EXPECT_TRUE(net_send_datagram(1));
    Bytes d = recv();
    ASSERT_EQ(d.size(), 50u);
    EXPECT_EQ(bytes_hex(d.data(), 46), "544C0101" "78563412" "01000000" "00000000" "02000000"
                                       "0801010000000A00" "02000000" "02000000" "6869"
                                       "12000000" "00000000");
    // The trailer's last word is the CRC-32C of everything before it.
    EXPECT_EQ(net_get_u32(d.data(), 46), crc32c(d.data(), 46));
    EXPECT_EQ(net_bytes_sent, 78);
    // The unreliable one went for good; the reliable one waits for its acknowledgement.
    ASSERT_EQ(net_peers[1].queue.size(), 1u);
    EXPECT_EQ(net_peers[1].queue[0]->kind, 8);
}

TEST_F(NetLayerTest, PackingNeverLetsAReliableMessageOvertake) {
    net_peer_open(1, LOOPBACK, port, 2);
    for (int n : {700, 700, 300}) {
        msg_begin();
        for (int i = 0; i < n / 4; ++i) msg_write_int(n);
        net_queue(1, 9, 1);
    }
    msg_begin();
    for (int i = 0; i < 50; ++i) msg_write_int(i);
    net_queue(1, 6, 0);
    // The second does not fit beside the first, so the third waits behind it; the unreliable one may
    // still fill the room.
    ASSERT_TRUE(net_send_datagram(1));
    ASSERT_TRUE(net_send_datagram(1));
    EXPECT_FALSE(net_send_datagram(1));
    Bytes a = recv(), b = recv();
    ASSERT_EQ(a.size(), 20u + 708 + 204 + 8);
    ASSERT_EQ(b.size(), 20u + 708 + 308 + 8);
    EXPECT_EQ(net_get_u32(a.data(), 16), 2u);
    EXPECT_EQ(net_get_u32(a.data(), 22), 1u);
    EXPECT_EQ(a[20 + 708], 6);
    EXPECT_EQ(net_get_u32(b.data(), 22), 2u);
    EXPECT_EQ(net_get_u32(b.data(), 22 + 708), 3u);
    EXPECT_TRUE(quiet());
    // The writer's bytes beyond 1160 are cut when queued.
    msg_begin();
    for (int i = 0; i < 300; ++i) msg_write_int(i);
    net_queue(1, 9, 1);
    EXPECT_EQ(net_peers[1].queue.back()->len, 1160);
}

TEST_F(NetLayerTest, ResendTimingAndAcknowledgement) {
    net_peer_open(1, LOOPBACK, port, 2);
    msg_begin();
    msg_write_int(5);
    net_queue(1, 9, 1);
    ASSERT_TRUE(net_send_datagram(1));
    ASSERT_EQ(recv().size(), 40u);
    net_clock = 0.2f;
    EXPECT_FALSE(net_send_datagram(1));
    EXPECT_TRUE(quiet());
    net_clock = 0.26f;
    EXPECT_TRUE(net_send_datagram(1));
    EXPECT_EQ(recv().size(), 40u);
    // Before any round trip is measured every resend waits the start value; after, each waits twice
    // the one before.
    net_clock = 0.5f;
    EXPECT_FALSE(net_send_datagram(1));
    net_clock = 0.52f;
    EXPECT_TRUE(net_send_datagram(1));
    EXPECT_EQ(recv().size(), 40u);
    net_peers[1].rtt = 0.2f;
    net_peers[1].rtt_var = 0.0f;
    net_clock = 1.1f;  // three sends: 4 x 0.2
    EXPECT_FALSE(net_send_datagram(1));
    net_clock = 1.33f;
    EXPECT_TRUE(net_send_datagram(1));
    EXPECT_EQ(recv().size(), 40u);
    net_peers[1].rtt = 0.0f;
    // An acknowledgement of an id never issued moves nothing; the real one frees it on the next send.
    deliver(dgram(0, 2, 2, 0, {}));
    EXPECT_EQ(net_peers[1].acked, 0);
    deliver(dgram(0, 2, 1, 0, {}));
    EXPECT_EQ(net_peers[1].acked, 1);
    EXPECT_EQ(net_peers[1].queue.size(), 1u);
    net_clock = 5.0f;
    EXPECT_FALSE(net_send_datagram(1));
    EXPECT_TRUE(net_peers[1].queue.empty());
    EXPECT_TRUE(quiet());
    // An acknowledgement never moves back.
    deliver(dgram(0, 2, 0, 0, {}));
    EXPECT_EQ(net_peers[1].acked, 1);
}

TEST_F(NetLayerTest, StaleUnreliableDropped) {
    net_peer_open(1, LOOPBACK, port, 2);
    msg_begin();
    net_queue(1, 18, 0);
    net_clock = 0.51f;
    EXPECT_FALSE(net_send_datagram(1));
    EXPECT_TRUE(net_peers[1].queue.empty());
    EXPECT_TRUE(quiet());
    msg_begin();
    net_queue(1, 18, 0);
    net_clock = 1.0f;
    EXPECT_TRUE(net_send_datagram(1));
    net_clock = 1.1f;
    EXPECT_FALSE(net_send_datagram(1));
    EXPECT_EQ(recv().size(), 32u);
    EXPECT_TRUE(quiet());
}

// The resend time follows the measured round trip within its floor and cap, and a message sent more
// than once is never measured.
TEST_F(NetLayerTest, ResendTimeFromTheRoundTrip) {
    net_peer_open(1, LOOPBACK, port, 2);
    EXPECT_FLOAT_EQ(net_peer_rto(1), NET_RTO_START);
    struct Step {
        float sent, acked;  // net clock of the send and of the acknowledgement
        float rto;          // the resend time after it
    };
    // 0.05 s: 0.05 + 4 x 0.025 = 0.15, the floor; then 0.6 s samples raise it to the cap.
    const Step steps[] = {{0.0f, 0.05f, 0.15f}, {1.0f, 1.6f, 0.74375f}, {2.0f, 2.6f, 1.0f}};
    int id = 0;
    for (const Step& st : steps) {
        net_clock = st.sent;
        msg_begin();
        msg_write_int(id);
        net_queue(1, 9, 1);
        ASSERT_TRUE(net_send_datagram(1));
        recv();
        net_clock = st.acked;
        deliver(dgram(0, 2, ++id, 0, {}));
        EXPECT_EQ(net_peers[1].acked, id);
        EXPECT_NEAR(net_peer_rto(1), st.rto, 1e-4) << "after the sample at " << st.acked;
    }
    // A resent message's acknowledgement leaves the measurement alone.
    const float rtt = net_peers[1].rtt;
    net_clock = 10.0f;
    msg_begin();
    net_queue(1, 9, 1);
    ASSERT_TRUE(net_send_datagram(1));
    net_clock = 11.0f;
    ASSERT_TRUE(net_send_datagram(1));
    net_clock = 11.01f;
    deliver(dgram(0, 2, ++id, 0, {}));
    EXPECT_EQ(net_peers[1].rtt, rtt);
    // On a short round trip a message is not sent twice: nothing goes again before the floor.
    net_peer_open(1, LOOPBACK, port, 2);
    net_peers[1].rtt = 0.02f;
    net_peers[1].rtt_var = 0.005f;
    net_clock = 20.0f;
    msg_begin();
    net_queue(1, 9, 1);
    ASSERT_TRUE(net_send_datagram(1));
    net_clock = 20.0f + NET_RTO_FLOOR - 0.01f;
    EXPECT_FALSE(net_send_datagram(1));
    net_clock = 20.0f + NET_RTO_FLOOR + 0.01f;
    EXPECT_TRUE(net_send_datagram(1));
}

TEST_F(NetLayerTest, InOrderDeliveryAndAcks) {
    net_peer_open(1, LOOPBACK, port, 2);
    const Bytes p = {1, 2, 3, 4};
    const Bytes q = {5, 6, 7, 8};
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 1, p)));
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 3, q)));
    // 3 came ahead of 2: it is held, and the acknowledgement says so (bit 0 is the id two past it).
    ASSERT_EQ(net_delivered.size(), 1u);
    EXPECT_EQ(net_peers[1].recv_id, 1);
    EXPECT_FALSE(net_send_datagram(1));
    Bytes h = recv();
    ASSERT_EQ(h.size(), 28u);
    EXPECT_EQ(net_get_u32(h.data(), 12), 1u);
    EXPECT_EQ(net_get_u32(h.data(), 20), 1u);
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 2, p)));
    ASSERT_EQ(net_delivered.size(), 3u);
    EXPECT_EQ(net_peers[1].recv_id, 3);
    EXPECT_EQ(net_delivered[2].data, q);
    // Held again or resent, 3 is not delivered twice.
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 3, q)));
    ASSERT_EQ(net_delivered.size(), 3u);
    // A duplicate still asks for an acknowledgement: a header-only datagram carrying 3.
    net_send_datagram(1);
    recv(0.2);
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 2, p)));
    EXPECT_EQ(net_delivered.size(), 3u);
    EXPECT_FALSE(net_send_datagram(1));
    Bytes d = recv();
    ASSERT_EQ(d.size(), 28u);
    EXPECT_EQ(net_get_u32(d.data(), 12), 3u);
    EXPECT_EQ(net_get_u32(d.data(), 16), 0u);
    // A header-only datagram refreshes what was heard and delivers nothing; reliable bytes other than 1 are
    // unreliable messages.
    net_clock = 3.0f;
    deliver(dgram(0, 2, 0, 0, {}));
    EXPECT_EQ(net_peers[1].heard, 3.0f);
    deliver(dgram(0, 2, 0, 1, frame(18, 2, 0, {7})));
    ASSERT_EQ(net_delivered.size(), 4u);
    EXPECT_EQ(net_delivered[3].kind, 18);
    EXPECT_EQ(net_delivered[3].data, Bytes{7});
}

// A window of messages that arrive in any order, with gaps and repeats, is handed on in order once each;
// one past the window is not taken.
TEST_F(NetLayerTest, HeldAheadAndHandedOnInOrder) {
    net_peer_open(1, LOOPBACK, port, 2);
    std::vector<int> order;
    for (int id = NET_WINDOW; id >= 2; --id) order.push_back(id);
    order.push_back(NET_WINDOW + 1);  // beyond what can be held behind the missing 1
    order.push_back(40);
    for (int id : order) deliver(dgram(0, 2, 0, 1, frame(9, 1, id, {(uint8_t)id})));
    EXPECT_TRUE(net_delivered.empty());
    EXPECT_EQ(net_peers[1].ahead_n, NET_WINDOW - 1);
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 1, {1})));
    ASSERT_EQ(net_delivered.size(), (size_t)NET_WINDOW);
    for (int i = 0; i < NET_WINDOW; ++i) EXPECT_EQ(net_delivered[(size_t)i].data[0], (uint8_t)(i + 1));
    EXPECT_EQ(net_peers[1].recv_id, NET_WINDOW);
    EXPECT_EQ(net_peers[1].gap_t, -1.0f);
    deliver(dgram(0, 2, 0, 1, frame(9, 1, NET_WINDOW + 1, {7})));
    EXPECT_EQ(net_delivered.size(), (size_t)NET_WINDOW + 1);
}

// What the peer reports holding is not resent on time; a gap below it goes again at once, but not
// within a round trip of its last send.
TEST_F(NetLayerTest, HeldReportSteersResends) {
    net_peer_open(1, LOOPBACK, port, 2);
    for (int i = 0; i < 4; ++i) {
        msg_begin();
        msg_write_int(i);
        net_queue(1, 9, 1);
    }
    ASSERT_TRUE(net_send_datagram(1));
    recv();
    net_peers[1].rtt = 0.05f;
    net_peers[1].rtt_var = 0.01f;
    // The peer has 1 and holds 3 and 4: 2 is missing.
    net_clock = 0.03f;
    deliver(dgram(0, 2, 1, 0, {}, 0x3u));
    EXPECT_FALSE(net_send_datagram(1)) << "the report may be older than a round trip";
    net_clock = 0.07f;
    deliver(dgram(0, 2, 1, 0, {}, 0x3u));
    ASSERT_TRUE(net_send_datagram(1));
    Bytes d = recv();
    ASSERT_EQ(net_get_u32(d.data(), 16), 1u);
    EXPECT_EQ(net_get_u32(d.data(), 22), 2u);
    // On time nothing but 2 goes again.
    net_clock = 5.0f;
    ASSERT_TRUE(net_send_datagram(1));
    d = recv();
    ASSERT_EQ(net_get_u32(d.data(), 16), 1u);
    EXPECT_EQ(net_get_u32(d.data(), 22), 2u);
}

// A reliable stream that stops moving while datagrams still come is a lost link, as silence is.
TEST_F(NetLayerTest, StalledStreamsAreLostLinks) {
    net_peer_open(1, LOOPBACK, port, 2);
    msg_begin();
    net_queue(1, 9, 1);
    ASSERT_TRUE(net_send_datagram(1));
    recv();
    struct Case {
        float at;
        bool stalled;
    };
    for (const Case& c : {Case{NET_LINK_TIMEOUT - 0.5f, false}, Case{NET_LINK_TIMEOUT + 0.5f, true}}) {
        net_clock = c.at;
        deliver(dgram(0, 2, 0, 0, {}));  // heard, but nothing acknowledged
        EXPECT_EQ(net_peer_stalled(1), c.stalled) << c.at;
    }
    // A hello waits for its welcome however long the join takes: a guest welcomed after 15 s is not lost
    // for the hello its host has not acknowledged yet.
    net_peer_open(1, LOOPBACK, port, 2);
    net_clock = 0.0f;
    msg_begin();
    net_queue(1, 1, 1);
    ASSERT_TRUE(net_send_datagram(1));
    recv();
    net_clock = 15.0f;
    EXPECT_FALSE(net_peer_stalled(1));
    // A gap in what the peer sends that never fills.
    net_peer_open(1, LOOPBACK, port, 2);
    net_clock = 20.0f;
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 2, {1})));
    net_clock = 20.0f + NET_LINK_TIMEOUT - 0.5f;
    EXPECT_FALSE(net_peer_stalled(1));
    net_clock = 20.0f + NET_LINK_TIMEOUT + 0.5f;
    EXPECT_TRUE(net_peer_stalled(1));
    deliver(dgram(0, 2, 0, 1, frame(9, 1, 1, {1})));
    EXPECT_FALSE(net_peer_stalled(1));
}

// A damaged datagram is dropped before anything in it counts: one acknowledgement raised by one bit
// must free nothing, and one payload bit must deliver nothing.
TEST_F(NetLayerTest, DamagedDatagramsAreDropped) {
    net_peer_open(1, LOOPBACK, port, 2);
    for (int i = 0; i < 2; ++i) {
        msg_begin();
        net_queue(1, 9, 1);
    }
    ASSERT_TRUE(net_send_datagram(1));
    recv();
    net_clock = 4.0f;
    const Bytes good = dgram(0, 2, 1, 1, frame(9, 1, 1, {1, 2, 3}));
    const struct {
        const char* what;
        size_t at;
        uint8_t flip;
    } cases[] = {{"the acknowledgement", 12, 0x02}, {"the payload", 28, 0x01}, {"the held word", 31, 0x01},
                 {"the checksum", 35, 0x80}};
    for (const auto& c : cases) {
        Bytes d = good;
        ASSERT_LT(c.at, d.size());
        d[c.at] ^= c.flip;
        deliver(d);
        EXPECT_EQ(net_peers[1].acked, 0) << c.what;
        EXPECT_TRUE(net_delivered.empty()) << c.what;
        EXPECT_NE(net_peers[1].heard, 4.0f) << c.what;
    }
    deliver(good);
    EXPECT_EQ(net_peers[1].acked, 1);
    EXPECT_EQ(net_delivered.size(), 1u);
}

TEST_F(NetLayerTest, AdmissionAndSessions) {
    struct Case {
        const char* what;
        int role, session, first_kind;
        bool admitted;
    };
    const Case cases[] = {
        {"a hello to a host", 1, 0, 1, true},
        {"a keepalive to a host", 1, 0, 18, false},
        {"a hello to a guest", 3, 0, 1, false},
        {"a hello to a joiner", 2, 0, 1, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        net_delivered.clear();
        net_role = c.role;
        net_session = 77;
        deliver(dgram(c.session, 0, 0, 1, frame(c.first_kind, 1, 1, {0, 0, 0, 0})));
        // An admitted sender takes slot 1 with pid 0; the damaged hello then closes it again.
        ASSERT_EQ(net_delivered.size(), c.admitted ? 1u : 0u) << c.what;
        if (c.admitted) {
            EXPECT_EQ(net_delivered[0].slot, 1) << c.what;
        }
    }
    // A welcomed peer with a foreign session is dropped; one still at pid 0 is heard.
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_delivered.clear();
    net_role = 1;
    net_peer_open(1, LOOPBACK, port, 0);
    deliver(dgram(0, 0, 0, 1, frame(8, 0, 0, {1})));
    EXPECT_EQ(net_delivered.size(), 1u);
    net_peers[1].pid = 2;
    deliver(dgram(0, 2, 0, 1, frame(8, 0, 0, {1})));
    EXPECT_EQ(net_delivered.size(), 1u);
    deliver(dgram(77, 2, 0, 1, frame(8, 0, 0, {1})));
    EXPECT_EQ(net_delivered.size(), 2u);
    // A joining game hears its host's datagrams whatever their session.
    net_role = 2;
    deliver(dgram(5, 2, 0, 1, frame(8, 0, 0, {1})));
    EXPECT_EQ(net_delivered.size(), 3u);
}

TEST_F(NetLayerTest, ReceiveBounds) {
    net_peer_open(1, LOOPBACK, port, 2);
    // A message declaring 1236 bytes fills the receive buffer and ends the datagram.
    Bytes d = dgram(0, 2, 0, 2, cat({frame(9, 1, 1, payload_of(1228, 0xAB))}));
    ASSERT_EQ(d.size(), 1264u);
    deliver(d);
    EXPECT_TRUE(net_delivered.empty());
    EXPECT_EQ(net_peers[1].recv_id, 0);
    // A payload that runs past the datagram ends it; the messages before still count.
    Bytes cut = dgram(0, 2, 0, 2, cat({frame(9, 0, 0, {1}), frame(9, 0, 0, payload_of(10, 2))}));
    cut.resize(cut.size() - 8 - 3);
    deliver(NetLayerTest::sealed(cut));
    EXPECT_EQ(net_delivered.size(), 1u);
    // A reliable message whose id does not fit is not read.
    Bytes idcut = dgram(0, 2, 0, 1, {9, 1, 1, 0});
    deliver(idcut);
    EXPECT_EQ(net_delivered.size(), 1u);
    EXPECT_EQ(net_peers[1].recv_id, 0);
    // No more than 250 messages are read from one datagram.
    net_delivered.clear();
    Bytes many;
    for (int i = 0; i < 300; ++i) {
        Bytes f = frame(18, 0, 0, {});
        many.insert(many.end(), f.begin(), f.end());
    }
    deliver(dgram(0, 2, 0, 300, many));
    EXPECT_EQ(net_delivered.size(), 250u);
    // Short, foreign and other-version datagrams are dropped before anything is touched.
    net_clock = 9.0f;
    Bytes v2 = dgram(0, 2, 0, 0, {});
    v2.resize(20);
    v2[2] = 2;
    deliver(sealed(v2));
    Bytes short19(19, 0);
    short19[0] = 'T';
    short19[1] = 'L';
    short19[2] = 1;
    deliver(short19);
    EXPECT_NE(net_peers[1].heard, 9.0f);
}

// Empty and oversized datagrams are passed over by the pump's receive pass, which reads on to the
// datagrams behind them.
TEST_F(NetLayerTest, EmptyAndOversizedDatagramsDoNotEndTheReceivePass) {
    net_peer_open(1, LOOPBACK, port, 2);
    const Bytes big(NET_BUF + 100, 0x55);
    for (int i = 0; i < 70; ++i) udp_send_to(sock, LOOPBACK, layer_port, "", 0);
    udp_send_to(sock, LOOPBACK, layer_port, big.data(), (int)big.size());
    send(dgram(0, 2, 0, 1, frame(9, 1, 1, {4})));
    struct timespec ts = {0, 20000000};
    nanosleep(&ts, nullptr);
    net_receive_all();
    ASSERT_EQ(net_delivered.size(), 1u);
    EXPECT_EQ(net_delivered[0].data, Bytes{4});
}

// Runs one side of the loss test: pumps the layer with the net clock stepped 0.3 s a round, so every
// unacknowledged message is due again each round.
static void pump_round() {
    net_clock += 0.3f;
    net_receive_all();
    net_flush_peer(0);
    struct timespec ts = {0, 100000};
    nanosleep(&ts, nullptr);
}

static Bytes loss_message(int i) {
    std::mt19937 rng((uint32_t)i * 2654435761u + 7);
    Bytes b(rng() % 1161);
    for (uint8_t& c : b) c = (uint8_t)rng();
    return b;
}

static int loss_next = 0;
static int loss_bad = 0;
static void loss_tap(int, int len, int kind) {
    Bytes want = loss_message(loss_next);
    if (kind != 9 || len != (int)want.size() || (len > 0 && memcmp(msg_in.buf, want.data(), want.size()) != 0)) ++loss_bad;
    ++loss_next;
}

TEST_F(NetLayerTest, LossDuplicationAndReorderBetweenProcesses) {
    const int total = 10000;
    const int a = net_socket, b = sock;
    const int port_a = layer_port, port_b = port;
    fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The receiving side.
        net_socket = b;
        net_peer_close(0);
        net_peer_open(0, LOOPBACK, port_a, 1);
        udp_faults_set(20, 5, 5, 99);
        net_deliver_tap = loss_tap;
        const double end = net_test_now() + 25.0;
        double done_at = 0.0;
        while (net_test_now() < end) {
            pump_round();
            if (loss_next >= total && done_at == 0.0) done_at = net_test_now();
            if (done_at > 0.0 && net_test_now() > done_at + 1.0) break;
        }
        _exit(loss_next == total && loss_bad == 0 ? 0 : 1);
    }
    net_socket = a;
    net_peer_close(0);
    net_peer_open(0, LOOPBACK, port_b, 2);
    udp_faults_set(20, 5, 5, 7);
    int queued = 0;
    const double end = net_test_now() + 25.0;
    while (net_test_now() < end) {
        while (queued < total && net_peers[0].queue.size() < 24) {
            Bytes m = loss_message(queued++);
            msg_begin();
            if (!m.empty()) memcpy(msg_out.buf, m.data(), m.size());
            msg_out.pos = (int)m.size();
            net_queue(0, 9, 1);
        }
        pump_round();
        if (queued == total && net_peers[0].acked == total) break;
    }
    udp_faults_set(0, 0, 0, 1);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(net_peers[0].acked, total);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "messages lost, repeated, reordered or changed on the way";
}
