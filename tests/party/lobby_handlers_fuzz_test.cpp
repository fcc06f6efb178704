// The handlers that end a guest's party or remove a member, fed crafted payloads through the real
// message reader: cut ones, a player id not the sender's, and a guest hearing anyone but its host.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/hiker/screen_router.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/players.h"
#include "support/tmpdir.h"

namespace {

// Crafted payloads of the kinds that end a guest's party or remove a member, through the reader:
// short ones, a player id not the sender's and a guest hearing anyone but its host change nothing.
TEST(LobbyHandlers, CraftedLeaveAndRemovalPayloads) {
    struct Case {
        const char* what;
        int role;  // 1 host, 3 guest
        int slot, kind;
        std::vector<int> words;  // little-endian words; a negative count cuts the text's bytes
        int cut;                 // bytes dropped from the end
        bool ends, drops_pid3;
    };
    // A text field: its length word and the bytes, here "left" (4 bytes).
    const int LEFT = 0x7466656c;
    const Case cases[] = {
        {"host: a guest's leave with its own id", 1, 1, 5, {2, 4, LEFT}, 0, false, false},
        {"host: a leave naming another guest", 1, 1, 5, {3, 4, LEFT}, 0, false, false},
        {"host: a leave cut short", 1, 2, 5, {3, 4, LEFT}, 3, false, false},
        {"guest: the host's end", 3, 0, 5, {1, 4, LEFT}, 0, true, false},
        {"guest: the host's end cut short", 3, 0, 5, {1, 4, LEFT}, 2, false, false},
        {"guest: a member left", 3, 0, 5, {3, 4, LEFT}, 0, false, true},
        {"guest: a member left, cut short", 3, 0, 5, {3, 4, LEFT}, 1, false, false},
        {"guest: a text length past the payload", 3, 0, 5, {1, 400, LEFT}, 0, false, false},
        {"guest: a negative text length", 3, 0, 5, {1, -4, LEFT}, 0, false, false},
        {"guest: removed by the host", 3, 0, 11, {}, 0, true, false},
        {"guest: a removal from another slot", 3, 2, 11, {}, 0, false, false},
        {"guest: an end from another slot", 3, 2, 5, {1, 4, LEFT}, 0, false, false},
    };
    tvtest::TmpDir home("lobby-handlers");
    tvtest::EnvGuard xdg("XDG_DATA_HOME", home.path.c_str());
    for (const Case& c : cases) {
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_init();
        ply_clear();
        net_role = c.role;
        party_mode = c.role == 1 ? 1 : 2;
        net_self_pid = c.role == 1 ? 1 : 2;
        if (c.role == 1) {
            net_peer_open(1, 0x7F000001u, 40001, 2);
            net_peer_open(2, 0x7F000001u, 40002, 3);
            ply_add(2);
            ply_add(3);
        } else {
            net_peer_open(0, 0x7F000001u, 40000, 1);
            net_peer_open(2, 0x7F000001u, 40002, 3);  // a stray slot a guest never opens itself
            ply_add(1);
            ply_add(3);
        }
        screen_id = 1;
        party_end_reason.clear();
        std::vector<uint8_t> bytes;
        for (int w : c.words)
            for (int b = 0; b < 4; ++b) bytes.push_back((uint8_t)((uint32_t)w >> (8 * b)));
        bytes.resize(bytes.size() - (size_t)c.cut);
        msg_in_load(bytes.data(), (int)bytes.size());
        net_dispatch(c.slot, (int)bytes.size(), c.kind);
        EXPECT_EQ(net_role == 4, c.ends) << c.what;
        EXPECT_EQ(screen_id, c.ends ? 16 : 1) << c.what;
        if (!c.ends) {
            EXPECT_EQ(ply_find(3) < 0, c.drops_pid3) << c.what;
        }
        if (c.role == 1) {
            EXPECT_TRUE(ply_find(2) >= 0 || c.words[0] == 2) << c.what;
        }
    }
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    ply_clear();
    net_role = 0;
    party_mode = 0;
    net_self_pid = 0;
    screen_id = 0;
}

}  // namespace
