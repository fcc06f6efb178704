#include "party/net.h"

#include <cstring>
#include <string>

#include "party/dispatch.h"
#include "party/hand_over.h"
#include "party/net_role.h"
#include "party/relay.h"
#include "party/stun.h"
#include "platform/udp.h"
#include "runtime/devswitch.h"
#include "runtime/hash.h"

NetPeer net_peers[NET_PEERS];
int net_socket = 0;
uint8_t net_recv_buf[NET_BUF];
uint8_t net_send_buf[NET_BUF];
float net_clock = 0.0f;
int net_session = 0;
int net_self_pid = 0;
int64_t net_bytes_sent = 0;
int* net_kind_bytes = nullptr;
int party_turned_in[NET_PEERS];
void (*net_deliver_tap)(int, int, int) = nullptr;

static int net_ready = 0;
static int net_trace_state = -1;

static bool net_trace() {
    if (net_trace_state < 0) net_trace_state = dev_switch_set("R3D_NET_TRACE") ? 1 : 0;
    return net_trace_state == 1;
}

void net_init() {
    if (net_ready) return;
    net_ready = 1;
    for (NetPeer& p : net_peers) {
        p.on = 0;
        p.ip = 0;
        p.port = 0;
        p.pid = 0;
        p.heard = 0.0f;
        p.next_id = 1;
        p.recv_id = 0;
        p.acked = 0;
        p.ack_due = 0;
        p.queue.clear();
        p.rtt = 0.0f;
        p.rtt_var = 0.0f;
        p.ahead.clear();
        p.ahead_n = 0;
        p.gap_t = -1.0f;
        p.body_n = 0;
        p.close_id = 0;
        p.close_t = 0.0f;
        p.gen = 0;
    }
    memset(party_turned_in, 0, sizeof party_turned_in);
    udp_init();
}

int net_peer_by_addr(uint32_t ip, int port) {
    for (int i = 0; i < NET_PEERS; ++i)
        if (net_peers[i].on && net_peers[i].ip == ip && net_peers[i].port == port) return i;
    return -1;
}

int net_peer_by_pid(int pid) {
    for (int i = 0; i < NET_PEERS; ++i)
        if (net_peers[i].on && net_peers[i].pid == pid) return i;
    return -1;
}

static void net_queue_free(NetPeer& p) {
    for (NetMsg* m : p.queue) net_msg_free(m);
    p.queue.clear();
    for (NetHeld& h : p.ahead) h.id = 0;
    p.ahead_n = 0;
    p.gap_t = -1.0f;
}

void net_peer_open(int slot, uint32_t ip, int port, int pid) {
    if (slot < 0 || slot >= NET_PEERS) return;
    net_init();
    NetPeer& p = net_peers[slot];
    net_queue_free(p);
    p.on = 1;
    p.ip = ip;
    p.port = port;
    p.pid = pid;
    p.heard = net_clock;
    p.next_id = 1;
    p.recv_id = 0;
    p.acked = 0;
    p.ack_due = 0;
    p.rtt = 0.0f;
    p.rtt_var = 0.0f;
    p.gen++;
    party_turned_in[slot] = 0;
}

void net_peer_close(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return;
    NetPeer& p = net_peers[slot];
    p.on = 0;
    p.close_id = 0;
    p.gen++;
    net_queue_free(p);
}

void net_msg_free(NetMsg* m) {
    if (!m) return;
    delete[] m->data;
    delete m;
}

int net_queue(int slot, int kind, int reliable) {
    if (slot < 0 || slot >= NET_PEERS || !net_peers[slot].on) return 0;
    NetPeer& p = net_peers[slot];
    int n = msg_out.pos < NET_PAYLOAD_MAX ? msg_out.pos : NET_PAYLOAD_MAX;
    if (n < 0) n = 0;
    NetMsg* m = new NetMsg;
    m->kind = kind;
    m->rel = reliable ? 1 : 0;
    m->id = 0;
    m->sent = -1.0f;
    m->len = n;
    m->made = net_clock;
    m->tries = 0;
    m->first = -1.0f;
    m->held = 0;
    m->data = new uint8_t[n > 0 ? n : 1];
    if (n) memcpy(m->data, msg_out.buf, (size_t)n);
    if (m->rel) m->id = p.next_id++;
    p.queue.push_back(m);
    return (int)p.queue.size();
}

void net_broadcast(int kind, int reliable, int except) {
    for (int i = 0; i < NET_PEERS; ++i)
        if (net_peers[i].on && i != except) net_queue(i, kind, reliable);
}

void net_flush_peer(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return;
    for (int k = 0; k < 8 && net_peers[slot].on; ++k)
        if (!net_send_datagram(slot)) break;
}

float net_peer_rto(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return NET_RTO_START;
    const NetPeer& p = net_peers[slot];
    if (p.rtt <= 0.0f) return NET_RTO_START;
    const float rto = p.rtt + 4.0f * p.rtt_var;
    return rto < NET_RTO_FLOOR ? NET_RTO_FLOOR : rto > NET_RTO_CAP ? NET_RTO_CAP : rto;
}

// When a message that was sent k times is due again: the resend time, doubled k - 1 times up to the cap
// once the round trip is known (before that, as while joining, at the start value each time).
static bool net_resend_due(const NetMsg* m, float rto, bool measured) {
    if (m->sent < 0.0f) return true;
    float wait = rto;
    for (int k = 1; measured && k < m->tries && wait < NET_RTO_CAP; ++k) wait *= 2.0f;
    if (wait > NET_RTO_CAP) wait = NET_RTO_CAP;
    return net_clock - m->sent >= wait;
}

bool net_send_datagram(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return false;
    NetPeer& p = net_peers[slot];
    std::vector<NetMsg*> keep;
    keep.reserve(p.queue.size());
    const int room = NET_DGRAM_MAX - NET_TRAILER_BYTES;
    const float rto = net_peer_rto(slot);
    int len = 20, count = 0;
    // Once a reliable message that is due stays behind, no later one goes ahead of it.
    bool rel_held = false;
    for (NetMsg* m : p.queue) {
        bool due;
        if (!m->rel) {
            if (net_clock - m->made > 0.5f) {
                net_msg_free(m);
                continue;
            }
            due = true;
        } else {
            if (m->id <= p.acked) {
                net_msg_free(m);
                continue;
            }
            due = !rel_held && !m->held && net_resend_due(m, rto, p.rtt > 0.0f);
            // Past the window the peer could not hold it yet.
            if (due && (int64_t)m->id > (int64_t)p.acked + NET_WINDOW) {
                due = false;
                rel_held = true;
            }
        }
        const int framed = (m->rel ? 8 : 4) + m->len;
        if (due && count < NET_MSGS_MAX && len + framed <= room) {
            net_put_u8(net_send_buf, len, m->kind & 255);
            net_put_u8(net_send_buf, len + 1, m->rel);
            len += 2;
            if (m->rel) {
                net_put_u32(net_send_buf, len, (uint32_t)m->id);
                len += 4;
            }
            net_put_u8(net_send_buf, len, m->len & 255);
            net_put_u8(net_send_buf, len + 1, (m->len >> 8) & 255);
            len += 2;
            if (m->len) memcpy(net_send_buf + len, m->data, (size_t)m->len);
            len += m->len;
            if (m->first < 0.0f) m->first = net_clock;
            m->sent = net_clock;
            m->tries++;
            if (net_kind_bytes && m->kind >= 0 && m->kind <= 63) net_kind_bytes[m->kind] += framed;
            ++count;
            if (!m->rel) {
                net_msg_free(m);
                continue;
            }
        } else if (due && m->rel) {
            rel_held = true;
        }
        keep.push_back(m);
    }
    p.queue.swap(keep);
    if (count == 0 && !p.ack_due) return false;
    net_send_buf[0] = 'T';
    net_send_buf[1] = 'L';
    net_send_buf[2] = 1;
    net_send_buf[3] = 1;
    net_put_u32(net_send_buf, 4, (uint32_t)net_session);
    net_put_u32(net_send_buf, 8, (uint32_t)net_self_pid);
    net_put_u32(net_send_buf, 12, (uint32_t)p.recv_id);
    net_put_u32(net_send_buf, 16, (uint32_t)count);
    uint32_t held = 0;
    if (p.ahead_n > 0)
        for (int i = 0; i < 32; ++i) {
            const int id = p.recv_id + 2 + i;
            if (p.ahead[(size_t)(id % NET_WINDOW)].id == id) held |= 1u << i;
        }
    net_put_u32(net_send_buf, len, held);
    net_put_u32(net_send_buf, len + 4, crc32c(net_send_buf, (size_t)len + 4));
    len += NET_TRAILER_BYTES;
    const int r = relay_send(slot, len);
    if (r > 0) net_bytes_sent += r + 28;
    if (net_trace())
        net_log("out " + std::to_string(len) + " bytes to " + ipv4_text(p.ip) + ":" + std::to_string(p.port) + ": " +
                std::to_string(r));
    p.ack_due = 0;
    return count > 0;
}

void net_send_last(int slot, int times) {
    if (slot < 0 || slot >= NET_PEERS) return;
    NetPeer& p = net_peers[slot];
    for (int pass = 0; pass < times && p.on; ++pass) {
        for (NetMsg* m : p.queue)
            if (m->rel && m->id > p.acked) m->sent = -1.0f;
        // Within a pass each message goes once: just sent, it is not due again.
        for (int k = 0; k < 64 && p.on; ++k)
            if (!net_send_datagram(slot)) break;
    }
}

bool net_peer_stalled(int slot) {
    if (slot < 0 || slot >= NET_PEERS || !net_peers[slot].on) return false;
    const NetPeer& p = net_peers[slot];
    if (p.gap_t >= 0.0f && net_clock - p.gap_t > NET_LINK_TIMEOUT) return true;
    // A hello is answered by the welcome, whenever that comes (a join may wait long for it); its
    // acknowledgement only follows once the joining game is a guest.
    for (const NetMsg* m : p.queue)
        if (m->rel && m->kind != 1 && m->id > p.acked && m->first >= 0.0f) return net_clock - m->first > NET_LINK_TIMEOUT;
    return false;
}

// An acknowledgement that moves forward: the round trip is measured on the newest message it covers,
// unless one of them was sent more than once (its answer could be to any of the sends).
static void net_take_ack(NetPeer& p, int ack) {
    float newest = -1.0f;
    bool resent = false;
    for (const NetMsg* m : p.queue) {
        if (!m->rel || m->id <= p.acked || m->id > ack || m->tries == 0) continue;
        if (m->tries > 1) resent = true;
        if (m->sent > newest) newest = m->sent;
    }
    p.acked = ack;
    if (resent || newest < 0.0f) return;
    float sample = net_clock - newest;
    if (sample < 0.0f) sample = 0.0f;
    if (p.rtt <= 0.0f) {
        p.rtt = sample > 0.001f ? sample : 0.001f;
        p.rtt_var = sample / 2.0f;
    } else {
        const float d = sample > p.rtt ? sample - p.rtt : p.rtt - sample;
        p.rtt_var = 0.75f * p.rtt_var + 0.25f * d;
        p.rtt = 0.875f * p.rtt + 0.125f * sample;
        if (p.rtt < 0.001f) p.rtt = 0.001f;
    }
}

void net_receive_all() {
    if (!net_socket) return;
    for (int k = 0; k < 200; ++k) {
        UdpFrom from{0, 0};
        int n = udp_recv_from(net_socket, net_recv_buf, NET_BUF, &from);
        if (n == UDP_RECV_NONE) break;
        if (n < 0) continue;  // an empty or oversized datagram: the next one may be waiting
        const int was = n;
        n = relay_unwrap(n, from.ip, from.port);
        if (n <= 0 && was > 0) continue;  // a relay frame with nothing behind its header
        net_handle_datagram(n, relay_from_ip, relay_from_port);
    }
}

// Hands one message to the dispatcher; false when the handler closed or reopened the peer.
static bool net_deliver(int slot, int gen, int kind, const uint8_t* bytes, int n) {
    msg_in_load(bytes, n);
    if (net_deliver_tap) net_deliver_tap(slot, n, kind);
    net_dispatch(slot, n, kind);
    return net_peers[slot].on && net_peers[slot].gen == gen;
}

// The peer's report of what it holds ahead of a gap, relative to the acknowledgement in the same
// datagram: those are not resent on time, and a missing one below a held one goes again at once,
// unless it was sent within the last round trip (the report may predate that send).
static void net_take_held(NetPeer& p, int ack, uint32_t bits) {
    if (!bits || ack < p.acked) return;
    int top = 0;
    for (int i = 0; i < 32; ++i)
        if (bits >> i & 1u) top = ack + 2 + i;
    const float fresh = p.rtt > 0.02f ? 1.25f * p.rtt : 0.025f;
    for (NetMsg* m : p.queue) {
        if (!m->rel || m->id <= ack || m->id > top) continue;
        const int i = m->id - ack - 2;
        if (i >= 0 && (bits >> i & 1u)) {
            m->held = 1;
        } else if (!m->held && m->tries > 0 && net_clock - m->sent >= fresh) {
            m->sent = -1.0f;
        }
    }
}

void net_handle_datagram(int len, uint32_t ip, int port) {
    if (net_trace()) net_log("in " + std::to_string(len) + " bytes from " + ipv4_text(ip) + ":" + std::to_string(port));
    if (len <= 19 || len > NET_BUF) return;
    if (stun_parse_response(len, ip, port)) return;
    const uint8_t* b = net_recv_buf;
    if (b[0] != 'T' || b[1] != 'L' || b[2] != 1) return;
    // A damaged datagram is dropped before anything in it counts.
    if (len < 20 + NET_TRAILER_BYTES) return;
    len -= 4;
    if (net_get_u32(b, len) != crc32c(b, (size_t)len)) return;
    len -= 4;
    const uint32_t held = net_get_u32(b, len);
    net_init();
    int slot = net_peer_by_addr(ip, port);
    const int session = (int)net_get_u32(b, 4);
    const bool hello = len >= 28 && b[20] == 1;
    // A guest told to follow a new trip comes back from the same address with a fresh hello while its
    // old slot is still closing: that slot is done with, and the hello is admitted as a new join.
    if (slot >= 0 && net_role == 1 && hello && session == 0 && net_peers[slot].close_id > 0) {
        net_peer_drop(slot);
        slot = -1;
    }
    if (slot < 0) {
        if (net_role != 1 || !hello) return;
        for (int i = 1; i < NET_PEERS && slot < 0; ++i)
            if (!net_peers[i].on) slot = i;
        if (slot < 0) return;
        net_peer_open(slot, ip, port, 0);
    } else if (session != net_session && net_role != 2 && net_peers[slot].pid != 0) {
        return;
    }
    NetPeer& p = net_peers[slot];
    const int gen = p.gen;
    p.heard = net_clock;
    const int ack = (int)net_get_u32(b, 12);
    // While joining, the host may still be talking from the slot it is closing for this address, and
    // that slot's acknowledgements count the messages of the earlier session: the hello stays queued,
    // and resent, until the answer has come.
    if (net_role != 2 && ack >= p.acked && ack < p.next_id) {
        if (ack > p.acked) net_take_ack(p, ack);
        net_take_held(p, ack, held);
    }
    if (len < 24) return;
    int count = (int)net_get_u32(b, 16);
    if (count <= 0) return;
    if (count > NET_MSGS_MAX) count = NET_MSGS_MAX;
    int pos = 20, read = 0;
    while (read < count && len - pos >= 4) {
        const int kind = b[pos];
        const int rel = b[pos + 1] == 1;
        pos += 2;
        int id = 0;
        if (rel) {
            if (pos + 4 > len) return;
            id = (int)net_get_u32(b, pos);
            pos += 4;
        }
        if (pos + 2 > len) return;
        const int n = b[pos] | b[pos + 1] << 8;
        pos += 2;
        if (pos + n > len) return;
        ++read;
        // No sender makes more than 1160 bytes; a longer one cannot be held and ends the datagram.
        if (n > MSG_CAP) return;
        const uint8_t* body = b + pos;
        pos += n;
        if (!rel) {
            if (!net_deliver(slot, gen, kind, body, n)) return;
            continue;
        }
        p.ack_due = 1;
        const int64_t ahead = (int64_t)(uint32_t)id - (int64_t)p.recv_id;
        if (ahead <= 0 || ahead > NET_WINDOW || id <= 0) continue;  // had already, or past the window
        if (ahead > 1) {
            // Ahead of a missing one: kept in its place until the gap fills.
            if (p.ahead.empty()) p.ahead.resize(NET_WINDOW);
            NetHeld& h = p.ahead[(size_t)(id % NET_WINDOW)];
            if (h.id == id) continue;
            h.id = id;
            h.kind = kind;
            h.data.assign(body, body + n);
            p.ahead_n++;
            if (p.gap_t < 0.0f) p.gap_t = net_clock;
            continue;
        }
        p.recv_id = id;
        if (!net_deliver(slot, gen, kind, body, n)) return;
        // Then whatever waited behind it, in order.
        while (p.ahead_n > 0) {
            NetHeld& h = p.ahead[(size_t)((p.recv_id + 1) % NET_WINDOW)];
            if (h.id != p.recv_id + 1) break;
            h.id = 0;
            p.ahead_n--;
            p.recv_id++;
            std::vector<uint8_t> data;
            data.swap(h.data);
            if (!net_deliver(slot, gen, h.kind, data.data(), (int)data.size())) return;
            h.data.swap(data);  // the place keeps its allocation
        }
        p.gap_t = p.ahead_n > 0 ? net_clock : -1.0f;
    }
}
