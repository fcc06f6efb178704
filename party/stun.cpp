/*
 * Asks a STUN server, through the party's own socket, which address and port the outside sees.
 * stun_request sends one request under a fresh transaction id, and stun_parse_response takes the
 * answer into outside_addr if the id and the sender match. stun_start prepares the host's
 * matchmaker state and stun_restart begins the asking again with the old address forgotten.
 */
#include "party/stun.h"

#include <cstring>

#include "party/matchmaker.h"
#include "party/net.h"
#include "platform/udp.h"
#include "runtime/devswitch.h"
#include "runtime/hash.h"

NetAddr stun_server = {0, 0};
uint8_t stun_txn[12];
NetAddr outside_addr = {0, 0};
int stun_tries = 0;
const char* stun_host_builtin = "";

static const uint32_t stun_cookie = 0x2112A442u;

static void stun_find_server() {
    // A server once found is kept; a failed lookup leaves ip at 0, so the next request looks
    // again.
    if (stun_server.ip) return;
    if (dev_switch_set("R3D_NET_STUN") && net_parse_address(dev_switch_value("R3D_NET_STUN"))) {
        stun_server = parsed_addr;
        return;
    }
    if (!stun_host_builtin[0]) return;
    const uint32_t ip = udp_resolve(stun_host_builtin);
    if (ip) stun_server = NetAddr{ip, STUN_PORT};
}

void stun_request() {
    stun_find_server();
    if (!stun_server.ip) return;
    // Unpredictable ids, so that nobody but the server can answer for it.
    if (random_bytes(stun_txn, sizeof stun_txn) != (int)sizeof stun_txn)
        for (uint8_t& b : stun_txn) b = (uint8_t)(b * 31 + 7);
    uint8_t req[20] = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42};
    memcpy(req + 8, stun_txn, 12);
    udp_send_to(net_socket, stun_server.ip, stun_server.port, req, 20);
}

int stun_parse_response(int length, uint32_t ip, int port) {
    const uint8_t* b = net_recv_buf;
    // 0 means the datagram is not a binding answer; from the id check on, 1 means it is used up,
    // even when nothing was taken from it.
    if (length < 20 || length > NET_BUF) return 0;
    if (be16_at(b, 0) != 0x0101 || be32_at(b, 4) != stun_cookie) return 0;
    if (memcmp(b + 8, stun_txn, 12) != 0) return 1;
    if (!stun_server.ip || ip != stun_server.ip || port != stun_server.port) return 1;
    int end = 20 + (int)be16_at(b, 2);
    if (end > length) end = length;
    if (end < 24) return 1;
    for (int pos = 20; pos + 4 <= end;) {
        const uint32_t type = be16_at(b, pos), alen = be16_at(b, pos + 2);
        if (pos + 12 <= end && (type == 0x0020 || type == 0x0001) && alen >= 8 && b[pos + 5] == 1) {
            uint32_t p = be16_at(b, pos + 6), a = be32_at(b, pos + 8);
            if (type == 0x0020) {
                // The port is masked with the cookie's upper half: port 5000 (0x1388) arrives as
                // 0x329A.
                p ^= 0x2112;
                a ^= stun_cookie;
            }
            outside_addr = NetAddr{a, (int)p};
            net_log("outside we are " + addr_text(outside_addr.ip, outside_addr.port));
        }
        // Attribute values are padded to four bytes: a length of 5 moves on by 4 + 8 = 12.
        pos += 4 + (int)((alen + 3) & ~3u);
    }
    return 1;
}

void stun_restart() {
    mm_state = 1;
    mm_timer = 0.0f;
    stun_tries = 0;
    outside_addr = NetAddr{0, 0};
    if (dev_switch_set("R3D_NET_NOSTUN"))
        stun_tries = 3;
    else
        stun_request();
}

void stun_start() {
    if (!matchmaker_configured()) return;
    mm_role = 1;
    room_code.clear();
    mm_guests_seen.clear();
    stun_restart();
}

uint32_t be16_at(const uint8_t* b, int pos) { return (uint32_t)b[pos] << 8 | b[pos + 1]; }
uint32_t be32_at(const uint8_t* b, int pos) { return be16_at(b, pos) << 16 | be16_at(b, pos + 2); }
