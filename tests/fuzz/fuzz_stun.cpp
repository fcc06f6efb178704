// STUN answers as the party socket receives them. The transaction id is taken from the input so that
// the attribute walk is reached; byte 0 picks whether the sender is the server.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "party/net.h"
#include "party/stun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 1) return 0;
    const int foreign = data[0] & 1;
    ++data;
    --n;
    const size_t len = n < (size_t)NET_BUF ? n : (size_t)NET_BUF;
    memcpy(net_recv_buf, data, len);
    if (len >= 20) memcpy(stun_txn, data + 8, 12);
    stun_server = NetAddr{0x7F000001u, 3478};
    outside_addr = NetAddr{0, 0};
    stun_parse_response((int)len, 0x7F000001u, foreign ? 3479 : 3478);
    return 0;
}
