// The party layer on a loopback socket against a plain socket of the test's own, which writes and
// reads datagrams byte for byte.
#pragma once
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "platform/udp.h"
#include "runtime/hash.h"

constexpr uint32_t LOOPBACK = 0x7F000001u;

inline double net_test_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

inline std::vector<uint8_t> hex_bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    int hi = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back((uint8_t)(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

inline std::string bytes_hex(const uint8_t* b, int n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// Every delivered message, as the layer hands it on.
struct Delivered {
    int slot, kind;
    std::vector<uint8_t> data;
};
inline std::vector<Delivered> net_delivered;
inline void net_test_tap(int slot, int len, int kind) {
    net_delivered.push_back(Delivered{slot, kind, std::vector<uint8_t>(msg_in.buf, msg_in.buf + len)});
}

struct NetLayerTest : ::testing::Test {
    int sock = 0;  // the test's own socket
    int port = 0;
    int layer_port = 0;

    void SetUp() override {
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) {
            net_peer_close(i);
            net_peers[i].body_n = 0;
            net_peers[i].close_t = 0.0f;
        }
        udp_faults_set(0, 0, 0, 1);
        if (net_socket) udp_close(net_socket);
        net_socket = udp_bind(0);
        ASSERT_GT(net_socket, 0);
        layer_port = udp_local_port(net_socket);
        sock = udp_bind(0);
        ASSERT_GT(sock, 0);
        port = udp_local_port(sock);
        net_clock = 0.0f;
        net_session = 0;
        net_self_pid = 0;
        net_role = 0;
        net_bytes_sent = 0;
        net_delivered.clear();
        net_deliver_tap = net_test_tap;
        msg_begin();
    }
    void TearDown() override {
        net_deliver_tap = nullptr;
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        udp_close(sock);
        udp_close(net_socket);
        net_socket = 0;
        net_role = 0;
        net_log_state = -1;  // the log switch is read again by the next suite
    }

    // The next datagram at the test's socket, waiting up to a second; empty when none came.
    std::vector<uint8_t> recv(double wait = 1.0) {
        uint8_t buf[2048];
        const double end = net_test_now() + wait;
        do {
            UdpFrom from;
            int n = udp_recv_from(sock, buf, sizeof buf, &from);
            if (n > 0) return std::vector<uint8_t>(buf, buf + n);
            struct timespec ts = {0, 200000};
            nanosleep(&ts, nullptr);
        } while (net_test_now() < end);
        return {};
    }
    // Nothing more arrives within a short wait.
    bool quiet() { return recv(0.05).empty(); }

    void send(const std::vector<uint8_t>& bytes) { udp_send_to(sock, LOOPBACK, layer_port, bytes.data(), (int)bytes.size()); }
    // Sends and lets the layer take it in.
    void deliver(const std::vector<uint8_t>& bytes) {
        send(bytes);
        const double end = net_test_now() + 1.0;
        const size_t before = net_delivered.size();
        (void)before;
        // The datagram is on loopback at once; a few tries cover scheduling.
        for (int k = 0; k < 50 && net_test_now() < end; ++k) {
            UdpFrom from;
            int n = udp_recv_from(net_socket, net_recv_buf, NET_BUF, &from);
            if (n > 0) {
                net_handle_datagram(n, from.ip, from.port);
                return;
            }
            struct timespec ts = {0, 500000};
            nanosleep(&ts, nullptr);
        }
        ADD_FAILURE() << "the datagram never reached the layer";
    }
    // A party datagram from the test's socket: header, framed messages and the trailer (the held-ahead
    // word, then the CRC-32C of everything before it).
    static std::vector<uint8_t> dgram(int session, int pid, int ack, int count, const std::vector<uint8_t>& body,
                                      uint32_t held = 0) {
        std::vector<uint8_t> d = {'T', 'L', 1, 1};
        for (int v : {session, pid, ack, count})
            for (int k = 0; k < 4; ++k) d.push_back((uint8_t)((uint32_t)v >> (8 * k)));
        d.insert(d.end(), body.begin(), body.end());
        return sealed(d, held);
    }
    // The bytes with a trailer added.
    static std::vector<uint8_t> sealed(std::vector<uint8_t> d, uint32_t held = 0) {
        for (int k = 0; k < 4; ++k) d.push_back((uint8_t)(held >> (8 * k)));
        const uint32_t crc = crc32c(d.data(), d.size());
        for (int k = 0; k < 4; ++k) d.push_back((uint8_t)(crc >> (8 * k)));
        return d;
    }
    static std::vector<uint8_t> frame(int kind, int rel, int id, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> f = {(uint8_t)kind, (uint8_t)rel};
        if (rel == 1)
            for (int k = 0; k < 4; ++k) f.push_back((uint8_t)((uint32_t)id >> (8 * k)));
        f.push_back((uint8_t)(payload.size() & 255));
        f.push_back((uint8_t)(payload.size() >> 8));
        f.insert(f.end(), payload.begin(), payload.end());
        return f;
    }
    static std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};
