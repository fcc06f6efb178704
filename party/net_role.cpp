#include "party/net_role.h"

#include "game/trip/trip_file.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"

int net_role = 0;
int party_mode = 0;
std::string party_key;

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
}

std::vector<Player*> ply_table;

void ply_init() {
    if (!ply_table.empty()) return;
    for (int i = 0; i < 12; ++i) ply_table.push_back(new Player{i == 0, 0, 1.0f, 0, 0.0f, 0.0f, 0, std::string(), 1.0f, 1.0f, 0, 0});
}

// No peers exist yet: the writer keeps its position only and nothing is queued.
static int msg_pos = 0;
void msg_begin() { msg_pos = 0; }
void msg_write_int(int) { msg_pos += 4; }
void net_queue(int, int, int) {}
