/*
 * Holds the party's role, mode, key and end reason, points the trip path at the handed-over trip
 * or clears that override, and stores a guest's player data under the party key.
 */
#include "party/net_role.h"

#include "game/trip/trip_file.h"
#include "party/party_life.h"
#include "platform/udp.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"

int net_role = 0;
int party_mode = 0;
std::string party_key;
std::string party_end_reason;

// The key becomes a file name, so only 1 to 64 ASCII letters, digits, '-' and '_' pass; with an
// empty key guest_save_write does nothing.
static bool party_key_safe(const std::string& k) {
    if (k.empty() || k.size() > 64) return false;
    for (char c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

void guest_save_write() {
    if (!party_key_safe(party_key)) return;
    const std::string dir = user_data_dir() + "/guest";
    mkdir_p(dir);
    Val obj = json_object();
    trip_write_player(obj);
    file_write_atomic(dir + "/" + party_key + ".json", json_write(obj));
}

void hand_over_take_valley() {
    trip_path_override = user_data_dir() + "/handoff/trip.json";
}

void party_leave() {
    trip_path_override.clear();
    party_life_reset();
}

// Zeroing the socket keeps a second call from closing it twice.
void party_end(const char* reason) {
    party_end_reason = reason ? reason : "";
    net_role = 4;
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    if (net_socket) udp_close(net_socket);
    net_socket = 0;
}
