#include "party/handshake.h"

#include "party/fingerprint.h"
#include "party/net.h"
#include "party/net_role.h"
#include "platform/udp.h"
#include "runtime/json.h"
#include "services/telemetry.h"

const char* const game_version = "0.5.1";
NetAddr host_addr = {0, 0};
std::string host_name;
float hello_timer = 0.0f;
float join_grace = 0.0f;
int welcome_count = 0;
int next_guest_pid = 2;
int party_limit = 2;
int party_open = 1;
uint32_t hello_fingerprint = 0;

int net_in_session() { return net_role == 1 || net_role == 3; }

int party_join_direct(uint32_t ip, int port) {
    net_init();
    if (net_role == 1 || net_role == 3) return 0;
    if (!net_socket) net_socket = udp_bind(0);
    if (!net_socket) {
        party_end_reason = "Could not open a network socket.";
        return 0;
    }
    net_role = 2;
    host_addr = NetAddr{ip, port};
    net_session = 0;
    net_self_pid = 0;
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_peer_open(0, ip, port, 1);
    hello_fingerprint = world_fingerprint();
    hello_timer = -1.0f;
    party_end_reason.clear();
    net_log("joining " + addr_text(ip, port));
    Val props = json_object();
    telemetry_common_props(props);
    telemetry_event("party_join_started", props);
    return 1;
}

int party_host(int, int) { return 0; }
void net_send_hello() {}
void net_host_on_hello(int) {}
void net_guest_on_welcome() {}
void net_guest_on_refused() {}
