// Datagrams from the relay's address: slot frames unwrapped, then handed to the party layer as the
// receive loop does.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "party/net.h"
#include "party/net_role.h"
#include "party/relay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 1) return 0;
    const int mode = data[0];
    ++data;
    --n;
    net_init();
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    relay_addr = NetAddr{0x7F000001u, 5000};
    relay_on = mode & 1;
    net_role = (mode >> 1) & 3;
    if (mode & 8) net_peer_open(mode & 16 ? 0 : 2, 0x7F000001u, mode & 32 ? 5000 : 60000 + (mode >> 6), 3);
    const size_t len = n < (size_t)NET_BUF ? n : (size_t)NET_BUF;
    memcpy(net_recv_buf, data, len);
    const int left = relay_unwrap((int)len, 0x7F000001u, 5000);
    if (left > 0) net_handle_datagram(left, relay_from_ip, relay_from_port);
    net_role = 0;
    relay_on = 0;
    return 0;
}
