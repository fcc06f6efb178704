// Claims: the use prompt's per-frame claim id and holder text over 20 000 world Things, and the host's
// handling of one claim request with 11 guests in the party.
#include <chrono>
#include <cstdio>
#include <vector>

#include "game/camp/world_things.h"
#include "party/claims.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"

namespace {

double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<Thing*> bench_world(int n) {
    std::vector<Thing*> own;
    for (int i = 0; i < n; ++i) {
        Thing* t = new Thing{};
        // A mix of contested gatherables and other things, as in the valley.
        static const int kinds[5] = {4, 5, 23, 2, 10};
        t->kind = kinds[i % 5];
        t->active = 1;
        t->owner = -1;
        t->uid = ++thing_serial;
        thing_list.push_back(t);
        own.push_back(t);
    }
    return own;
}

void bench_prompt() {
    const std::vector<Thing*> own = bench_world(20000);
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    claim_list_build();
    for (int i = 0; i < claim_count(); i += 7) claim_set_holder(i, 2);
    const int frames = 200000;
    long found = 0;
    const double t0 = now_s();
    for (int f = 0; f < frames; ++f) {
        const Thing* t = own[(size_t)((f * 7919) % (int)own.size())];
        found += claim_id_of(t) >= 0;
        found += claim_holder_text(t)[0] != 0;
    }
    const double dt = now_s() - t0;
    printf("claims: prompt over 20000 things: %.3f us per frame (%ld)\n", dt / frames * 1e6, found);
}

void bench_requests() {
    net_init();
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    ply_init();
    for (int s = 1; s <= 11; ++s) {
        net_peer_open(s, 0x7F000001u, 40000 + s, s + 1);
        ply_add(s + 1);
    }
    const int n = claim_count();
    const int rounds = 20000;
    uint8_t b[8];
    const double t0 = now_s();
    for (int r = 0; r < rounds; ++r) {
        const int id = r % n;
        net_put_u32(b, 0, (uint32_t)id);
        net_put_u32(b, 4, 1);
        msg_in_load(b, 8);
        net_dispatch(1 + r % 11, 8, 19);
        // The outboxes are emptied as a flush would.
        if (r % 64 == 63)
            for (int s = 1; s <= 11; ++s) {
                for (NetMsg* m : net_peers[s].queue) net_msg_free(m);
                net_peers[s].queue.clear();
            }
    }
    const double dt = now_s() - t0;
    printf("claims: host request with 11 guests: %.3f us per message\n", dt / rounds * 1e6);
}

}  // namespace

int main() {
    bench_prompt();
    bench_requests();
    return 0;
}
