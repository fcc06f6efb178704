// Claims: the use prompt's per-frame claim id and holder text over 20 000 world Things, and the host's
// handling of one claim request with 11 guests in the party. Animals: the host's sync tick with 500
// animals and 11 guests (selection time and bytes a second per guest).
#include <chrono>
#include <cstdio>
#include <vector>

#include "game/camp/world_things.h"
#include "game/life/species.h"
#include "party/animal_copies.h"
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

void bench_animals() {
    // 500 animals within 1 km of the camp, a third of them moving each tick; the guests spread out.
    for (int i = 0; i < 500; ++i) {
        Animal* a = new Animal();
        a->nid = i + 1;
        a->alive = 1;
        a->scale = 1.0f;
        a->x = (float)((i * 37) % 1000) - 500.0f;
        a->z = (float)((i * 91) % 1000) - 500.0f;
        a->sent = 1;
        animal_list.push_back(a);
    }
    for (int s = 1; s <= 11; ++s) ply_set_pose(ply_find(s + 1), (float)(s * 40 - 240), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    const int ticks = 2000;
    long bytes = 0;
    double busy = 0.0;
    for (int t = 0; t < ticks; ++t) {
        for (size_t i = (size_t)(t % 3); i < animal_list.size(); i += 3) animal_list[i]->x += 0.05f;
        const double t0 = now_s();
        animal_sync_host(0.1f);
        busy += now_s() - t0;
        for (int s = 1; s <= 11; ++s) {
            for (NetMsg* m : net_peers[s].queue) {
                bytes += m->len;
                net_msg_free(m);
            }
            net_peers[s].queue.clear();
        }
    }
    printf("claims: animal sync tick, 500 animals and 11 guests: %.1f us a tick, %.0f bytes a second per guest\n",
           busy / ticks * 1e6, (double)bytes / 11.0 / (ticks * 0.1));
}

}  // namespace

int main() {
    bench_prompt();
    bench_requests();
    bench_animals();
    return 0;
}
