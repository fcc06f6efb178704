#include "party/players.h"

#include "game/hiker/hiker.h"
#include "party/net_role.h"

int ply_near_slot = 0;

// No player table yet: the local hiker is alone.
int ply_count() { return 1; }

// Only the local hiker is in the party yet.
float ply_near(float x, float z) {
    const float dx = hiker_state.x - x, dz = hiker_state.z - z;
    ply_near_slot = 0;
    return dx * dx + dz * dz;
}

const char* hiker_name_by_pid(int pid) {
    for (size_t i = 1; i < ply_table.size(); ++i) {
        const Player* p = ply_table[i];
        if (p && p->on && p->pid == pid && !p->name.empty()) return p->name.c_str();
    }
    return "another hiker";
}

// No peers are connected yet.
int net_peer_by_pid(int) { return -1; }

int net_id_next() {
    static int next = 0;
    return ++next;
}
