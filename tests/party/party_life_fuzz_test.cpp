// Party life's message handlers over random and cut payloads in both roles: nothing reads out of
// range, counts and kinds stay in their tables, and the pack never goes past its capacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"

namespace {

TEST(PartyLifeFuzz, HandlersTakeAnyPayload) {
    net_init();
    ply_init();
    ply_clear();
    std::mt19937 rng(88);
    // As the dispatcher routes them: 0 any role, 1 the host, 3 a guest.
    struct Handler {
        const char* name;
        int role;
        void (*run)(int slot);
    } handlers[] = {
        {"gift", 0, [](int s) { gift_on_receive(s); }},         {"chat", 0, [](int s) { chat_on_message(s); }},
        {"help up", 0, [](int s) { downed_on_help(s); }},       {"vote answer", 1, [](int s) { vote_on_answer(s); }},
        {"vote open", 3, [](int) { vote_on_open(); }},          {"vote result", 3, [](int) { vote_on_result(); }},
    };
    for (int role : {1, 3}) {
        net_role = role;
        party_mode = role == 1 ? 1 : 2;
        net_self_pid = role == 1 ? 1 : 2;
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        net_peer_open(role == 1 ? 1 : 0, 0x7F000001u, 4000, role == 1 ? 2 : 1);
        ply_add(role == 1 ? 2 : 1);
        for (const Handler& h : handlers) {
            if (h.role != 0 && h.role != role) continue;
            for (int k = 0; k < 3000; ++k) {
                std::vector<uint8_t> b(rng() % 40);
                for (uint8_t& v : b) v = (uint8_t)rng();
                // Small words often, so that ids, kinds and counts hit their edges.
                for (size_t w = 0; w + 4 <= b.size(); w += 4)
                    if (rng() % 2) {
                        const uint32_t v = (uint32_t)((int)(rng() % 70) - 3);
                        b[w] = (uint8_t)v;
                        b[w + 1] = (uint8_t)(v >> 8);
                        b[w + 2] = (uint8_t)(v >> 16);
                        b[w + 3] = (uint8_t)(v >> 24);
                    }
                msg_in_load(b.data(), (int)b.size());
                vote_state.left = rng() % 2 ? 10.0f : 0.0f;
                vote_state.kind = 0;  // a passed vote changes nothing here
                party_flags.downed = (int)(rng() % 2);
                h.run((int)(rng() % 14) - 1);
                for (int kind = 0; kind < ITEM_KINDS; ++kind)
                    ASSERT_LE(pack_counts[kind], std::max(0, carry_capacity(kind))) << h.name << " kind " << kind;
                for (NetPeer& p : net_peers) {
                    for (NetMsg* m : p.queue) net_msg_free(m);
                    p.queue.clear();
                }
            }
        }
        ply_clear();
    }
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_role = 0;
    party_mode = 0;
    toast_clear();
}

}  // namespace
