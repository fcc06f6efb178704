/*
 * Checks the UDP layer against real sockets on the loopback address, then its IPv4 text and name
 * lookup helpers. Sockets are small integer handles from 1 to 16, with 0 for a failed open, and
 * each handle keeps its own last sender. The handle table is shared by the whole process and later
 * tests expect exact handle numbers, so a test must close what it opened. Addresses are 32-bit
 * values with the first octet in the top byte.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/udp.h"

namespace {

const uint32_t loopback = 0x7F000001u;

// Loopback delivery is immediate, but give the kernel a bounded moment.
int recv_wait(int h, void* buf, int cap) {
    // Up to 200 polls with 5 ms pauses wait at least a second for a lost datagram; the 0 returned
    // then fails the caller's length check.
    for (int i = 0; i < 200; i++) {
        int n = udp_recv(h, buf, cap);
        if (n > 0) return n;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// The destructor runs even when an ASSERT leaves the test early, so the three slots are free again
// for the tests that count handles.
struct Sockets {
    int a = udp_open(0), b = udp_open(0), c = udp_open(0);
    ~Sockets() {
        udp_close(a);
        udp_close(b);
        udp_close(c);
    }
};

}  // namespace

TEST(Udp, SendAndReceiveOnLoopback) {
    Sockets s;
    ASSERT_TRUE(s.a && s.b && s.c);
    int pa = udp_local_port(s.a), pb = udp_local_port(s.b), pc = udp_local_port(s.c);
    ASSERT_GT(pa, 0);
    ASSERT_NE(pa, pb);

    char buf[64];
    EXPECT_EQ(udp_recv(s.b, buf, sizeof buf), 0);  // nothing queued
    EXPECT_EQ(udp_last_ip(s.b), 0u);
    EXPECT_EQ(udp_last_port(s.b), 0);

    ASSERT_EQ(udp_send(s.a, loopback, pb, "hello", 5), 5);
    ASSERT_EQ(recv_wait(s.b, buf, sizeof buf), 5);
    EXPECT_EQ(memcmp(buf, "hello", 5), 0);
    EXPECT_EQ(udp_last_ip(s.b), loopback);
    EXPECT_EQ(udp_last_port(s.b), pa);

    // An empty poll keeps the last sender.
    EXPECT_EQ(udp_recv(s.b, buf, sizeof buf), 0);
    EXPECT_EQ(udp_last_port(s.b), pa);

    // A datagram longer than the buffer is dropped whole and told apart from "nothing waiting", the
    // last sender unchanged, and the next datagram is read cleanly.
    char big[100];
    memset(big, 'x', sizeof big);
    ASSERT_EQ(udp_send(s.c, loopback, pb, big, sizeof big), 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(udp_recv(s.b, buf, 10), UDP_RECV_TOO_LARGE);
    EXPECT_EQ(udp_last_port(s.b), pa);
    // NONE here shows that the other 90 bytes of the 100-byte datagram did not stay queued.
    EXPECT_EQ(udp_recv(s.b, buf, sizeof buf), UDP_RECV_NONE);
    // So is an empty datagram.
    ASSERT_EQ(udp_send_to(s.c, loopback, pb, "", 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(udp_recv(s.b, buf, sizeof buf), UDP_RECV_EMPTY);
    EXPECT_EQ(udp_last_port(s.b), pa);

    ASSERT_EQ(udp_send(s.c, loopback, pb, "ok", 2), 2);
    ASSERT_EQ(recv_wait(s.b, buf, sizeof buf), 2);
    EXPECT_EQ(memcmp(buf, "ok", 2), 0);
    // The sender changes from a to c only now, because c's two earlier datagrams delivered no
    // bytes.
    EXPECT_EQ(udp_last_port(s.b), pc);
    EXPECT_EQ(udp_last_port(s.a), 0);  // per handle
}

TEST(Udp, BadArgumentsAndHandles) {
    Sockets s;
    char buf[8];
    EXPECT_EQ(udp_open(65536), 0);
    // Port 9 is never reached: udp_send refuses a zero length, while udp_send_to above sends an
    // empty datagram and returns 0.
    EXPECT_EQ(udp_send(s.a, loopback, 9, "x", 0), -1);
    EXPECT_EQ(udp_send(s.a, loopback, 9, nullptr, 4), -1);
    EXPECT_EQ(udp_recv(s.a, nullptr, 8), 0);
    EXPECT_EQ(udp_recv(s.a, buf, 0), 0);
    // 0 and -1 lie below the handle range and 17 above it; 15 is in range but not open.
    for (int h : {0, -1, 17, 15}) {  // 15 is free here
        EXPECT_EQ(udp_send(h, loopback, 9, "x", 1), -1) << h;
        EXPECT_EQ(udp_recv(h, buf, sizeof buf), 0) << h;
        EXPECT_EQ(udp_local_port(h), 0) << h;
        EXPECT_EQ(udp_last_ip(h), 0u) << h;
        EXPECT_EQ(udp_last_port(h), 0) << h;
        udp_close(h);
    }
}

TEST(Udp, SixteenHandlesAndReuse) {
    int h[16];
    for (int i = 0; i < 16; i++) {
        h[i] = udp_open(0);
        // An open takes the lowest free slot, so this holds only if no handle is still open from
        // before.
        EXPECT_EQ(h[i], i + 1);
    }
    EXPECT_EQ(udp_open(0), 0);
    udp_close(5);
    EXPECT_EQ(udp_local_port(5), 0);
    // Slot 5 is filled again, so h[4], which is 5, is valid for the closing loop.
    EXPECT_EQ(udp_open(0), 5);
    for (int i = 0; i < 16; i++) udp_close(h[i]);
    EXPECT_EQ(udp_open(0), 1);
    udp_close(1);
}

TEST(Udp, PortTaken) {
    int a = udp_open(0);
    ASSERT_NE(a, 0);
    EXPECT_EQ(udp_open((uint32_t)udp_local_port(a)), 0);
    EXPECT_EQ(udp_open(0), 2);  // the failed open took no slot
    udp_close(2);
    udp_close(a);
}

TEST(Udp, Ipv4Text) {
    struct Case {
        const char* text;
        uint32_t ip;
    } cases[] = {
        {"127.0.0.1", loopback}, {"0.0.0.0", 0},         {"255.255.255.255", 0xFFFFFFFFu},
        {"010.1.1.1", 0x0A010101u}, {"10.0.255.7", 0x0A00FF07u},
        {"1.2.3", 0},            {"1.2.3.4.5", 0},     {"1.2.3.", 0},  {"1.2.3.256", 0},
        {" 1.2.3.4", 0},         {"1.2.3.4 ", 0},      {"1..3.4", 0},  {".1.2.3", 0},
        {"1.2.3.0001", 0},       {"-1.2.3.4", 0},      {"a.b.c.d", 0}, {"", 0},
    };
    // Octets are decimal even with a leading zero (010 is 10, not octal 8) and have at most three
    // digits. Bad text gives 0, the same value as 0.0.0.0.
    for (auto& c : cases) EXPECT_EQ(ipv4_parse(c.text), c.ip) << c.text;
    EXPECT_EQ(ipv4_parse(nullptr), 0u);
    for (uint32_t ip : {loopback, 0u, 0xFFFFFFFFu, 0x0A00FF07u, 0xC0A80164u})
        EXPECT_EQ(ipv4_parse(ipv4_text(ip).c_str()), ip);
    EXPECT_EQ(ipv4_text(loopback), "127.0.0.1");
    EXPECT_EQ(ipv4_text(0x0A00FF07u), "10.0.255.7");

    const uint8_t b[] = {9, 0x78, 0x56, 0x34, 0x12};
    // Reading starts at offset 1, past the 9, and the lowest byte 0x78 comes first.
    EXPECT_EQ(bytes_u32_le(b, 1), 0x12345678u);
}

TEST(Udp, ResolveAndLocalAddress) {
    EXPECT_EQ(udp_resolve("127.0.0.1"), loopback);
    EXPECT_EQ(udp_resolve("localhost"), loopback);
    // The .invalid domain is reserved and never resolves, so this needs no particular network.
    EXPECT_EQ(udp_resolve("no-such-host.invalid"), 0u);
    EXPECT_EQ(udp_resolve(nullptr), 0u);
    // Without a route this is 0; with one it is a real interface address.
    uint32_t ip = udp_local_ip();
    if (ip != 0) {
        EXPECT_NE(ip >> 24, 0u);
    }
}
