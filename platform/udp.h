// Non-blocking IPv4 UDP sockets behind handles 1..16 (0 is never valid), name resolution,
// the machine's outgoing address, and dotted-text addresses. Addresses are host-order
// 32-bit numbers (a.b.c.d = a<<24 | b<<16 | c<<8 | d); ports are host-order 0..65535.
// Nothing here logs: failures are 0 (or -1 for sending).
#pragma once
#include <cstdint>
#include <string>

// Portable layer: range checks and each handle's last sender.
void udp_init();
int udp_open(uint32_t port);
int udp_send(int handle, uint32_t ip, int port, const void* data, int len);
// What a receive gives besides a positive datagram length. Only UDP_RECV_NONE means the socket has
// nothing more queued; after an empty or an oversized datagram the next one may be waiting.
constexpr int UDP_RECV_NONE = 0;
constexpr int UDP_RECV_EMPTY = -1;
constexpr int UDP_RECV_TOO_LARGE = -2;
// Length of the datagram received, or one of the UDP_RECV_ results.
int udp_recv(int handle, void* buf, int cap);
uint32_t udp_last_ip(int handle);
int udp_last_port(int handle);
std::string ipv4_text(uint32_t ip);
uint32_t ipv4_parse(const char* text);
uint32_t bytes_u32_le(const uint8_t* bytes, int pos);

// Platform layer over POSIX sockets.
int udp_bind(uint16_t port);
int udp_local_port(int handle);
int udp_send_to(int handle, uint32_t ip, int port, const void* data, int len);
struct UdpFrom {
    uint32_t ip;
    int port;
};
// A datagram that does not fit the buffer is dropped and gives UDP_RECV_TOO_LARGE, an empty one
// UDP_RECV_EMPTY; UDP_RECV_NONE when nothing is queued (or the socket fails).
int udp_recv_from(int handle, void* buf, int cap, UdpFrom* from);
void udp_close(int handle);
uint32_t udp_resolve(const char* host);
uint32_t udp_local_ip();

// Test switch: drops, duplicates or holds back (sending it after the next one) outgoing datagrams at
// seeded percent rates. Set by a test in its own process, or from R3D_NET_FAULTS "loss,dup,reorder,seed"
// behind R3D_DEV for child processes; off in every other run. All zero turns it off.
void udp_faults_set(int loss, int dup, int reorder, uint32_t seed);
