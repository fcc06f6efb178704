/*
 * Keeps up to 16 non-blocking IPv4 UDP sockets in a table whose indices are the handles. udp_open,
 * udp_send and udp_recv check their arguments and pass on to udp_bind, udp_send_to and
 * udp_recv_from, which do the socket work; udp_recv also stores the sender that udp_last_ip and
 * udp_last_port give back. Outgoing datagrams pass a fault stage that is off unless switched on,
 * and whose settings, random state and held datagram are shared by all handles. None of this state
 * is locked, so callers on several threads must take turns.
 */
#include "platform/udp.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runtime/devswitch.h"

namespace {

const int udp_slot_count = 16;
// Socket descriptor plus one per handle 1..16; 0 is a free slot.
int udp_sockets[udp_slot_count + 1];
uint32_t udp_last_ips[udp_slot_count + 1];
uint32_t udp_last_ports[udp_slot_count + 1];
bool udp_ready = false;

// Any routable address serves: connecting a UDP socket only picks a route and sends nothing.
const uint32_t udp_route_probe_ip = 0x08080808u;

// Free slots hold 0 and so come out as -1, the same as a handle out of range; descriptor 0 is
// stored as 1.
int udp_fd(int handle) {
    if (handle < 1 || handle > udp_slot_count) return -1;
    return udp_sockets[handle] - 1;
}

sockaddr_in udp_addr(uint32_t ip, int port) {
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons((uint16_t)port);
    return a;
}

// The fault switch: -1 not yet read from the environment.
int fault_state = -1;
int fault_loss = 0, fault_dup = 0, fault_reorder = 0;
uint32_t fault_rng = 1;
struct HeldDatagram {
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};
std::vector<HeldDatagram> fault_held;

// Gives 0..99, compared with < against a rate: 25 hits on rolls 0 to 24, 0 never hits and 100
// always does.
int fault_roll() {
    fault_rng ^= fault_rng << 13;
    fault_rng ^= fault_rng >> 17;
    fault_rng ^= fault_rng << 5;
    return (int)(fault_rng % 100u);
}

void fault_read_env() {
    if (fault_state >= 0) return;
    // Settled before the lookup, so the environment is read at most once, and not at all if
    // udp_faults_set ran first.
    fault_state = 0;
    const char* v = dev_switch_value("R3D_NET_FAULTS");
    if (!v || !*v) return;
    int n[4] = {0, 0, 0, 1};
    int k = 0;
    for (const char* p = v; *p && k < 4; ++p) {
        if (*p == ',') {
            ++k;
            // A comma starts its field at 0, so "10,,5" gives loss 10, dup 0, reorder 5 and leaves
            // the seed at 1.
            if (k < 4) n[k] = 0;
        } else if (*p >= '0' && *p <= '9') {
            n[k] = n[k] * 10 + (*p - '0');
            if (n[k] > 1000000000) n[k] = 1000000000;
        }
    }
    udp_faults_set(n[0], n[1], n[2], (uint32_t)n[3]);
}

ssize_t raw_send(int fd, const void* data, int len, const sockaddr_in& a) {
    return sendto(fd, data, (size_t)len, MSG_NOSIGNAL, (const sockaddr*)&a, sizeof a);
}

}  // namespace

void udp_faults_set(int loss, int dup, int reorder, uint32_t seed) {
    fault_loss = loss < 0 ? 0 : loss;
    fault_dup = dup < 0 ? 0 : dup;
    fault_reorder = reorder < 0 ? 0 : reorder;
    // The shifts and xors in fault_roll keep a zero state at zero, so seed 0 becomes 1.
    fault_rng = seed ? seed : 1;
    fault_state = fault_loss || fault_dup || fault_reorder ? 1 : 0;
    fault_held.clear();
}

void udp_init() {
    if (udp_ready) return;
    memset(udp_last_ips, 0, sizeof udp_last_ips);
    memset(udp_last_ports, 0, sizeof udp_last_ports);
    udp_ready = true;
}

int udp_open(uint32_t port) {
    // Checked before the cast, which would turn 65536 into 0 and let the system choose a port.
    if (port > 65535) return 0;
    return udp_bind((uint16_t)port);
}

int udp_send(int handle, uint32_t ip, int port, const void* data, int len) {
    if (len <= 0 || !data) return -1;
    return udp_send_to(handle, ip, port, data, len);
}

int udp_recv(int handle, void* buf, int cap) {
    if (!buf || cap <= 0) return UDP_RECV_NONE;
    udp_init();
    UdpFrom from;
    int n = udp_recv_from(handle, buf, cap, &from);
    if (n > 0 && handle >= 1 && handle <= udp_slot_count) {
        udp_last_ips[handle] = from.ip;
        udp_last_ports[handle] = (uint32_t)from.port;
    }
    return n;
}

uint32_t udp_last_ip(int handle) {
    udp_init();
    if (handle < 1 || handle > udp_slot_count) return 0;
    return udp_last_ips[handle];
}

int udp_last_port(int handle) {
    udp_init();
    if (handle < 1 || handle > udp_slot_count) return 0;
    return (int)udp_last_ports[handle];
}

std::string ipv4_text(uint32_t ip) {
    std::string s;
    for (int i = 3; i >= 0; i--) {
        s += std::to_string((ip >> (8 * i)) & 255);
        if (i) s += '.';
    }
    return s;
}

uint32_t ipv4_parse(const char* text) {
    if (!text) return 0;
    uint32_t result = 0, value = 0;
    int dots = 0, digits = 0;
    for (const char* p = text; *p; p++) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            value = value * 10 + (uint32_t)(c - '0');
            digits++;
            // The digit limit refuses padded numbers such as 0001, which the value test alone
            // would let through.
            if (value >= 256 || digits > 3) return 0;
        } else if (c == '.') {
            if (digits == 0 || dots == 3) return 0;
            result = result << 8 | value;
            dots++;
            value = 0;
            digits = 0;
        } else {
            return 0;
        }
    }
    if (dots != 3 || digits == 0) return 0;
    return result << 8 | value;
}

uint32_t bytes_u32_le(const uint8_t* bytes, int pos) {
    const uint8_t* p = bytes + pos;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int udp_bind(uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return 0;
    sockaddr_in a = udp_addr(INADDR_ANY, port);
    if (bind(fd, (sockaddr*)&a, sizeof a) != 0) {
        close(fd);
        return 0;
    }
    for (int h = 1; h <= udp_slot_count; h++) {
        if (udp_sockets[h] == 0) {
            udp_sockets[h] = fd + 1;
            return h;
        }
    }
    // The table is full: the socket is already bound, so it is closed to free its port.
    close(fd);
    return 0;
}

int udp_local_port(int handle) {
    int fd = udp_fd(handle);
    if (fd < 0) return 0;
    sockaddr_in a;
    socklen_t len = sizeof a;
    if (getsockname(fd, (sockaddr*)&a, &len) != 0) return 0;
    return ntohs(a.sin_port);
}

int udp_send_to(int handle, uint32_t ip, int port, const void* data, int len) {
    int fd = udp_fd(handle);
    if (fd < 0 || len < 0 || (!data && len > 0)) return -1;
    sockaddr_in a = udp_addr(ip, port);
    fault_read_env();
    if (fault_state != 1 || len == 0) {
        ssize_t n = raw_send(fd, data, len, a);
        return n < 0 ? -1 : (int)n;
    }
    // Reported as sent, because a real loss on the network is just as invisible to the sender.
    if (fault_roll() < fault_loss) return len;
    // Only one datagram is held at a time, and no reorder roll is drawn while one waits.
    if (fault_held.empty() && fault_roll() < fault_reorder) {
        const uint8_t* b = (const uint8_t*)data;
        fault_held.push_back(HeldDatagram{fd, a, std::vector<uint8_t>(b, b + len)});
        return len;
    }
    ssize_t n = raw_send(fd, data, len, a);
    if (fault_roll() < fault_dup) raw_send(fd, data, len, a);
    // Sent after the current datagram, which makes the swap: A is held, B goes out, then A
    // follows, even if B used another handle.
    for (const HeldDatagram& h : fault_held) raw_send(h.fd, h.bytes.data(), (int)h.bytes.size(), h.to);
    fault_held.clear();
    return n < 0 ? -1 : (int)n;
}

int udp_recv_from(int handle, void* buf, int cap, UdpFrom* from) {
    int fd = udp_fd(handle);
    if (fd < 0 || !buf || cap <= 0) return UDP_RECV_NONE;
    sockaddr_in a;
    socklen_t alen = sizeof a;
    // MSG_TRUNC reports the datagram's full length, so one cut short by the buffer can be refused.
    ssize_t n = recvfrom(fd, buf, (size_t)cap, MSG_TRUNC, (sockaddr*)&a, &alen);
    if (n < 0) return UDP_RECV_NONE;
    if (a.sin_family != AF_INET) return UDP_RECV_EMPTY;  // not an IPv4 sender: nothing to use
    if (n == 0) return UDP_RECV_EMPTY;
    if (n > cap) return UDP_RECV_TOO_LARGE;
    if (from) {
        from->ip = ntohl(a.sin_addr.s_addr);
        from->port = ntohs(a.sin_port);
    }
    return (int)n;
}

void udp_close(int handle) {
    int fd = udp_fd(handle);
    if (fd < 0) return;
    // Held datagrams go first, since the system may give the same descriptor number to a new
    // socket. Walking backwards keeps the remaining indices right after an erase.
    for (size_t i = fault_held.size(); i-- > 0;)
        if (fault_held[i].fd == fd) fault_held.erase(fault_held.begin() + (long)i);
    close(fd);
    udp_sockets[handle] = 0;
}

uint32_t udp_resolve(const char* host) {
    if (!host) return 0;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return 0;
    uint32_t ip = 0;
    if (list->ai_addr && list->ai_family == AF_INET) ip = ntohl(((sockaddr_in*)list->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(list);
    return ip;
}

// The source address the system picks for the route is read back from the socket; 0 when there is
// no route.
uint32_t udp_local_ip() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return 0;
    uint32_t ip = 0;
    sockaddr_in a = udp_addr(udp_route_probe_ip, 53);
    if (connect(fd, (sockaddr*)&a, sizeof a) == 0) {
        sockaddr_in self;
        socklen_t len = sizeof self;
        if (getsockname(fd, (sockaddr*)&self, &len) == 0) ip = ntohl(self.sin_addr.s_addr);
    }
    close(fd);
    return ip;
}
