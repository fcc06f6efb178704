// Party datagrams as a peer sends them, and the message reader and the text cleaner over the same
// bytes. The first byte picks the role, whether the sender is a known peer, whether that peer's slot
// is closing, and whether the bytes get a correct checksum behind them (so that the parse behind the
// check is reached).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "party/net.h"
#include "party/net_role.h"
#include "runtime/hash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 1) return 0;
    net_init();
    const int mode = data[0];
    ++data;
    --n;
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_role = mode & 3;
    net_session = (mode & 4) ? 0 : 77;
    if (mode & 8) {
        const int slot = mode & 16 ? 0 : 3;
        net_peer_open(slot, 0x7F000001u, 4000, (mode & 32) ? 0 : 2);
        // A slot told to follow a new trip, which a fresh hello from its address replaces.
        net_peers[slot].close_id = (mode & 64) ? 1 : 0;
    }
    size_t len = n < (size_t)NET_BUF ? n : (size_t)NET_BUF;
    memcpy(net_recv_buf, data, len);
    size_t dlen = len;
    if ((mode & 128) && dlen + 4 <= (size_t)NET_BUF) {
        const uint32_t crc = crc32c(net_recv_buf, dlen);
        net_put_u32(net_recv_buf, (int)dlen, crc);
        dlen += 4;
    }
    net_handle_datagram((int)dlen, 0x7F000001u, 4000);
    // A peer that took held messages gets the rest of the same bytes again, as a resend would.
    if (net_peers[3].on || net_peers[0].on) {
        memcpy(net_recv_buf, data, len);
        net_handle_datagram((int)len, 0x7F000001u, 4000);
    }

    // The reader, field by field, over the same bytes as one message.
    msg_in_load(data, (int)(len < (size_t)MSG_CAP ? len : (size_t)MSG_CAP));
    for (int k = 0; len > 0 && k < 64 && !msg_in.over; ++k) {
        switch (data[(size_t)k % len] & 3) {
        case 0: msg_read_int(); break;
        case 1: msg_read_bool(); break;
        case 2: msg_read_string(); break;
        default: msg_read_blob(900); break;
        }
    }
    msg_copy_received();
    const std::string clean = msg_text_clean(std::string((const char*)data, len), 200);
    if (clean.size() > 200) __builtin_trap();
    net_role = 0;
    return 0;
}
