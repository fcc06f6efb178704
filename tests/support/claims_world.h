// A small party world for the claim, station, crate, fire, placed-thing, sign, animal and people
// messages: a few contested Things, three trees, three cache crates, a pot, a flat stone, a smoker
// and a work bench on a loaded ground (a full height field, so a point far outside it reaches the
// ground's cell lookup), with the host's two guests or the guest's host as open peers. Feeds one
// message of a chosen kind to the dispatcher.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/camp/stash.h"
#include "game/camp/stations.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "party/animal_copies.h"
#include "party/claims.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/players.h"
#include "render3d/scene/terrain_height.h"

namespace claims_world {

inline std::vector<Thing*>& owned() {
    static std::vector<Thing*> v;
    return v;
}

inline Thing* add(int kind) {
    Thing* t = new Thing{};
    t->kind = kind;
    t->active = 1;
    t->owner = -1;
    t->uid = ++thing_serial;
    thing_list.push_back(t);
    owned().push_back(t);
    return t;
}

// The ground: a gentle slope over the map's square.
inline std::vector<float>& ground() {
    static std::vector<float> f;
    return f;
}

// Builds the world once per process.
inline void make() {
    if (!owned().empty()) return;
    std::vector<float>& g = ground();
    if (g.empty()) {
        g.resize((size_t)TERRAIN_N * TERRAIN_N);
        for (int j = 0; j < TERRAIN_N; ++j)
            for (int i = 0; i < TERRAIN_N; ++i) g[(size_t)j * TERRAIN_N + i] = 0.01f * (float)(i + j);
    }
    height_field = g.data();
    terrain_frame = TerrainFrame{4096, 0.0f, 0.0f};
    terrain_texel_scale = 0.0f;
    items_init();
    recipes_init();
    for (int k : {4, 5, 10, 23, 23, 5}) add(k);
    for (int k = 0; k < 3; ++k) {
        Thing* c = add(13);
        c->id = k;
        side_crates.push_back(c);
    }
    tree_index_init();
    for (int k = 0; k < 3; ++k) tree_add((float)k, 0.0f, 0, 0);
    stations_init();
    for (int s = 2; s <= 5; ++s) station_thing_set(s, add(17 + s));
    pcrate_clear();
    net_init();
    ply_init();
}

// Takes the world out again, for the suites that run after it in the same process.
inline void clear() {
    std::vector<Thing*>& mine = owned();
    std::vector<Thing*> rest;
    for (Thing* t : thing_list)
        if (std::find(mine.begin(), mine.end(), t) == mine.end()) rest.push_back(t);
    thing_list.swap(rest);
    side_crates.clear();
    stations_init();
    tree_index_init();
    claims_reset();
    animals_restore();  // a guest's animal copies give way to the host's animals again
    for (Thing* t : mine) delete t;
    mine.clear();
    if (height_field == ground().data()) height_field = nullptr;
}

inline const int kinds[22] = {19, 20, 21, 22, 23, 24, 25, 45, 46, 48, 49, 50, 35, 36, 37, 38, 39, 32, 33, 34, 40, 41};

// Words that hit the edges of the id ranges, the item and recipe tables and the floats (b from 0x80),
// and reals far outside the world or at the ends of the float range (b from 0xC0).
inline uint32_t word(uint8_t b, uint8_t c) {
    static const uint32_t edge[16] = {0u, 1u, 2u, 3u, 0xFFFFFFFFu, 64u, 65u, 999999u, 1000000u, 1000002u,
                                     1000003u, 2000032u + 15u, 2000064u, 0x7FC00000u, 0x80000000u, 31u};
    static const float far[16] = {1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e6f, -1e6f, 100001.0f, -100001.0f,
                                  99999.0f, 2147483648.0f, 4096.0f, -4096.0f, 1e-30f, 1e10f, 65536.0f, 5e9f};
    if ((b & 0xC0) == 0xC0) {
        uint32_t bits;
        memcpy(&bits, &far[b & 15], 4);
        return bits;
    }
    return (b & 0x80) ? edge[b & 15] : (uint32_t)(b & 0x7F) * 7u + c;
}

// Byte 0: the kind (bits 0-3 and 7), the role (bit 4), the lost hiker's job (bit 5) and the sender's
// slot (bit 6); then two bytes per word.
inline void feed(const uint8_t* data, size_t n) {
    if (n < 1) return;
    make();
    const int mode = data[0];
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    const bool host = (mode & 16) == 0;
    net_role = host ? 1 : 3;
    party_mode = host ? 1 : 2;
    net_self_pid = host ? 1 : 2;
    if (host) {
        net_peer_open(1, 0x7F000001u, 4001, 2);
        net_peer_open(2, 0x7F000001u, 4002, 3);
    } else {
        net_peer_open(0, 0x7F000001u, 4000, 1);
    }
    side_job_state.state[2] = 1;
    side_job_state.state[4] = (mode & 32) ? 1 : 0;
    uint8_t buf[64];
    int len = 0;
    for (size_t i = 1; i + 1 < n && len + 4 <= (int)sizeof buf; i += 2, len += 4) net_put_u32(buf, len, word(data[i], data[i + 1]));
    if (n % 2 == 0 && len < (int)sizeof buf) buf[len++] = data[n - 1];
    msg_in_load(buf, len);
    net_dispatch(host ? 1 + ((mode >> 6) & 1) : 0, len, kinds[((mode & 15) | ((mode >> 7) << 4)) % 22]);
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_role = 0;
    party_mode = 0;
}

}  // namespace claims_world
