/*
 * Sends party datagrams straight to a peer or wraps them for the relay, and strips the wrapping on
 * arrival. relay_send and relay_unwrap work in place on the shared net_send_buf and net_recv_buf.
 * A host knows a relayed guest by a made-up port, RELAY_PORT_BASE plus the relay's number for it;
 * a guest sets relay_on and sends the room code instead. Hole punching keeps its own small table
 * of targets beside this.
 */
#include "party/relay.h"

#include <cstring>

#include "party/handshake.h"
#include "party/matchmaker.h"
#include "party/net.h"
#include "platform/udp.h"

NetAddr relay_addr = {0, 0};
int relay_on = 0;
float relay_hello_timer = 0.0f;
float punch_timer = 0.0f;
PunchSlot* punch_table = nullptr;
uint32_t relay_from_ip = 0;
int relay_from_port = 0;

void punch_add(uint32_t ip, int port) {
    if (!punch_table) punch_table = new PunchSlot[PUNCH_SLOTS]();
    for (int i = 0; i < PUNCH_SLOTS; ++i) {
        // A slot without tries left counts as free; when all 16 are busy the new target is
        // dropped.
        if (punch_table[i].tries > 0) continue;
        punch_table[i] = PunchSlot{ip, port, 10};
        return;
    }
}

void punch_send(float dt) {
    if (!punch_table) return;
    punch_timer -= dt;
    if (punch_timer > 0.0f) return;
    // With 10 tries at half-second steps, a target is punched for about five seconds.
    punch_timer = 0.5f;
    static const uint8_t punch[4] = {'T', 'P', 0, 0};
    for (int i = 0; i < PUNCH_SLOTS; ++i) {
        PunchSlot& s = punch_table[i];
        if (s.tries <= 0) continue;
        udp_send_to(net_socket, s.ip, s.port, punch, 4);
        s.tries--;
    }
}

void punch_clear() {
    if (punch_table)
        for (int i = 0; i < PUNCH_SLOTS; ++i) punch_table[i].tries = 0;
}

void relay_code_write(uint8_t* buf, int pos) {
    for (int i = 0; i < 6; ++i) buf[pos + i] = i < (int)room_code.size() ? (uint8_t)room_code[(size_t)i] : 0;
}

void relay_hello() {
    uint8_t f[10] = {'T', 'L', 'R', 'H'};
    relay_code_write(f, 4);
    udp_send_to(net_socket, relay_addr.ip, relay_addr.port, f, 10);
}

int relay_peer(int slot) {
    if (slot < 0 || slot >= NET_PEERS || relay_addr.ip == 0) return 0;
    const NetPeer& p = net_peers[slot];
    return p.ip == relay_addr.ip && (relay_on || p.port >= RELAY_PORT_BASE);
}

int relay_send(int slot, int length) {
    if (slot < 0 || slot >= NET_PEERS) return -1;
    const NetPeer& p = net_peers[slot];
    if (relay_peer(slot)) {
        if (length < 0 || length > NET_DGRAM_MAX) return -1;
        const int head = relay_on ? 10 : 6;
        // Shifts the datagram up to make room for the header: 10 bytes with the room code, 6 with
        // a guest number. The send buffer must hold both parts.
        memmove(net_send_buf + head, net_send_buf, (size_t)length);
        net_send_buf[0] = 'T';
        net_send_buf[1] = 'L';
        net_send_buf[2] = 'R';
        if (relay_on) {
            net_send_buf[3] = 'G';
            relay_code_write(net_send_buf, 4);
        } else {
            // Port 60300 gives 300, sent as bytes 1 and 44; relay_unwrap turns the same two bytes
            // back into 60300.
            const int rs = p.port - RELAY_PORT_BASE;
            net_send_buf[3] = 'S';
            net_send_buf[4] = (uint8_t)(rs >> 8);
            net_send_buf[5] = (uint8_t)rs;
        }
        const int r = udp_send_to(net_socket, relay_addr.ip, relay_addr.port, net_send_buf, head + length);
        // Moves the datagram back, so the buffer reads as it did before the call.
        memmove(net_send_buf, net_send_buf + head, (size_t)length);
        return r;
    }
    if (length <= 0) return -1;
    return udp_send_to(net_socket, p.ip, p.port, net_send_buf, length);
}

int relay_unwrap(int length, uint32_t ip, int port) {
    relay_from_ip = ip;
    relay_from_port = port;
    if (length <= 5 || length > NET_BUF || relay_addr.ip == 0 || ip != relay_addr.ip || port != relay_addr.port)
        return length;
    const uint8_t* b = net_recv_buf;
    if (b[0] != 'T' || b[1] != 'L' || b[2] != 'R' || b[3] != 'S') return length;
    const int rs = b[4] << 8 | b[5];
    memmove(net_recv_buf, net_recv_buf + 6, (size_t)(length - 6));
    // Number 0 leaves the relay's own port as the sender, which is the address relay_fallback
    // opens peer 0 with.
    if (rs != 0) relay_from_port = RELAY_PORT_BASE + rs;
    return length - 6;
}

void relay_fallback() {
    relay_on = 1;
    net_log("room " + room_code + ": no answer directly, through the relay");
    net_peer_close(0);
    host_addr = relay_addr;
    net_peer_open(0, relay_addr.ip, relay_addr.port, 1);
    // A negative timer makes the next net_update send a hello, now to the relay.
    hello_timer = -1.0f;
}
